/*
 * Runs the XML parser over short literals and generated documents and compares the node tree, the
 * decoded text or the error message with the expected one. Parsing goes through parse, which pairs
 * the document with the error string; textOf builds on it and reduces a document to one wide
 * string for the table-driven tests. Later tests pick sizes around the parser's block, word and
 * depth limits. The last ones build nodes by hand, convert text and turn a parsed schema into a
 * map of types.
 */
#include "assets/xml.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using vrn::assets::XmlNode;

// Result of one parse. It owns the tree, so it must outlive the node references and pointers a
// test takes from it; after a failure document is null and error holds the message.
struct Parsed
{
    std::unique_ptr<XmlNode> document;
    std::string error;
};

// Wraps parseXml so that a test gets both outputs in one value. It also checks on each call that
// the returned flag and the presence of a document agree, so the tests need to look at only one of
// them.
Parsed parse(std::string_view text)
{
    Parsed result;
    // A marker that is no parser message: if it is still there afterwards, the parser left the
    // error string alone, which textOf requires on success.
    result.error = "untouched";
    const bool ok = vrn::assets::parseXml({reinterpret_cast<const uint8_t*>(text.data()), text.size()},
                                          result.document, result.error);
    EXPECT_EQ(ok, result.document != nullptr);
    return result;
}

// The text of the first element, or of the document when there is none.
std::wstring textOf(std::string_view xml)
{
    Parsed parsed = parse(xml);
    if (!parsed.document) {
        // Records the failure but returns a marker text, so a table loop goes on with its
        // remaining cases.
        ADD_FAILURE() << xml << ": " << parsed.error;
        return L"<failed>";
    }
    EXPECT_EQ(parsed.error, "untouched");
    const XmlNode& document = *parsed.document;
    // Looks one level down only: for "  lead <a/>" it gives the empty text of a, not the
    // document's own "lead".
    return vrn::assets::wideText(document.children().empty() ? document.text() : document.children()[0]->text());
}

// Writes the code units in hexadecimal, so a failure message also shows nulls, no-break spaces and
// lone surrogates; "A?" becomes "0041 003F ".
std::string hex(const std::wstring& text)
{
    std::string out;
    for (wchar_t unit : text)
        out += fmt::format("{:04X} ", static_cast<uint32_t>(unit));
    return out;
}

