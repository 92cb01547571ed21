#include "assets/xml_node.hpp"

#include "assets/xml_node_arena.hpp"

#include <stdexcept>

namespace vrn::assets {

// A document holds a node for every dozen bytes or so: their size is most of its memory.
static_assert(sizeof(XmlNode) == 64, "an XML node fills one cache line");

// Kept out of line: the compiler's new/delete pairing check does not know destroying deletes and would
// flag every inlined plain allocation.
void* XmlNode::operator new(size_t size)
{
    return ::operator new(size);
}

void XmlNode::operator delete(XmlNode* node, std::destroying_delete_t)
{
    const Storage storage = node->storage_;
    node->~XmlNode();
    switch (storage) {
    case Storage::heap:
        ::operator delete(static_cast<void*>(node));
        break;
    case Storage::arenaElement:
        break;
    case Storage::arenaDocument:
        XmlNodeArena::release(node);
        break;
    }
}

void XmlNode::throwTooLarge()
{
    throw std::length_error("too many characters or entries in one node");
}

XmlNode* XmlNode::child(std::string_view wanted) const
{
    for (XmlNode* node : children())
        if (node->kind == elementKind && node->name() == wanted)
            return node;
    return nullptr;
}

const std::u16string_view* XmlNode::attribute(std::string_view wanted) const
{
    for (const Attribute& entry : attributes())
        if (entry.name == wanted)
            return &entry.value;
    return nullptr;
}

void XmlNode::countDescendants(std::string_view wanted, uint32_t& count) const
{
    for (const XmlNode* node : children()) {
        if (node->kind == elementKind && node->name() == wanted)
            ++count;
        node->countDescendants(wanted, count);
    }
}

void XmlNode::destroy()
{
    setChildren({});
    setAttributes({});
    setText({});
    setName({});
}

std::string narrowText(std::u16string_view text)
{
    std::string narrow(text.size(), '\0');
    for (size_t i = 0; i < text.size(); ++i)
        narrow[i] = text[i] <= 0xFF ? static_cast<char>(text[i]) : '?';
    return narrow;
}

std::wstring wideText(std::u16string_view text)
{
    return std::wstring(text.begin(), text.end());
}

} // namespace vrn::assets
