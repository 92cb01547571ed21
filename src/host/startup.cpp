#include "host/startup.hpp"

#include "host/iface/unimplemented.hpp"
#include "host/options.hpp"

#include <cstdio>
#include <exception>

int wmain(int argc, wchar_t** argv)
{
    // Progress lines must reach the console at once, also when it is a pipe.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    try {
        const Options options = parseOptions(argc, argv);
        (void)options;
        std::printf("\n");
        vrn::host::printUnimplementedReport(stderr);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vrncore: %s\n", error.what());
        return 1;
    }
}
