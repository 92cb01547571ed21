#pragma once
// The tree that the XML parser builds: a document node with element nodes below it. Element names are
// kept as the bytes written; text and attribute values are UTF-16 units. Everything a parsed tree holds
// (nodes, names, texts, attribute and child lists) lives in one arena owned by the document node, so a
// node answers views into it and dropping the document releases the whole tree at once.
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

    // What the node holds: views into its document's memory.
    std::string_view name() const { return {name_, nameSize_}; }
    std::u16string_view text() const { return {text_, textSize_}; }
    std::span<XmlNode* const> children() const { return {children_, childCount_}; }
    std::span<const Attribute> attributes() const { return {attributes_, attributeCount_}; }

    // The node keeps the views, not the characters or lists. Each holds fewer than 2^32 entries; a larger
    // one throws std::length_error.
    void setName(std::string_view name)
    {
        nameSize_ = checkedSize(name.size());
        name_ = name.data();
    }
    void setText(std::u16string_view text)
    {
        textSize_ = checkedSize(text.size());
        text_ = text.data();
    }
    void setChildren(std::span<XmlNode* const> children)
    {
        childCount_ = checkedSize(children.size());
        children_ = children.data();
    }
    void setAttributes(std::span<const Attribute> attributes)
    {
        attributeCount_ = checkedSize(attributes.size());
        attributes_ = attributes.data();
    }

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
    // The node's place among its parent's children, in the rest of the first eight bytes.
    uint32_t index = 0;
    XmlNode* parent = nullptr;

private:
    static uint32_t checkedSize(size_t size)
    {
        if (size > 0xFFFFFFFFu) [[unlikely]]
            throwTooLarge();
        return static_cast<uint32_t>(size);
    }
    [[noreturn]] static void throwTooLarge();

    // Pointers and 32-bit sizes kept apart rather than as views: a document holds a node for every dozen
    // bytes or so, so their size is most of its memory and of the time spent writing it.
    const char* name_ = nullptr;
    const char16_t* text_ = nullptr;
    XmlNode* const* children_ = nullptr;
    const Attribute* attributes_ = nullptr;
    uint32_t nameSize_ = 0;
    uint32_t textSize_ = 0;
    uint32_t childCount_ = 0;
    uint32_t attributeCount_ = 0;
};

// One byte per UTF-16 unit: units up to 0xFF become that byte, larger ones '?'.
std::string narrowText(std::u16string_view text);

// The same units one per wchar_t, as the game core and the text store take them.
std::wstring wideText(std::u16string_view text);

} // namespace vrn::assets
