#include "assets/xml_node.hpp"

#include "assets/xml_chars.hpp"
#include "assets/xml_node_arena.hpp"

namespace vrn {

// Kept out of line: the compiler's new/delete pairing check does not know destroying deletes and would
// flag every inlined plain allocation.
void* XmlNode::operator new(size_t size)
{
    return ::operator new(size);
}

void XmlNode::operator delete(XmlNode* node, std::destroying_delete_t)
{
    const Storage storage = node->storage;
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

XmlNode* XmlNode::child(std::string_view wanted) const
{
    for (const auto& node : children)
        if (node->kind == elementKind && node->name == wanted)
            return node.get();
    return nullptr;
}

const std::wstring* XmlNode::attribute(std::string_view wanted) const
{
    for (const Attribute& entry : attributes)
        if (entry.name == wanted)
            return &entry.value;
    return nullptr;
}

void XmlNode::countDescendants(std::string_view wanted, uint32_t& count) const
{
    for (const auto& node : children) {
        if (node->kind == elementKind && node->name == wanted)
            ++count;
        node->countDescendants(wanted, count);
    }
}

void XmlNode::destroy()
{
    std::vector<std::unique_ptr<XmlNode>>().swap(children);
    std::vector<Attribute>().swap(attributes);
    std::wstring().swap(text);
    std::string().swap(name);
}

void XmlNode::appendText(std::wstring& pending)
{
    size_t first = 0;
    size_t last = pending.size();
    while (first < last && xml::isWideSpace(pending[first]))
        ++first;
    while (last > first && xml::isWideSpace(pending[last - 1]))
        --last;
    if (first < last)
        text.append(pending, first, last - first);
    pending.clear();
}

std::string narrowText(const std::wstring& wide)
{
    std::string narrow(wide.size(), '\0');
    for (size_t i = 0; i < wide.size(); ++i) {
        const auto unit = static_cast<uint32_t>(wide[i]);
        narrow[i] = unit <= 0xFF ? static_cast<char>(unit) : '?';
    }
    return narrow;
}

} // namespace vrn
