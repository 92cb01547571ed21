#pragma once
// The XML reader for the game's info, text, art and audio files: lenient about encodings, declarations,
// comments and unknown entities, strict about tag structure, and never throwing to its caller.
#include "assets/xml_node.hpp"
#include "assets/xml_unit_buffer.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace vrn::assets {

class XmlParser
{
public:
    // Elements nested deeper than this fail with "nesting too deep".
    static constexpr uint32_t maxDepth = 512;

    XmlParser(const uint8_t* data, uint64_t size) : data(data), size(size) {}
    explicit XmlParser(std::span<const uint8_t> bytes) : data(bytes.data()), size(bytes.size()) {}

    // On success the document node is stored and error is untouched; on failure document is null and
    // error reads "<message> (byte <position>)".
    bool parseDocument(std::unique_ptr<XmlNode>& document, std::string& error) noexcept;

    const uint8_t* data;
    uint64_t size;
    uint64_t position = 0;
    bool utf8 = true;

private:
    struct Tree;

    void parseContent(XmlNode& document);
    void parseStartTag(Tree& tree);
    void parseEndTag(Tree& tree);
    void parseDeclaration();
    void skipPast(const char* terminator);
    std::string_view parseName();
    std::u16string_view parseAttributeValue(Tree& tree);
    void parseReference(XmlUnitBuffer& out);
    void readText(Tree& tree);
    void flushText(Tree& tree, bool closing);
    [[noreturn]] void fail(const char* message) const;

    // Text waiting to be flushed into the open element. One buffer serves every depth, since each start
    // and end tag flushes it.
    XmlUnitBuffer pending_;
    XmlUnitBuffer valueBuffer_;
};

// Parses a whole document held in memory (UTF-8 unless a declaration says otherwise).
bool parseXml(std::span<const uint8_t> bytes, std::unique_ptr<XmlNode>& document,
              std::string& error) noexcept;

} // namespace vrn::assets
