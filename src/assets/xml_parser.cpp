#include "assets/xml_parser.hpp"

#include "assets/binary_reader.hpp"
#include "assets/xml_chars.hpp"
#include "assets/xml_node_arena.hpp"

#include <algorithm>
#include <cstring>
#include <fmt/format.h>
#include <vector>

namespace vrn::assets {

namespace {

// One character from the bytes at pos, never reading at or past end. In UTF-8 mode a lead byte takes
// its follow bytes whatever their high bits (old files hold broken sequences that must still load), and
// anything beyond the 16-bit range the text model holds becomes '?'.
inline char16_t decodeChar(const uint8_t* data, uint64_t& pos, uint64_t end, bool utf8)
{
    const uint8_t lead = data[pos++];
    if (!utf8 || lead < 0x80)
        return lead;
    uint32_t value;
    int follow;
    if (lead < 0xC0) {
        value = lead & 0x3F;
        follow = 0;
    } else if (lead < 0xE0) {
        value = lead & 0x1F;
        follow = 1;
    } else if (lead < 0xF0) {
        value = lead & 0x0F;
        follow = 2;
    } else {
        value = lead & 0x07;
        follow = 3;
    }
    for (; follow > 0 && pos < end; --follow)
        value = (value << 6) | (data[pos++] & 0x3F);
    return value >= 0x10000 ? u'?' : static_cast<char16_t>(value);
}

inline void decodeRange(const uint8_t* data, uint64_t begin, uint64_t end, bool utf8, XmlUnitBuffer& out)
{
    // Each unit takes at least one byte, so the range's length bounds what it adds.
    char16_t* units = out.extend(end - begin);
    while (begin < end)
        *units++ = decodeChar(data, begin, end, utf8);
    out.endAt(units);
}

inline int digitValue(uint8_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 99;
}

// A numeric reference's digits as the C library's strtoul reads them with a 32-bit unsigned long: white
// space, a sign and (base 16) a "0x" prefix are accepted, reading stops at the first unsuitable byte,
// no digits give 0, overflow saturates, and a minus sign negates modulo 2^32.
uint32_t readUnsigned32(std::string_view text, int base)
{
    // Nearly every reference is a few plain digits, which cannot overflow.
    if (!text.empty() && text.size() <= 7) {
        uint32_t value = 0;
        size_t at = 0;
        for (int digit; at < text.size() && (digit = digitValue(static_cast<uint8_t>(text[at]))) < base; ++at)
            value = value * static_cast<uint32_t>(base) + static_cast<uint32_t>(digit);
        if (at == text.size())
            return value;
    }
    size_t i = 0;
    while (i < text.size() && xml::isSpaceByte(static_cast<uint8_t>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (base == 16 && i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        digitValue(static_cast<uint8_t>(text[i + 2])) < 16)
        i += 2;
    uint32_t value = 0;
    bool overflow = false;
    for (; i < text.size(); ++i) {
        const int digit = digitValue(static_cast<uint8_t>(text[i]));
        if (digit >= base)
            break;
        const uint64_t next = uint64_t{value} * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        if (next > 0xFFFFFFFFu)
            overflow = true;
        else
            value = static_cast<uint32_t>(next);
    }
    if (overflow)
        return 0xFFFFFFFFu;
    return negative ? static_cast<uint32_t>(0u - value) : value;
}

// Where a run of white space (or of name bytes) that starts at pos ends. The position may already lie
// one past the end of the data after an unterminated attribute value.
inline uint64_t spaceEnd(const uint8_t* data, uint64_t pos, uint64_t size)
{
    if (pos < size && !xml::isSpaceByte(data[pos]))
        return pos;
    return xml::findNonSpace(data, pos, size);
}

inline uint64_t nameEnd(const uint8_t* data, uint64_t pos, uint64_t size)
{
    // Four bytes per bounds check: names are scanned for every tag and attribute.
    for (; pos + 4 <= size; pos += 4) {
        if (!xml::isNameByte(data[pos]))
            return pos;
        if (!xml::isNameByte(data[pos + 1]))
            return pos + 1;
        if (!xml::isNameByte(data[pos + 2]))
            return pos + 2;
        if (!xml::isNameByte(data[pos + 3]))
            return pos + 3;
    }
    while (pos < size && xml::isNameByte(data[pos]))
        ++pos;
    return pos;
}

// Whether two short runs of bytes are equal: names are a few bytes long, so comparing them in words that
// overlap in the middle, like copyName below, beats both a byte loop and a library call.
inline bool sameBytes(const uint8_t* a, const char* b, size_t count)
{
    const auto same = [a, b](size_t at, auto word) {
        decltype(word) other;
        std::memcpy(&word, a + at, sizeof word);
        std::memcpy(&other, b + at, sizeof other);
        return word == other;
    };
    if (count >= 8) {
        for (size_t at = 0; at + 8 < count; at += 8)
            if (!same(at, uint64_t{}))
                return false;
        return same(count - 8, uint64_t{});
    }
    if (count >= 4)
        return same(0, uint32_t{}) && same(count - 4, uint32_t{});
    return count == 0 ||
           (a[0] == static_cast<uint8_t>(b[0]) && a[count / 2] == static_cast<uint8_t>(b[count / 2]) &&
            a[count - 1] == static_cast<uint8_t>(b[count - 1]));
}

// A name's bytes into the arena. Names are short: fixed-size moves that overlap in the middle beat a
// library call for each.
inline std::string_view copyName(XmlNodeArena& arena, const uint8_t* begin, size_t count)
{
    char* out = arena.newChars<char>(count);
    if (count >= 8 && count <= 16) {
        std::memcpy(out, begin, 8);
        std::memcpy(out + count - 8, begin + count - 8, 8);
    } else if (count >= 4 && count < 8) {
        std::memcpy(out, begin, 4);
        std::memcpy(out + count - 4, begin + count - 4, 4);
    } else if (count > 0 && count < 4) {
        out[0] = static_cast<char>(begin[0]);
        out[count / 2] = static_cast<char>(begin[count / 2]);
        out[count - 1] = static_cast<char>(begin[count - 1]);
    } else {
        std::memcpy(out, begin, count);
    }
    return {out, count};
}

// The names a document has used so far, so that each distinct one is stored once: a game file repeats a
// few dozen tag and attribute names thousands of times, and their copies would be a good part of its
// tree. A slot keeps the last name that fell into it, found by the name's first eight bytes; a name in no
// slot is simply stored again.
class NameTable
{
public:
    // The name of count bytes at begin, where at least eight bytes can be read.
    std::string_view name(XmlNodeArena& arena, const uint8_t* begin, size_t count)
    {
        uint64_t key;
        std::memcpy(&key, begin, sizeof key);
        if (count < 8)
            key &= (uint64_t{1} << (8 * count)) - 1;
        Slot& slot = slots_[((key ^ count) * 0x9E3779B97F4A7C15u) >> (64 - slotBits)];
        if (slot.key == key && slot.size == count &&
            (count <= 8 || sameBytes(begin + 8, slot.data + 8, count - 8)))
            return {slot.data, count};
        const std::string_view copy = copyName(arena, begin, count);
        slot = {key, copy.data(), count};
        return copy;
    }

private:
    static constexpr int slotBits = 8;

    struct Slot
    {
        uint64_t key = 0;
        const char* data = nullptr;
        size_t size = 0;
    };

    Slot slots_[size_t{1} << slotBits];
};

// A name's bytes, stored once per document where the data allows reading a word at its start.
inline std::string_view storeName(NameTable& names, XmlNodeArena& arena, const uint8_t* begin, size_t count,
                                  const uint8_t* dataEnd)
{
    if (dataEnd - begin >= 8)
        return names.name(arena, begin, count);
    return copyName(arena, begin, count);
}

// ASCII bytes as the same UTF-16 units, into space the arena gave.
inline std::u16string_view widenAscii(XmlNodeArena& arena, const uint8_t* begin, const uint8_t* end)
{
    const auto count = static_cast<size_t>(end - begin);
    if (count == 0)
        return {};
    char16_t* out = arena.newChars<char16_t>(count);
    xml::widenAscii(begin, count, out);
    return {out, count};
}

} // namespace

bool XmlParser::parseDocument(std::unique_ptr<XmlNode>& document, std::string& error) noexcept
{
    try {
        std::unique_ptr<XmlNode> root = XmlNodeArena::newDocument();
        if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
            position = 3;
            utf8 = true;
        }
        parseContent(*root);
        document = std::move(root);
        return true;
    } catch (const std::exception& fault) {
        // The partial tree is already gone, so even an exhausted allocation leaves room for the text.
        document.reset();
        const auto* located = dynamic_cast<const ParseError*>(&fault);
        try {
            error = fmt::format("{} (byte {})", fault.what(), located ? located->offset : position);
        } catch (const std::exception&) {
            error.clear();
        }
        return false;
    }
}

bool parseXml(std::span<const uint8_t> bytes, std::unique_ptr<XmlNode>& document, std::string& error) noexcept
{
    XmlParser parser(bytes);
    return parser.parseDocument(document, error);
}

void XmlParser::fail(const char* message) const
{
    throw ParseError(message, position);
}

std::string_view XmlParser::parseName()
{
    const uint64_t start = position;
    position = nameEnd(data, position, size);
    if (position <= start)
        fail("expected a name");
    return {reinterpret_cast<const char*>(data + start), position - start};
}

// The elements still open while parsing. Children are gathered on one stack and handed to their parent
// when it closes, so each child list is written to the arena once at its final size. Text likewise:
// an element whose text comes in several runs (around its children) gathers them on a stack and keeps
// the joined text when it closes; a single run goes to the arena directly.
struct XmlParser::Tree
{
    // The largest place a child can take: one more must still fit a node's index.
    static constexpr size_t maxChildIndex = 0xFFFFFFFEu;