// Checks the message together with the byte where the parser stood, counted from 0 over the raw
// input. A mismatched end tag is reported after its name has been read: in <a></b> the tag opens
// at byte 3, its name is at 5, and the message gives 6. An unterminated construct is reported
// where it began, as byte 2 for the comment in "x <!-- open".
TEST(XmlParserTest, FaultsNameTheMessageAndBytePosition)
{
    struct Case
    {
        std::string xml;
        std::string error;
    };
    // In <a x=1/> byte 5 is the 1 where a quote had to stand, and in <a></a x> byte 7 is the x,
    // since the blank after the end tag's name is passed over first.
    const std::vector<Case> cases = {
        {"<a></b>", "mismatched end tag (byte 6)"},
        {"<a><b></a>", "mismatched end tag (byte 9)"},
        {"</a>", "unexpected end tag (byte 0)"},
        {"<a>", "unexpected end of document (byte 3)"},
        {"<a x=1/>", "expected a quoted attribute value (byte 5)"},
        {"<a x/>", "unexpected input (byte 4)"},
        {"<a></a x>", "unexpected input (byte 7)"},
        {"<a></a", "unexpected input (byte 6)"},
        {"<", "expected a name (byte 1)"},
        {"< a/>", "expected a name (byte 1)"},
        {"<a =\"1\"/>", "expected a name (byte 3)"},
        {"<a", "expected a name (byte 2)"},
        // An unterminated value leaves the position one past the end.
        {"<a x=\"abc", "expected a name (byte 10)"},
        {"<a>\xC3</a>", "unexpected end of document (byte 8)"}, // the lead byte takes the '<' with it
        {"x <!-- open", "unterminated construct, expected --> (byte 2)"},
        {"a<![CDATA[x]]", "unterminated construct, expected ]]> (byte 1)"},
        {"<?xml version='1.0'", "unterminated construct, expected ?> (byte 0)"},
        {"<a/><!DOCTYPE", "unterminated construct, expected > (byte 4)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        const Parsed parsed = parse(c.xml);
        // A failed parse must not hand out the part of the tree built so far.
        EXPECT_EQ(parsed.document, nullptr);
        EXPECT_EQ(parsed.error, c.error);
    }
}

// Besides references, this fixes how text runs are joined and trimmed. The five names in the first
// case decode, while &nbsp; and &Amp; come out unchanged, as does a reference without its
// semicolon. CDATA content keeps markup and references literally, yet is trimmed at its ends like
// other text.
TEST(XmlParserTest, ReferencesDecodeAndMalformedOnesStayAsText)
{
    struct Case
    {
        std::string xml;
        std::wstring text;
    };
    // Numbers are read leniently: a blank, a plus sign or a second 0x before the digits still
    // gives 65, and a reference without usable digits, such as &#x; or &#X41; with its capital X,
    // gives a null unit. Values above 0xFFFF, and -1, become one question mark, while 0xD800 and
    // 0xFFFF pass through. Trimming comes after decoding, so &#32; at an edge is removed, but the
    // no-break space U+00A0 stays.
    const std::vector<Case> cases = {
        {"&amp;&lt;&gt;&quot;&apos;", L"&<>\"'"},
        {"<a>&nbsp;&Amp;&;&#;</a>", L"&nbsp;&Amp;&;&#;"},
        {"<a>&am;&ampx;&apos &quo;&lt</a>", L"&am;&ampx;&apos &quo;&lt"},
        {"&am", L"&am"},
        {"<a>&#65;&#x41;&#x0x41;&# 65;&#+65;</a>", L"AAAAA"},
        {"<a>&#X41;</a>", std::wstring(1, L'\0')},
        {"<a>&#x;</a>", std::wstring(1, L'\0')},
        {"<a>&#xD800;&#xFFFF;</a>", L"\xD800\xFFFF"},
        {"<a>&#x10000;&#65536;&#99999999999;&#-1;</a>", L"????"},
        // The name between '&' and ';' may hold 12 bytes; with 13 the '&' is text on its own.
        {"<a>&#00000000065;</a>", L"A"},
        {"<a>&#000000000065;</a>", L"&#000000000065;"},
        {"<a>&abcdefghijklm&amp;</a>", L"&abcdefghijklm&"},
        {"<a>&abcdefghijkl;</a>", L"&abcdefghijkl;"},
        {"<a>AT&T</a>", L"AT&T"},
        {"<a>tail &#65</a>", L"tail &#65"},
        {"<a>&caf\xC3\xA9;</a>", L"&caf\u00E9;"},
        // Runs are trimmed at each tag and joined without separator; a comment does not end a run.
        {"<a> x <b/> y </a>", L"xy"},
        {"<a> x <!-- c --> y </a>", L"x  y"},
        {"<a>1 <!-- c --> 2</a>", L"1  2"},
        {"<a>p<!-->q</a>", L"pq"},
        {"<a>p<?pi ?>q</a>", L"pq"},
        {"<a>p<!-- a > b -> c ->-- --x> -->q</a>", L"pq"},
        {"<a>p<?pi a='>' b='?' ?>q</a>", L"pq"},
        {"<a>p<!DOCTYPE x>q</a>", L"pq"},
        {"<a> <![CDATA[ <b>&amp; ]]> </a>", L"<b>&amp;"},
        {"<a><![CDATA[   ]]>\t&#32;\n</a>", L""},
        {"<a>\n\t  \r\n</a>", L""},
        {"<a>&#32;x&#32;</a>", L"x"},
        {"<a>a\xC2\xA0</a>", L"a\u00A0"},
        {"<a>x</a>", L"x"},
        {"  lead <a/>", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        const std::wstring text = textOf(c.xml);
        EXPECT_EQ(text, c.text) << hex(text);
    }
}

// Bytes decode as UTF-8 unless an XML declaration names a single-byte encoding. The declaration
// counts in lower case: <?XML with an encoding, like <?php, leaves UTF-8 in place.
TEST(XmlParserTest, TextDecodesAsUtf8OrAsTheDeclaredSingleByteEncoding)
{
    struct Case
    {
        std::string xml;
        std::wstring text;
    };
    // Odd sequences give a unit rather than an error: a character above U+FFFF becomes one
    // question mark, and both a lone 0x80 and the overlong F0 80 80 80 become null. The encoding
    // can change midway: after the Windows-1252 declaration C3 A9 gives two units, and after the
    // second declaration, which names no encoding, the same bytes give one.
    const std::vector<Case> cases = {
        {"<a>\xC3\xA9</a>", L"\u00E9"},
        {"<a>\xF0\x9F\x98\x80</a>", L"?"},
        {"<a>\x80</a>", std::wstring(1, L'\0')},
        {"<a>\xE9\x80\x80</a>", L"\u9000"},
        {"<a>\xC3\xA9 \xF0\x80\x80\x80!</a>", std::wstring(L"\u00E9 ") + L'\0' + L"!"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>", L"\u00E9"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xC3\xA9</a>", L"\u00E9"},
        {"<?xml version=\"1.0\"?><a>\xC3\xA9</a>", L"\u00E9"},
        {"<?XML encoding=\"latin1\"?><a>\xC3\xA9</a>", L"\u00E9"},
        {"<?php encoding?><a>\xC3\xA9</a>", L"\u00E9"},
        {"<?xml encoding='Windows-1252'?><a>\xC3\xA9<?xml version='1.0'?>\xC3\xA9</a>",
         L"\u00C3\u00A9\u00E9"},
        {"\xEF\xBB\xBF<a>\xC3\xA9</a>", L"\u00E9"},
        {"<?xml encoding='ISO-8859-1'?><a v='\xE9'>x</a>", L"x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        const std::wstring text = textOf(c.xml);
        EXPECT_EQ(text, c.text) << hex(text);
    }
    // A sequence cut short by the end of the data keeps what it gathered.
    const Parsed cut = parse("x\xE4\xB8");
    ASSERT_NE(cut.document, nullptr);
    // E4 contributes its low bits, 4, and B8 contributes 0x38, so the two bytes gather 4 * 64 +
    // 0x38 = 0x138.
    EXPECT_EQ(cut.document->text(), u"x\u0138");

    // The declared encoding applies to attribute values too, but not to numeric references: the
    // byte 0xE9 and &#233; both give U+00E9, while C3 A9 stays two units.
    const Parsed latin = parse("<?xml encoding='ISO-8859-1'?><a v='\xE9&#233;\xC3\xA9'/>");
    ASSERT_NE(latin.document, nullptr);
    EXPECT_EQ(*latin.document->children()[0]->attribute("v"), u"\u00E9\u00E9\u00C3\u00A9");
}

// Input without elements is not an error: empty data, a lone byte order mark, blanks, a comment or
// a DOCTYPE each yield a document node with nothing in it.
TEST(XmlParserTest, DocumentsWithoutElementsGiveAnEmptyDocumentNode)
{
    for (const std::string xml : {"", "\xEF\xBB\xBF", "  \n", "<!-- only -->", "<!DOCTYPE x>"}) {
        SCOPED_TRACE(xml);
        const Parsed parsed = parse(xml);
        ASSERT_NE(parsed.document, nullptr);
        EXPECT_EQ(parsed.document->kind, XmlNode::documentKind);
        EXPECT_TRUE(parsed.document->children().empty());
        EXPECT_TRUE(parsed.document->text().empty());
        EXPECT_EQ(parsed.document->parent, nullptr);
    }
}

// Walks one tree to check the links between its nodes. index is the position in the parent's child
// list, also below the document. A node's text leaves out that of its child elements: the document
// collects before, between and after, but not t or second.
TEST(XmlParserTest, ElementsKnowTheirParentIndexAttributesAndTrimmedText)
{
    // The tag of b combines both quote styles, a missing blank between x="1" and y='2', and a
    // repeated x. The repeat is kept in the attribute list, which therefore has three entries.
    const Parsed parsed = parse("before<!DOCTYPE r><r id='1'><a/><b x=\"1\"y='2' x='3'> t <c/></b>"
                                "<a>second</a></r>between<s/>after");
    ASSERT_NE(parsed.document, nullptr) << parsed.error;
    const XmlNode& document = *parsed.document;
    EXPECT_EQ(document.text(), u"beforebetweenafter");
    ASSERT_EQ(document.children().size(), 2u);
    const XmlNode& r = *document.children()[0];
    EXPECT_EQ(document.children()[1]->name(), "s");
    EXPECT_EQ(document.children()[1]->index, 1u);
    EXPECT_EQ(r.kind, XmlNode::elementKind);
    EXPECT_EQ(r.parent, &document);
    ASSERT_EQ(r.children().size(), 3u);
    for (size_t i = 0; i < r.children().size(); ++i) {
        EXPECT_EQ(r.children()[i]->index, i);
        EXPECT_EQ(r.children()[i]->parent, &r);
    }
    const XmlNode& b = *r.children()[1];
    EXPECT_EQ(b.text(), u"t");
    ASSERT_EQ(b.attributes().size(), 3u);
    EXPECT_EQ(b.attributes()[1].name, "y");
    EXPECT_EQ(b.attributes()[1].value, u"2");
    EXPECT_EQ(*b.attribute("x"), u"1"); // the first of two
    EXPECT_EQ(b.attribute("z"), nullptr);
    EXPECT_EQ(b.children()[0]->parent, &b);

    // r has two children named a; comparing pointers shows that the first is returned, not just
    // one with that name.
    EXPECT_EQ(r.child("a"), r.children()[0]);
    EXPECT_EQ(r.child("b"), &b);
    EXPECT_EQ(r.child("c"), nullptr); // children only, not deeper
    EXPECT_EQ(document.child("r"), &r);

    // Runs gathered around children at two depths at once each stay with their own element.
    const Parsed mixed = parse("<a> x <b> y <c/> z </b> w </a>");
    ASSERT_NE(mixed.document, nullptr) << mixed.error;
    EXPECT_EQ(mixed.document->children()[0]->text(), u"xw");
    EXPECT_EQ(mixed.document->children()[0]->children()[0]->text(), u"yz");
}

// Unlike element text, attribute values are not trimmed, and they keep their line break. A raw <
// and the other quote character are ordinary content; &lt; decodes and the unknown &q; stays as
// text.
TEST(XmlParserTest, AttributeValuesDecodeReferencesAndKeepTheOtherQuote)
{
    const Parsed parsed = parse("<a one=\" x &lt;&q; \" two='a<b\nc' three=\"it's\" four='say \"hi\"'"
                                " five=\"\" six:name-x.y_z='&#65;&#x10000;'/>");
    ASSERT_NE(parsed.document, nullptr) << parsed.error;
    const XmlNode& a = *parsed.document->children()[0];
    EXPECT_EQ(*a.attribute("one"), u" x <&q; ");
    EXPECT_EQ(*a.attribute("two"), u"a<b\nc");
    EXPECT_EQ(*a.attribute("three"), u"it's");
    EXPECT_EQ(*a.attribute("four"), u"say \"hi\"");
    // An empty value still yields a pointer to an empty text; a null pointer means that the
    // attribute is absent.
    EXPECT_EQ(*a.attribute("five"), u"");
    EXPECT_EQ(*a.attribute("six:name-x.y_z"), u"A?");
    EXPECT_TRUE(a.text().empty());
    EXPECT_TRUE(a.children().empty());
}

// Two extremes of one tag: a single attribute with a value of 100000 equals signs, and 300 short
// attributes. The count and the last entry would reveal a list cut off or a value taken for
// several attributes.
TEST(XmlParserTest, LongValuesAndLongTagsAreKeptWhole)
{
    // '=' signs inside a value are not attributes, and a tag may hold many attributes.
    const size_t signs = 100000;
    const Parsed inValue = parse("<a v=\"" + std::string(signs, '=') + "\"/>");
    ASSERT_NE(inValue.document, nullptr) << inValue.error;
    const XmlNode& a = *inValue.document->children()[0];
    ASSERT_EQ(a.attributes().size(), 1u);
    EXPECT_EQ(*a.attribute("v"), std::u16string(signs, u'='));

    const size_t count = 300;
    std::string many = "<b";
    for (size_t i = 0; i < count; ++i)
        many += fmt::format(" a{}='{}'", i, i);
    const Parsed manyParsed = parse(many + "/>");
    ASSERT_NE(manyParsed.document, nullptr) << manyParsed.error;
    const XmlNode& b = *manyParsed.document->children()[0];
    ASSERT_EQ(b.attributes().size(), count);
    EXPECT_EQ(b.attributes().back().name, fmt::format("a{}", count - 1));
    EXPECT_EQ(vrn::assets::narrowText(b.attributes().back().value), fmt::format("{}", count - 1));
}

// Generates 3000 children of r whose sizes follow from i, builds the expectation beside the XML,
// then compares the whole tree. For i = 10 the text is 10 * 131 % 300 = 110 letters k, there are 1
// + 10 % 4 = 3 attributes, v, k1 and k2, and 10 % 7 == 3 splits the text around a child c.
TEST(XmlParserTest, TextsValuesAndListsOfEverySizeKeepTheirContent)
{
    // From nothing to far past a block of the document's memory, ASCII and not, in one run and in two
    // around a child, with lists of several lengths: every kind of piece meets every block boundary.
    struct Expected
    {
        std::u16string text;
        std::u16string value;
        size_t attributes;
        bool split;
    };
    std::vector<Expected> expected;
    std::string xml = "<r>";
    for (size_t i = 0; i < 3000; ++i) {
        // Every 97th element, from 0 on, gets at least 70000 units; the others stay below 300 and
        // include empty texts, as at i = 300.
        const size_t length = i % 97 == 0 ? 70000 + i : (i * 131) % 300;
        Expected e{
            std::u16string(length, static_cast<char16_t>(u'a' + i % 26)),
            std::u16string((i * 17) % 200 + (i % 89 == 0 ? 50000 : 0), static_cast<char16_t>(u'A' + i % 26)),
            1 + i % 4, i % 7 == 3 && length > 1};
        // Copied while both strings are still plain ASCII letters, so narrowing unit by unit is
        // exact. The edits below then change the decoded and the written form in step.
        std::string text(e.text.begin(), e.text.end());
        std::string value(e.value.begin(), e.value.end());
        // The one unit U+00E9 takes two bytes in the XML, so the unit count and the byte count of
        // this text differ.
        if (i % 5 == 1 && length > 0) {
            e.text[0] = u'\u00E9';
            text.replace(0, 1, "\xC3\xA9");
        }
        // The last letter becomes an ampersand, written as &amp;, so the decoded value is four
        // units shorter than its source.
        if (i % 3 == 2 && !value.empty()) {
            e.value.back() = u'&';
            value.back() = '&';
            value += "amp;";
        }
        // Inserting before the last byte cannot cut the two-byte U+00E9 apart: a split needs
        // length > 1, so the last byte is a plain letter. Both runs are non-empty and join to the
        // unchanged expected text.
        if (e.split)
            text.insert(text.size() - 1, "<c/>");
        xml += fmt::format("<e{} v='{}'", i, value);
        for (size_t k = 1; k < e.attributes; ++k)
            xml += fmt::format(" k{}='{}'", k, k);
        xml += fmt::format(">{}</e{}>", text, i);
        expected.push_back(std::move(e));
    }
    const Parsed parsed = parse(xml + "</r>");
    ASSERT_NE(parsed.document, nullptr) << parsed.error;
    const XmlNode& r = *parsed.document->children()[0];
    EXPECT_TRUE(r.text().empty());
    ASSERT_EQ(r.children().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const XmlNode& e = *r.children()[i];
        EXPECT_EQ(e.name(), fmt::format("e{}", i));
        EXPECT_EQ(e.index, i);
        EXPECT_EQ(e.parent, &r);
        // Compared with == inside EXPECT_TRUE, so a mismatch does not print texts of 70000 units.
        EXPECT_TRUE(e.text() == expected[i].text);
        ASSERT_EQ(e.attributes().size(), expected[i].attributes);
        EXPECT_TRUE(*e.attribute("v") == expected[i].value);
        const size_t attributes = expected[i].attributes;
        EXPECT_EQ(e.attributes().back().name, attributes == 1 ? "v" : fmt::format("k{}", attributes - 1));
        ASSERT_EQ(e.children().size(), expected[i].split ? 1u : 0u);
        if (expected[i].split) {
            EXPECT_EQ(e.children()[0]->name(), "c");
        }
    }
}

// Puts the same run in three places, because what follows it differs: an end tag after the text of
// e, a quote after its attribute value, and a start tag after the text of f.
TEST(XmlParserTest, RunsOfEveryShortLengthKeepEachUnitInItsPlace)
{
    // Short runs are widened in pieces of sixteen and eight units with an overlapping last piece: distinct
    // bytes at every position of every length show a unit lost, moved or written past the end. The
    // declared single-byte encoding takes the bytes from 0x80 up through the same path.
    for (const bool singleByte : {false, true}) {
        for (size_t length = 1; length <= 40; ++length) {
            std::string run;
            std::u16string expected;
            for (size_t i = 0; i < length; ++i) {
                // At length 40 the ASCII run goes from A to h and the other from 0xA0 to 0xC7.
                // Neither range contains <, &, a quote or white space, so the run is neither
                // interpreted nor trimmed, and each byte equals its expected unit.
                const auto byte = static_cast<uint8_t>(singleByte ? 0xA0 + i : 'A' + i);
                run.push_back(static_cast<char>(byte));
                expected.push_back(byte);
            }
            const std::string xml =
                fmt::format("{}<r><e v=\"{}\">{}</e><f>{}<g/></f></r>",
                            singleByte ? "<?xml encoding=\"ISO-8859-1\"?>" : "", run, run, run);
            const Parsed parsed = parse(xml);
            ASSERT_TRUE(parsed.document) << parsed.error;
            const XmlNode& root = *parsed.document->children()[0];
            EXPECT_EQ(root.children()[0]->text(), expected) << length;
            EXPECT_EQ(*root.children()[0]->attribute("v"), expected) << length;
            EXPECT_EQ(root.children()[1]->text(), expected) << length;
        }
    }
}

TEST(XmlParserTest, LongRunsOfWhiteSpaceEndAtTheFirstOtherByte)
{
    // Indentation is skipped sixteen bytes at a time: every white space byte must be passed over and every
    // byte beside the white space range kept, wherever it falls in the run.
    const std::string space = " \t\n\v\f\r";
    // These bytes are easily confused with white space: 0x08 and 0x0E enclose the range from tab
    // to carriage return, 0x1F and 0x21 enclose the space, and 0x89 and 0xA0 are tab and space
    // with the high bit set.
    for (const uint8_t kept : {0x08, 0x0E, 0x1F, 0x21, 0x89, 0xA0}) {
        for (size_t length = 0; length <= 40; length += 3) {
            std::string run;
            for (size_t i = 0; i < length; ++i)
                run.push_back(space[i % space.size()]);
            // The declared encoding lets 0x89 and 0xA0 stand as single bytes; in UTF-8 they would
            // be stray continuation bytes. The run after <c/> is all white space and adds nothing,
            // so only the kept unit is left in the text.
            const std::string xml = "<?xml encoding=\"ISO-8859-1\"?><r>" + run + static_cast<char>(kept) +
                                    run + "<c/>" + run + "</r>";
            const Parsed parsed = parse(xml);
            ASSERT_TRUE(parsed.document) << parsed.error;
            EXPECT_EQ(parsed.document->children()[0]->text(), std::u16string(1, kept))
                << int{kept} << " " << length;
        }
    }
}

TEST(XmlParserTest, EndTagsMatchOnlyTheWholeNameOfEveryLength)
{
    // Names are copied and end tags compared in words of eight and four bytes and then byte by byte: every
    // length keeps its name whole, and a difference at any position, or a name one byte longer or shorter,
    // must fail.
    for (size_t length = 1; length <= 20; ++length) {
        std::string name;
        for (size_t i = 0; i < length; ++i)
            name.push_back(static_cast<char>('a' + i));
        // One name serves as element, attribute and end tag, and the blank before the last > must
        // not count as part of the end tag's name.
        const Parsed parsed = parse(fmt::format("<{0} {0}='v'>x</{0} >", name));
        ASSERT_TRUE(parsed.document) << name;
        const XmlNode& element = *parsed.document->children()[0];
        EXPECT_EQ(element.name(), name);
        ASSERT_EQ(element.attributes().size(), 1u);
        EXPECT_EQ(element.attributes()[0].name, name);
        for (size_t i = 0; i < length; ++i) {
            std::string other = name;
            other[i] = 'Z';
            EXPECT_FALSE(parse(fmt::format("<{}>x</{}>", name, other)).document) << other;
        }
        EXPECT_FALSE(parse(fmt::format("<{0}>x</{0}q>", name)).document) << name;
        // At length 1 the shortened name is empty, so this also covers </> as an end tag.
        EXPECT_FALSE(parse(fmt::format("<{}>x</{}>", name, name.substr(0, length - 1))).document) << name;
    }
}

TEST(XmlParserTest, NamesThatShareTheirStartStayApart)
{
    // A document keeps one copy of each name it repeats: names of every length that share a start, or
    // differ in a single byte before or after the eighth, or only in length, must each keep their own.
    std::vector<std::string> names;
    const std::string base = "abcdefghijklmnopqrst";
    for (size_t length = 1; length <= base.size(); ++length) {
        names.push_back(base.substr(0, length));
        for (size_t i = 0; i < length; ++i) {
            // Copies the latest name, not the plain prefix, so the changes add up: length 3 gives
            // abc, Zbc, ZZc and ZZZ, each one byte away from the name before it.
            std::string other = names.back();
            other[i] = 'Z';
            names.push_back(other);
        }
    }
    std::string xml = "<r>";
    // The second pass repeats all 230 names after the first has introduced them, so both a new
    // name and a known one are checked, and child i must carry names[i % 230].
    for (int pass = 0; pass < 2; ++pass)
        for (const std::string& name : names)
            xml += fmt::format("<{0} {0}='v'/>", name);
    const Parsed parsed = parse(xml + "</r>");
    ASSERT_TRUE(parsed.document);
    const auto children = parsed.document->children()[0]->children();
    ASSERT_EQ(children.size(), 2 * names.size());
    for (size_t i = 0; i < children.size(); ++i) {
        const std::string& name = names[i % names.size()];
        EXPECT_EQ(children[i]->name(), name);
        ASSERT_EQ(children[i]->attributes().size(), 1u);
        EXPECT_EQ(children[i]->attributes()[0].name, name);
    }

    // Names close to the end of the data, where fewer than eight bytes follow them.
    for (const std::string name : {"a", "abc", "abcdefg", "abcdefgh"}) {
        // With <a/> the data ends two bytes after the name, so reading eight bytes from its start
        // would run past the end.
        const Parsed tail = parse(fmt::format("<{}/>", name));
        ASSERT_TRUE(tail.document) << name;
        EXPECT_EQ(tail.document->children()[0]->name(), name);
    }
}

// Checks both sides of the limit: maxDepth nested elements parse and one more fails. The document
// node does not use up a level, since the e elements counted below it number exactly maxDepth.
TEST(XmlParserTest, NestingDepthIsLimited)
{
    auto nested = [](size_t depth) {
        std::string xml;
        for (size_t i = 0; i < depth; ++i)
            xml += "<e>";
        for (size_t i = 0; i < depth; ++i)
            xml += "</e>";
        return xml;
    };
    const Parsed deepest = parse(nested(vrn::assets::XmlParser::maxDepth));
    ASSERT_NE(deepest.document, nullptr) << deepest.error;
    uint32_t count = 0;
    deepest.document->countDescendants("e", count);
    EXPECT_EQ(count, vrn::assets::XmlParser::maxDepth);

    // The element one level deeper fails just after its '<', empty or not.
    const size_t at = 3 * vrn::assets::XmlParser::maxDepth + 1;
    EXPECT_EQ(parse(nested(vrn::assets::XmlParser::maxDepth + 1)).error,
              fmt::format("nesting too deep (byte {})", at));
    // Inserts <x/> right after the last opening tag, inside the deepest element, so an element
    // without content counts as a level too.
    EXPECT_EQ(
        parse(nested(vrn::assets::XmlParser::maxDepth).insert(3 * vrn::assets::XmlParser::maxDepth, "<x/>"))
            .error,
        fmt::format("nesting too deep (byte {})", at));
    // A million levels fail at the same byte, which shows that parsing stops at the first element
    // too deep, however much follows.
    EXPECT_EQ(parse(nested(1000000)).error, fmt::format("nesting too deep (byte {})", at));
}

// countDescendants adds to the number it is given instead of setting it: 10 plus four x elements,
// one of them inside another x and one below y, makes 14.
TEST(XmlNodeTest, CountDescendantsSearchesEveryDepth)
{
    const Parsed parsed = parse("<r><x><x/></x><y><x><z/></x></y><x/></r>");
    ASSERT_NE(parsed.document, nullptr);
    uint32_t count = 10;
    parsed.document->countDescendants("x", count);
    EXPECT_EQ(count, 14u);
    count = 0;
    parsed.document->children()[0]->children()[1]->countDescendants("z", count);
    EXPECT_EQ(count, 1u);
}

TEST(XmlNodeTest, NodesMadeOutsideTheParserAnswerTheSameCallsAndDestroyCleanly)
{
    // A node made outside the parser answers the same calls over lists its maker holds.
    XmlNode element;
    element.kind = XmlNode::elementKind;
    element.setName("e");
    const XmlNode::Attribute attributes[] = {{"k", u"v"}};
    element.setAttributes(attributes);
    XmlNode* const children[] = {&element};
    auto root = std::make_unique<XmlNode>();
    root->setChildren(children);
    EXPECT_EQ(root->child("e"), &element);
    EXPECT_EQ(*root->child("e")->attribute("k"), u"v");
    // element lives on the stack and is still in scope, so a root that deleted its children here
    // would free memory it does not own.
    root.reset();

    Parsed parsed = parse("<r a='1'>t<x><y/></x></r>");
    XmlNode& r = *parsed.document->children()[0];
    // Destroys one node ahead of its document. It must then read as empty, and the later reset of
    // the document must cope with a child already destroyed.
    r.destroy();
    EXPECT_TRUE(r.children().empty());
    EXPECT_TRUE(r.attributes().empty());
    EXPECT_TRUE(r.text().empty());
    EXPECT_TRUE(r.name().empty());
    parsed.document.reset();
}

// Units up to 0xFF become the byte of the same value, and larger ones such as U+0100 a question
// mark. Nulls are content: two null units give two null bytes. wideText keeps a lone surrogate as
// it is.
TEST(XmlNodeTest, NarrowTextKeepsOneBytePerUnit)
{
    EXPECT_EQ(vrn::assets::narrowText(u"Az\u00E9\u00FF\u0100\u20AC"), "Az\xE9\xFF??");
    EXPECT_EQ(vrn::assets::narrowText(std::u16string(2, u'\0')), std::string(2, '\0'));
    EXPECT_EQ(vrn::assets::narrowText(u""), "");
    EXPECT_EQ(vrn::assets::wideText(u"\u00E9\xD800\xFFFF"), L"\u00E9\xD800\xFFFF");
}

// An entry needs both attributes: B has no type and the orphan has no name, so neither appears,
// and Other is passed over for its element name. Names and types are narrowed, so U+00E9 becomes
// the byte 0xE9 and U+20AC a question mark.
TEST(XmlSchemaTest, ElementTypesMapNamesToDataTypes)
{
    const Parsed parsed = parse(R"(<Schema xmlns="urn:schemas" xmlns:dt="urn:datatypes">
        <ElementType name="A" dt:type="int"/>
        <ElementType name="A" dt:type="string"/>
        <ElementType name="B"/>
        <ElementType dt:type="orphan"/>
        <Other name="D" dt:type="float"/>
        <Group>
            <ElementType name="C" dt:type="float"><ElementType name="E" dt:type="i4"/></ElementType>
        </Group>
        <ElementType name="C" dt:type="boolean"/>
        <ElementType name="E" dt:type="r4"/>
        <ElementType name="caf&#233;" dt:type="&#x20AC;uro"/>
    </Schema>)");
    ASSERT_NE(parsed.document, nullptr) << parsed.error;
    const vrn::assets::XmlSchema schema = vrn::assets::buildXmlSchema(*parsed.document);
    // C is the float inside Group, not the later boolean, and E is the i4 inside that C, not the
    // later r4.
    const std::unordered_map<std::string, std::string> expected = {
        // Same-named siblings: the first written wins. An element nested under an earlier sibling is
        // visited after the later siblings and wins over them too.
        {"A", "int"},
        {"C", "float"},
        {"E", "i4"},
        {"caf\xE9", "?uro"},
    };
    EXPECT_EQ(schema.types, expected);
}

} // namespace
