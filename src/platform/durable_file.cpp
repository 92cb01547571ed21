/*
 * Writes through raw descriptors, so that success covers the flush and the close as well as the
 * writes. To replace a file, the caller writes to a name from uniqueTemporaryPath, renames it over
 * the old one and then calls flushFolder.
 */
#include "platform/durable_file.hpp"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace vrn::platform {

bool writeFileFlushed(const std::filesystem::path& path, std::string_view bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool ok = true;
    while (ok && !bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        // A write may take only part of the data, so the loop resumes with the rest; a result of 0
        // counts as failure and cannot spin.
        ok = written > 0;
        if (ok)
            bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    // A full disk or a failed device may only show when the data is flushed or the file closed.
    ok = ok && ::fsync(fd) == 0;
    // The close stands first so that the descriptor is released even after a failure.
    ok = ::close(fd) == 0 && ok;
    return ok;
}

void flushFolder(const std::filesystem::path& folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

std::filesystem::path uniqueTemporaryPath(const std::filesystem::path& base)
{
    static std::atomic<unsigned> counter{0};
    std::filesystem::path path = base;
    path += "." + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) + ".tmp";
    return path;
}

} // namespace vrn::platform