    struct Open
    {
        size_t firstChild; // where the node's children begin in children
        size_t firstText;  // where the node's gathered text begins in text
    };

    XmlNodeArena& arena;
    XmlNode* node;                  // the innermost open node
    std::vector<XmlNode*> children; // children of every open node, innermost last
    std::vector<Open> open;         // per open node
    std::u16string text;            // gathered text of every open node, innermost last
    NameTable names;                // of elements and attributes

    bool gathering() const { return text.size() > open.back().firstText; }

    // A new last attribute of the element whose start tag is being read. The list grows in place at the
    // arena's low end, where nothing else is taken meanwhile (names and values come from the top): staging
    // it elsewhere and copying it over cost more than the rest of the attribute. Only when a block fills up
    // on the way does the list so far move next to the new entry.
    XmlNode::Attribute& appendAttribute(XmlNode& element)
    {
        const std::span<const XmlNode::Attribute> list = element.attributes();
        auto* entry = arena.newArray<XmlNode::Attribute>(1);
        if (!list.empty() && entry != list.data() + list.size()) {
            auto* moved = arena.newArray<XmlNode::Attribute>(list.size() + 1);
            std::copy(list.begin(), list.end(), moved);
            entry = moved + list.size();
        }
        element.setAttributes({entry - list.size(), list.size() + 1});
        return *entry;
    }

