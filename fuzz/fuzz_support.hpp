#pragma once
// What the fuzz targets share: a failed property aborts (the fuzzer keeps the input, the replay test
// fails), and readers that take a path read the input through an in-memory file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>

namespace vrn::fuzz {

// A property every input must keep. Aborting, rather than throwing, reaches the fuzzer and the replay
// test alike, whatever the code under test catches.
inline void check(bool holds, const char* property)
{
    if (!holds) {
        std::fprintf(stderr, "fuzz property broken: %s\n", property);
        std::abort();
    }
}

// One in-memory file per process, rewritten for every input: the readers under test open it by path,
// as they open the game's files, without the disk in the loop.
class InputFile
{
public:
    // The file holding `bytes`, replacing what the previous input left.
    static const std::filesystem::path& with(std::span<const uint8_t> bytes);
};

// A scratch folder for the whole process, removed when the process exits normally.
const std::filesystem::path& scratchFolder();

} // namespace vrn::fuzz
