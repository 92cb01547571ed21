#pragma once
// The tree that the XML parser builds: a document node with element nodes below it. Element names are
// kept as the bytes written; text and attribute values are UTF-16 units, one per wchar_t.
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace vrn {

class XmlNodeArena;

class XmlNode
{
public:
    static constexpr uint8_t documentKind = 0;
    static constexpr uint8_t elementKind = 1;

    struct Attribute
    {
        std::string name;
        std::wstring value;
    };

    XmlNode() = default;
    XmlNode(const XmlNode&) = delete;
    XmlNode& operator=(const XmlNode&) = delete;

    // The parser takes a document's elements from one arena that the document node owns, so a parsed
    // tree costs a few large allocations instead of one per element. Deleting such an element only runs
    // its destructor; deleting the document frees the arena. Elements therefore never outlive their
    // document (nothing moves nodes out of a parsed tree). Nodes made with plain new behave as usual.
    static void* operator new(size_t size);
    static void operator delete(XmlNode* node, std::destroying_delete_t);

    // The first element child with exactly this name, or null.
    XmlNode* child(std::string_view name) const;

    // The value of the first attribute with exactly this name, or null.
    const std::wstring* attribute(std::string_view name) const;

    // Adds the number of elements with this name at any depth below the node.
    void countDescendants(std::string_view name, uint32_t& count) const;

    // Releases the node's subtree, attributes, text and name; the node object itself belongs to its owner.
    void destroy();

    // Flushes a run of pending text into this node: a run that is not all white space is appended with
    // its ends trimmed. The pending text is emptied either way.
    void appendText(std::wstring& pending);

    uint8_t kind = documentKind;

private:
    friend class XmlNodeArena;
    enum class Storage : uint8_t
    {
        heap,
        arenaElement,
        arenaDocument,
    };
    Storage storage = Storage::heap; // sits in the padding after kind

public:
    std::string name;
    std::wstring text;
    XmlNode* parent = nullptr;
    uint64_t index = 0;
    std::vector<std::unique_ptr<XmlNode>> children;
    std::vector<Attribute> attributes;
};

// One byte per UTF-16 unit: units up to 0xFF become that byte, larger ones '?'.
std::string narrowText(const std::wstring& wide);

} // namespace vrn
