#include "assets/xml_node_arena.hpp"

#include <algorithm>

namespace vrn::assets {

constexpr size_t XmlNodeArena::documentOffset()
{
    return (sizeof(XmlNodeArena) + alignof(XmlNode) - 1) / alignof(XmlNode) * alignof(XmlNode);
}

std::unique_ptr<XmlNode> XmlNodeArena::newDocument()
{
    static_assert(alignof(XmlNodeArena) <= alignof(std::max_align_t) &&
                  alignof(XmlNode) <= alignof(std::max_align_t));
    static_assert(std::is_trivially_destructible_v<XmlNode>, "arena nodes are never destroyed one by one");
    auto* raw = static_cast<std::byte*>(::operator new(documentOffset() + sizeof(XmlNode)));
    ::new (raw) XmlNodeArena;
    auto* document = ::new (raw + documentOffset()) XmlNode;
    document->storage_ = XmlNode::Storage::arenaDocument;
    return std::unique_ptr<XmlNode>(document);
}

XmlNodeArena& XmlNodeArena::of(XmlNode& document)
{
    return *std::launder(
        reinterpret_cast<XmlNodeArena*>(reinterpret_cast<std::byte*>(&document) - documentOffset()));
}

XmlNodeArena::Block* XmlNodeArena::newBlock(size_t bytes)
{
    auto* block = static_cast<Block*>(::operator new(blockHeader + bytes));
    block->next = nullptr;
    return block;
}

void* XmlNodeArena::takeLarge(size_t bytes)
{
    // A request of half a block or more gets a block of its own behind the current one, so a few long
    // texts do not leave block after block mostly empty.
    bytes = (bytes + objectAlignment - 1) / objectAlignment * objectAlignment;
    if (bytes >= nextBlock_ / 2 && blocks_) {
        Block* own = newBlock(bytes);
        own->next = blocks_->next;
        blocks_->next = own;
        return reinterpret_cast<std::byte*>(own) + blockHeader;
    }
    const size_t size = std::max(nextBlock_, bytes);
    Block* block = newBlock(size);
    block->next = blocks_;
    blocks_ = block;
    low_ = reinterpret_cast<std::byte*>(block) + blockHeader;
    high_ = low_ + size;
    nextBlock_ = std::min(nextBlock_ * 2, largestBlock);
    // The caller takes the space from whichever end it asked for; the bottom serves both here.
    void* at = low_;
    low_ += bytes;
    return at;
}

void XmlNodeArena::release(XmlNode* document)
{
    XmlNodeArena& arena = of(*document);
    for (Block* block = arena.blocks_; block;) {
        Block* next = block->next;
        ::operator delete(block);
        block = next;
    }
    arena.~XmlNodeArena();
    ::operator delete(static_cast<void*>(&arena));
}

} // namespace vrn::assets
