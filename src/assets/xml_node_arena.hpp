#pragma once
// Bump allocation of a parsed document's element nodes (see XmlNode::operator delete).
#include "assets/xml_node.hpp"

#include <cstddef>

namespace vrn {

class XmlNodeArena
{
public:
    // A new document node with its arena stored in front of it; delete it as any XmlNode.
    static std::unique_ptr<XmlNode> newDocument();

    // The arena of a document made by newDocument.
    static XmlNodeArena& of(XmlNode& document);

    // A new element node in this arena, owned by whoever holds the returned pointer.
    XmlNode* newElement()
    {
        if (cursor == limit)
            grow();
        XmlNode* node = ::new (cursor) XmlNode;
        cursor += sizeof(XmlNode);
        node->kind = XmlNode::elementKind;
        node->storage = XmlNode::Storage::arenaElement;
        return node;
    }

    // Frees the blocks and the document in front of which the arena sits; every element must already be
    // destroyed.
    static void release(XmlNode* document);

private:
    struct Block
    {
        Block* next;
    };
    static constexpr size_t blockHeader =
        (sizeof(Block) + alignof(XmlNode) - 1) / alignof(XmlNode) * alignof(XmlNode);
    static constexpr size_t documentOffset();

    void grow();

    Block* blocks = nullptr;
    std::byte* cursor = nullptr;
    std::byte* limit = nullptr;
    size_t nextCount = 64;
};

} // namespace vrn
