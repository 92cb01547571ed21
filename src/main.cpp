// The Linux entry point: the program's own entry takes the wide argument vector, as the game's platform
// hands it over, so the UTF-8 arguments are converted once here.
#include "host/startup.hpp"
#include "platform/text.hpp"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::wstring> arguments;
    arguments.reserve(static_cast<size_t>(argc));
    for (int i = 0; i < argc; ++i)
        arguments.push_back(vrn::platform::wideFromUtf8(argv[i]));
    std::vector<wchar_t*> wideArgv;
    for (auto& argument : arguments)
        wideArgv.push_back(argument.data());
    wideArgv.push_back(nullptr);
    return wmain(argc, wideArgv.data());
}
