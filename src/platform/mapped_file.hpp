#pragma once
// A whole file mapped read-only into memory, for as long as the object lives.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

namespace vrn::platform {

class MappedFile
{
public:
    MappedFile() = default;
    // An empty mapping when the file cannot be opened or mapped, or is empty.
    explicit MappedFile(const std::filesystem::path& path);
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    std::span<const std::uint8_t> bytes() const { return {bytes_, size_}; }
    bool empty() const { return size_ == 0; }

private:
    void release();

    const std::uint8_t* bytes_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace vrn::platform
