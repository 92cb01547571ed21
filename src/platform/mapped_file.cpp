/*
 * Maps a regular file privately and owns the mapping until destruction or move. A failure leaves
 * the object empty instead of throwing, and spans from bytes() are valid only while the mapping
 * lasts.
 */
#include "platform/mapped_file.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vrn::platform {

MappedFile::MappedFile(const std::filesystem::path& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat status = {};
    void* memory = MAP_FAILED;
    // mmap refuses a length of zero, so an empty file stays unmapped.
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0)
        memory = mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    // The mapping stays valid after its descriptor is closed.
    close(fd);
    if (memory == MAP_FAILED)
        return;
    bytes_ = static_cast<const std::uint8_t*>(memory);
    size_ = static_cast<std::size_t>(status.st_size);
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)), size_(std::exchange(other.size_, 0))
{}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept
{
    // Without this test, a self-move would unmap the file it is meant to keep.
    if (this != &other) {
        release();
        bytes_ = std::exchange(other.bytes_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

MappedFile::~MappedFile()
{
    release();
}

void MappedFile::release()
{
    if (bytes_)
        munmap(const_cast<std::uint8_t*>(bytes_), size_);
    bytes_ = nullptr;
    size_ = 0;
}

} // namespace vrn::platform
