#pragma once
// The one place that lists every block type the reader knows, and what reads each.
#include "nif/object.hpp"
#include "nif/reader.hpp"

#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>

namespace vrn::nif {

// Reads one block from the reader's position.
using BlockReader = Block (*)(Reader&);

struct BlockType
{
    std::string_view name;
    BlockReader read;
};

// Every known type, in table order.
std::span<const BlockType> blockTypes();

// Type name to reader, built on first use and read-only afterwards.
const std::unordered_map<std::string_view, BlockReader>& blockReaders();

// The reader of a type name, or null for a name the table lacks: the lookup the parser makes for each type
// name of a file.
const BlockReader* findBlockReader(std::string_view name);

} // namespace vrn::nif
