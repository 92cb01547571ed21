// fuzz-replay TARGET FOLDER...: runs one fuzz target's entry point over every file in the folders (seed
// corpora and kept crash inputs), as the fuzzer would. A broken property or a crash ends the run with
// the name of the input printed just before it; an empty set of inputs fails too, since a replay of
// nothing would pass without testing anything.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#define VRN_FUZZ_TARGET(name) extern "C" int fuzz_##name(const uint8_t* data, size_t size);
#include "fuzz_targets.inc"
#undef VRN_FUZZ_TARGET

namespace {

struct Target
{
    std::string_view name;
    int (*run)(const uint8_t*, size_t);
};

#define VRN_FUZZ_TARGET(name) {#name, fuzz_##name},
constexpr Target targets[] = {
#include "fuzz_targets.inc"
};
#undef VRN_FUZZ_TARGET

std::vector<std::filesystem::path> inputsIn(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> inputs;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file() && it->path().filename().native().front() != '.')
            inputs.push_back(it->path());
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

} // namespace

int main(int argc, char** argv)
{
    const auto target = argc >= 2 ? std::find_if(std::begin(targets), std::end(targets),
                                                 [&](const Target& t) { return t.name == argv[1]; })
                                  : std::end(targets);
    if (target == std::end(targets)) {
        std::fprintf(stderr, "usage: fuzz-replay TARGET FOLDER...\ntargets:");
        for (const Target& t : targets)
            std::fprintf(stderr, " %.*s", static_cast<int>(t.name.size()), t.name.data());
        std::fprintf(stderr, "\n");
        return 2;
    }
    size_t replayed = 0;
    for (int i = 2; i < argc; ++i) {
        for (const auto& input : inputsIn(argv[i])) {
            std::fprintf(stderr, "%s\n", input.c_str());
            std::ifstream in(input, std::ios::binary);
            const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
            // The fuzzer never hands over a null pointer, even for an empty input.
            const uint8_t empty = 0;
            target->run(bytes.empty() ? &empty : bytes.data(), bytes.size());
            ++replayed;
        }
    }
    std::printf("%s: %zu inputs replayed\n", argv[1], replayed);
    return replayed > 0 ? 0 : 1;
}
