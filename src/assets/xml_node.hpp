#pragma once
// The tree that the XML parser builds: a document node with element nodes below it. Element names are
// kept as the bytes written; text and attribute values are UTF-16 units. Everything a parsed tree holds
// (nodes, names, texts, attribute and child lists) lives in one arena owned by the document node, so the
// fields are views into it and dropping the document releases the whole tree at once.
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>

namespace vrn::assets {

class XmlNodeArena;

class XmlNode
{
public:
    static constexpr uint8_t documentKind = 0;
    static constexpr uint8_t elementKind = 1;

    struct Attribute
    {
        std::string_view name;
        std::u16string_view value;
    };

    XmlNode() = default;
    XmlNode(const XmlNode&) = delete;
    XmlNode& operator=(const XmlNode&) = delete;

    // Deleting a parsed document frees its arena, and with it every node, text and list of the tree.
    // Nodes made with plain new behave as usual.
    static void* operator new(size_t size);
    static void operator delete(XmlNode* node, std::destroying_delete_t);

    // The first element child with exactly this name, or null.
    XmlNode* child(std::string_view name) const;

    // The value of the first attribute with exactly this name, or null.
    const std::u16string_view* attribute(std::string_view name) const;

    // Adds the number of elements with this name at any depth below the node.
    void countDescendants(std::string_view name, uint32_t& count) const;

    // Detaches the node's subtree, attributes, text and name; their memory goes with the document.
    void destroy();

    uint8_t kind = documentKind;

private:
    friend class XmlNodeArena;
    enum class Storage : uint8_t
    {
        heap,
        arenaElement,
        arenaDocument,
    };
    Storage storage_ = Storage::heap; // sits in the padding after kind

public:
    std::string_view name;
    std::u16string_view text;
    XmlNode* parent = nullptr;
    uint64_t index = 0;
    std::span<XmlNode* const> children;
    std::span<const Attribute> attributes;
};

// One byte per UTF-16 unit: units up to 0xFF become that byte, larger ones '?'.
std::string narrowText(std::u16string_view text);

// The same units one per wchar_t, as the game core and the text store take them.
std::wstring wideText(std::u16string_view text);

} // namespace vrn::assets
