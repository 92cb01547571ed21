/*
 * Keeps the two process-wide places that fuzz targets read from: one memory file refilled for each
 * input, and one temporary folder made on first use. Both live in function-local statics, so later
 * calls return the same path, and a failed system call aborts through check.
 */
#include "fuzz_support.hpp"

#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <system_error>
#include <unistd.h>

namespace vrn::fuzz {

const std::filesystem::path& InputFile::with(std::span<const uint8_t> bytes)
{
    static const int fd = memfd_create("fuzz-input", 0);
    static const std::filesystem::path path = "/proc/self/fd/" + std::to_string(fd);
    check(fd >= 0, "memfd_create works");
    // Emptying first drops the tail of a longer earlier input; an empty input then leaves an empty
    // file.
    check(ftruncate(fd, 0) == 0, "the input file can be emptied");
    size_t written = 0;
    // pwrite may store only part of the bytes, so the loop continues from the count written.
    while (written < bytes.size()) {
        const ssize_t n =
            pwrite(fd, bytes.data() + written, bytes.size() - written, static_cast<off_t>(written));
        check(n > 0, "the input file can be written");
        written += static_cast<size_t>(n);
    }
    return path;
}

namespace {

std::filesystem::path makeScratchFolder()
{
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "vrn-fuzz-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
    check(mkdtemp(pattern.data()) != nullptr, "a scratch folder can be made");
    return pattern;
}

} // namespace

const std::filesystem::path& scratchFolder()
{
    static const std::filesystem::path folder = makeScratchFolder();
    // Registered once the folder's path exists, so the removal runs before the path is destroyed.
    static const bool removedAtExit = std::atexit([] {
                                          std::error_code ec;
                                          std::filesystem::remove_all(folder, ec);
                                      }) == 0;
    (void)removedAtExit;
    return folder;
}

} // namespace vrn::fuzz
