#include "assets/xml_node_arena.hpp"

#include <algorithm>

namespace vrn {

constexpr size_t XmlNodeArena::documentOffset()
{
    return (sizeof(XmlNodeArena) + alignof(XmlNode) - 1) / alignof(XmlNode) * alignof(XmlNode);
}

std::unique_ptr<XmlNode> XmlNodeArena::newDocument()
{
    static_assert(alignof(XmlNodeArena) <= alignof(std::max_align_t) &&
                  alignof(XmlNode) <= alignof(std::max_align_t));
    auto* raw = static_cast<std::byte*>(::operator new(documentOffset() + sizeof(XmlNode)));
    ::new (raw) XmlNodeArena;
    auto* document = ::new (raw + documentOffset()) XmlNode;
    document->storage = XmlNode::Storage::arenaDocument;
    return std::unique_ptr<XmlNode>(document);
}

XmlNodeArena& XmlNodeArena::of(XmlNode& document)
{
    return *std::launder(
        reinterpret_cast<XmlNodeArena*>(reinterpret_cast<std::byte*>(&document) - documentOffset()));
}

void XmlNodeArena::grow()
{
    const size_t count = nextCount;
    auto* block = static_cast<Block*>(::operator new(blockHeader + count * sizeof(XmlNode)));
    block->next = blocks;
    blocks = block;
    cursor = reinterpret_cast<std::byte*>(block) + blockHeader;
    limit = cursor + count * sizeof(XmlNode);
    nextCount = std::min<size_t>(count * 2, 8192);
}

void XmlNodeArena::release(XmlNode* document)
{
    XmlNodeArena& arena = of(*document);
    for (Block* block = arena.blocks; block;) {
        Block* next = block->next;
        ::operator delete(block);
        block = next;
    }
    arena.~XmlNodeArena();
    ::operator delete(static_cast<void*>(&arena));
}

} // namespace vrn
