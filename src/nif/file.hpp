#pragma once
// A NIF file: its header, then one object per block in file order, then the root links of the footer.
// A block that cannot be read ends the file there; what was read before it is kept.
#include "nif/object.hpp"
#include "nif/reader.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vrn::nif {

struct Header
{
    Text headerLine;
    uint32_t version = 0;
    uint8_t endian = 1;
    uint32_t userVersion = 0;
    uint32_t blockCount = 0;
    // In the old layout, the distinct names in order of first use.
    List<Text> blockTypes;
    List<uint16_t> blockTypeIndex;
    List<uint32_t> groups;
    // Up to 5.0.0.0 each block is preceded by its type name and the header has no type table.
    bool oldLayout = false;
};

// The memory that a parsed file's lists, texts and blocks live in.
struct FileMemory
{
    std::unique_ptr<Arena> arena;
};

// What was read from the file.
struct FileContent : Header
{
    List<Block> blocks;
    List<int32_t> roots;
    // Set when the block loop stopped: the message, and the block being read (blockCount for the footer).
    std::optional<std::string> error;
    std::optional<uint64_t> errorBlock;
};

// The memory comes first among the bases so that it is released after the content in it, in one piece.
struct File : FileMemory, FileContent
{
    File() = default;
    File(File&&) noexcept = default;

    // What this file held goes whole, after the other file's content has taken its place: a member-wise
    // assignment would free the arena before the lists that live in it.
    File& operator=(File&& other) noexcept
    {
        if (this == &other)
            return *this;
        File previous(std::move(*this));
        static_cast<FileContent&>(*this) = std::move(other);
        arena = std::move(other.arena);
        return *this;
    }
};

// Reads the header from the start of the data and gives the reader the file's versions.
Header parseHeader(Reader& r);

// Throws ParseError when the header cannot be read; anything later gives a partial File.
File parseFile(const uint8_t* data, uint64_t size);

} // namespace vrn::nif