    void close()
    {
        const Open last = open.back();
        open.pop_back();
        if (const size_t count = children.size() - last.firstChild) {
            XmlNode** list = arena.newArray<XmlNode*>(count);
            XmlNode* const* from = children.data() + last.firstChild;
            // Most lists are short: two moves of two pointers that overlap when there are three, or one
            // pointer, cost less than a library call.
            if (count == 1) {
                list[0] = from[0];
            } else if (count <= 4) {
                std::memcpy(list, from, 2 * sizeof(XmlNode*));
                std::memcpy(list + count - 2, from + count - 2, 2 * sizeof(XmlNode*));
            } else {
                std::memcpy(list, from, count * sizeof(XmlNode*));
            }
            node->setChildren({list, count});
            children.resize(last.firstChild);
        }
        if (text.size() > last.firstText) {
            node->setText(arena.copy(std::u16string_view(text).substr(last.firstText)));
            text.resize(last.firstText);
        }
    }
};

// Compiled as one function with everything it calls: the parser's state then stays in registers across
// the tags and texts of the loop, and each construct costs no call.
[[gnu::flatten]] void XmlParser::parseContent(XmlNode& document)
{
    Tree tree{XmlNodeArena::of(document), &document, {}, {{0, 0}}, {}, {}};
    while (position < size) {
        if (data[position] != '<') {
            if (data[position] == '&') {
                ++position;
                parseReference(pending_);
                continue;
            }
            if (!pending_.empty()) {
                readText(tree);
                continue;
            }
            // Leading white space of a run is trimmed at the flush anyway; skipping it here keeps the
            // indentation between elements out of the buffer. What follows it is mostly the next tag,
            // read here without another turn of the loop.
            position = spaceEnd(data, position, size);
            if (position >= size)
                break;
            if (data[position] != '<') {
                if (data[position] != '&')
                    readText(tree);
                continue;
            }
        }
        // Tags first, the rarer constructs after them.
        const uint64_t rest = size - position;
        const uint8_t next = rest >= 2 ? data[position + 1] : 0;
        if (next == '/') {
            parseEndTag(tree);
        } else if (next != '!' && next != '?') {
            parseStartTag(tree);
        } else if (next == '?') {
            parseDeclaration();
        } else if (rest >= 4 && data[position + 2] == '-' && data[position + 3] == '-') {
            // Searched from the '<' itself, so "<!-->" is a whole comment. Text on both sides joins into
            // one run.
            skipPast("-->");
        } else if (rest >= 9 && std::memcmp(data + position, "<![CDATA[", 9) == 0) {
            const std::string_view all(reinterpret_cast<const char*>(data), size);
            const size_t end = all.find("]]>", position + 9);
            if (end == std::string_view::npos)
                fail("unterminated construct, expected ]]>");
            decodeRange(data, position + 9, end, utf8, pending_);
            position = end + 3;
        } else {
            skipPast(">");
        }
    }
    if (tree.node != &document)
        fail("unexpected end of document");
    flushText(tree, true);
    tree.close();
}

void XmlParser::skipPast(const char* terminator)
{
    // Every terminator ends in '>', which is rare inside comments and declarations: find each '>' with the
    // library's fast search and look back for the rest of the terminator.
    const size_t length = std::strlen(terminator);
    const size_t before = length - 1;
    for (uint64_t from = position + before; from < size;) {
        const auto* found = static_cast<const uint8_t*>(std::memchr(data + from, '>', size - from));
        if (!found)
            break;
        const auto end = static_cast<uint64_t>(found - data);
        if (std::memcmp(found - before, terminator, before) == 0) {
            position = end + 1;
            return;
        }
        from = end + 1;
    }
    fail(terminator[0] == '-'   ? "unterminated construct, expected -->"
         : terminator[0] == '?' ? "unterminated construct, expected ?>"
                                : "unterminated construct, expected >");
}

void XmlParser::parseDeclaration()
{
    const uint64_t start = position;
    skipPast("?>");
    if (position - start < 5 || std::memcmp(data + start, "<?xml", 5) != 0)
        return;
    std::string instruction(reinterpret_cast<const char*>(data + start), position - start);
    for (char& c : instruction)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    // Any encoding named other than UTF-8 is read one byte per character.
    if (instruction.find("utf-8") != std::string::npos)
        utf8 = true;
    else
        utf8 = instruction.find("encoding") == std::string::npos;
}

void XmlParser::parseEndTag(Tree& tree)
{
    XmlNode* node = tree.node;
    if (node->kind == XmlNode::documentKind)
        fail("unexpected end tag");
    if (!pending_.empty())
        flushText(tree, true);
    position += 2;
    // The name must be the open element's: compare its bytes in place, and read a name only to place
    // the fault when it is not.
    const std::string_view open = node->name();
    const uint64_t after = position + open.size();
    const bool same = after <= size && (after == size || !xml::isNameByte(data[after])) &&
                      sameBytes(data + position, open.data(), open.size());
    if (!same) {
        parseName();
        fail("mismatched end tag");
    }
    position = after;
    uint64_t pos = spaceEnd(data, position, size);
    if (pos >= size || data[pos] != '>') {
        position = pos;
        fail("unexpected input");
    }
    position = pos + 1;
    tree.close();
    tree.node = node->parent;
}

void XmlParser::parseStartTag(Tree& tree)
{
    XmlNode* node = tree.node;
    if (!pending_.empty())
        flushText(tree, false);
    ++position;
    if (tree.open.size() > maxDepth)
        fail("nesting too deep");
    const size_t index = tree.children.size() - tree.open.back().firstChild;
    if (index > Tree::maxChildIndex)
        fail("too many elements");
    XmlNode* element = tree.arena.newElement();
    element->parent = node;
    element->index = static_cast<uint32_t>(index);
    tree.children.push_back(element);
    // The name is scanned here rather than through parseName: a call per element is a cost seen in
    // documents made mostly of short elements.
    uint64_t pos = nameEnd(data, position, size);
    if (pos == position)
        fail("expected a name");
    element->setName(storeName(tree.names, tree.arena, data + position, pos - position, data + size));
    while (true) {
        pos = spaceEnd(data, pos, size);
        if (pos < size && data[pos] == '>') {
            position = pos + 1;
            tree.node = element;
            tree.open.push_back({tree.children.size(), tree.text.size()});
            break;
        }
        if (pos + 1 < size && data[pos] == '/' && data[pos + 1] == '>') {
            position = pos + 2;
            break;
        }
        const uint64_t nameStart = pos;
        pos = nameEnd(data, pos, size);
        if (pos == nameStart) {
            position = pos;
            fail("expected a name");
        }
        const std::string_view name(reinterpret_cast<const char*>(data + nameStart), pos - nameStart);
        pos = spaceEnd(data, pos, size);
        if (pos >= size || data[pos] != '=') {
            position = pos;
            fail("unexpected input");
        }
        position = spaceEnd(data, pos + 1, size);
        XmlNode::Attribute& attribute = tree.appendAttribute(*element);
        attribute.name = storeName(tree.names, tree.arena, data + nameStart, name.size(), data + size);
        attribute.value = parseAttributeValue(tree);
        pos = position;
    }
}

std::u16string_view XmlParser::parseAttributeValue(Tree& tree)
{
    if (position >= size || (data[position] != '"' && data[position] != '\''))
        fail("expected a quoted attribute value");
    const uint8_t quote = data[position++];
    bool nonAscii = false;
    uint64_t end = xml::findEither(data, position, size, quote, '&', nonAscii);
    if (end < size && data[end] == quote && !nonAscii) {
        const std::u16string_view value = widenAscii(tree.arena, data + position, data + end);
        position = end + 1;
        return value;
    }
    valueBuffer_.clear();
    while (position < size && data[position] != quote) {
        if (data[position] == '&') {
            ++position;
            parseReference(valueBuffer_);
            continue;
        }
        end = xml::findEither(data, position, size, quote, '&', nonAscii);
        // Each unit takes at least one byte, so the run's length bounds what it adds.
        char16_t* out = valueBuffer_.extend(end - position);
        while (position < end)
            *out++ = decodeChar(data, position, size, utf8);
        valueBuffer_.endAt(out);
    }
    // Stepped over even when the data ended first: the tag then fails on its next part.
    ++position;
    return tree.arena.copy(valueBuffer_.view());
}

void XmlParser::parseReference(XmlUnitBuffer& out)
{
    // The five predefined entities are most of what texts hold: each is matched whole, its ';' included,
    // by a comparison of fixed length.
    const auto take = [this, &out]<size_t length>(const char(&entity)[length], char16_t unit) {
        constexpr size_t bytes = length - 1;
        if (size - position < bytes || std::memcmp(data + position, entity, bytes) != 0)
            return false;
        out.push_back(unit);
        position += bytes;
        return true;
    };
    if (position < size) {
        switch (data[position]) {
        case 'a':
            if (take("amp;", u'&') || take("apos;", u'\''))
                return;
            break;
        case 'l':
            if (take("lt;", u'<'))
                return;
            break;
        case 'g':
            if (take("gt;", u'>'))
                return;
            break;
        case 'q':
            if (take("quot;", u'"'))
                return;
            break;
        default:
            break;
        }
    }
    // A name of at most 12 bytes between '&' and ';'; otherwise the '&' is plain text.
    const uint64_t limit = std::min(size, position + 13);
    uint64_t semicolon = position;
    while (semicolon < limit && data[semicolon] != ';')
        ++semicolon;
    if (semicolon >= limit) {
        out.push_back(u'&');
        return;
    }
    const uint64_t nameStart = position;
    const std::string_view name(reinterpret_cast<const char*>(data + nameStart), semicolon - nameStart);
    position = semicolon + 1;
    if (name == "amp") {
        out.push_back(u'&');
    } else if (name == "lt") {
        out.push_back(u'<');
    } else if (name == "gt") {
        out.push_back(u'>');
    } else if (name == "quot") {
        out.push_back(u'"');
    } else if (name == "apos") {
        out.push_back(u'\'');
    } else if (name.size() >= 2 && name[0] == '#') {
        const uint32_t value =
            name[1] == 'x' ? readUnsigned32(name.substr(2), 16) : readUnsigned32(name.substr(1), 10);
        out.push_back(value > 0xFFFF ? u'?' : static_cast<char16_t>(value));
    } else {
        out.push_back(u'&');
        decodeRange(data, nameStart, semicolon, utf8, out);
        out.push_back(u';');
    }
}

void XmlParser::readText(Tree& tree)
{
    bool nonAscii = false;
    uint64_t end = xml::findEither(data, position, size, '<', '&', nonAscii);
    XmlNode& node = *tree.node;
    if (!nonAscii && pending_.empty() && end + 1 < size && data[end] == '<' && data[end + 1] == '/' &&
        node.text().empty() && !tree.gathering()) {
        // The common case: the element's end tag follows, so this run is all of its text. Its leading
        // white space is already gone; trim the end and store it without the pending buffer.
        uint64_t last = end;
        while (xml::isSpaceByte(data[last - 1]))
            --last;
        node.setText(widenAscii(tree.arena, data + position, data + last));
        position = end;
        return;
    }
    // Runs and the references between them are read here until a tag, which saves a trip through the
    // content loop for each piece of a text full of entities.
    while (true) {
        // Each unit takes at least one byte, so the run's length bounds what it adds (a lead byte at the
        // end of the run may take its follow bytes from beyond it).
        char16_t* out = pending_.extend(end - position);
        uint64_t at = position;
        if (utf8 && nonAscii) {
            while (at < end)
                *out++ = decodeChar(data, at, size, true);
        } else {
            xml::widenAscii(data + at, end - at, out);
            out += end - at;
            at = end;
        }
        position = at;
        pending_.endAt(out);
        if (position >= size || data[position] != '&')
            return;
        ++position;
        parseReference(pending_);
        nonAscii = false;
        end = xml::findEither(data, position, size, '<', '&', nonAscii);
    }
}

// A run of text ends at a tag: unless it is all white space, its trimmed units join the node's text.
// The run before an end tag is the node's last, so when it is also its first it goes to the arena as
// it is; any other run is gathered until the node closes.
void XmlParser::flushText(Tree& tree, bool closing)
{
    size_t first = 0;
    size_t last = pending_.size();
    while (first < last && xml::isWideSpace(pending_[first]))
        ++first;
    while (last > first && xml::isWideSpace(pending_[last - 1]))
        --last;
    if (first < last) {
        const std::u16string_view run = pending_.view().substr(first, last - first);
        XmlNode& node = *tree.node;
        if (closing && node.text().empty() && !tree.gathering()) {
            node.setText(tree.arena.copy(run));
        } else {
            if (!tree.gathering())
                tree.text.append(node.text());
            tree.text.append(run);
        }
    }
    pending_.clear();
}

} // namespace vrn::assets
