#include "assets/xml.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using vrn::XmlNode;

struct Parsed
{
    std::unique_ptr<XmlNode> document;
    std::string error;
};

Parsed parse(std::string_view text)
{
    Parsed result;
    result.error = "untouched";
    const bool ok = vrn::parseXml({reinterpret_cast<const uint8_t*>(text.data()), text.size()},
                                  result.document, result.error);
    EXPECT_EQ(ok, result.document != nullptr);
    return result;
}

// The text of the first element, or of the document when there is none.
std::wstring textOf(std::string_view xml)
{
    Parsed parsed = parse(xml);
    if (!parsed.document) {
        ADD_FAILURE() << xml << ": " << parsed.error;
        return L"<failed>";
    }
    EXPECT_EQ(parsed.error, "untouched");
    const XmlNode& document = *parsed.document;
    return document.children.empty() ? document.text : document.children[0]->text;
}

std::string hex(const std::wstring& text)
{
    std::string out;
    for (wchar_t unit : text)
        out += fmt::format("{:04X} ", static_cast<uint32_t>(unit));
    return out;
}

TEST(XmlParserTest, FaultsNameTheMessageAndBytePosition)
{
    struct Case
    {
        std::string xml;
        std::string error;
    };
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
        EXPECT_EQ(parsed.document, nullptr);
        EXPECT_EQ(parsed.error, c.error);
    }
}

TEST(XmlParserTest, TextRunsAndReferences)
{
    struct Case
    {
        std::string xml;
        std::wstring text;
    };
    const std::vector<Case> cases = {
        {"&amp;&lt;&gt;&quot;&apos;", L"&<>\"'"},
        {"<a>&nbsp;&Amp;&;&#;</a>", L"&nbsp;&Amp;&;&#;"},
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

TEST(XmlParserTest, CharacterDecodingAndEncodings)
{
    struct Case
    {
        std::string xml;
        std::wstring text;
    };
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
    EXPECT_EQ(cut.document->text, L"x\u0138");

    const Parsed latin = parse("<?xml encoding='ISO-8859-1'?><a v='\xE9&#233;\xC3\xA9'/>");
    ASSERT_NE(latin.document, nullptr);
    EXPECT_EQ(*latin.document->children[0]->attribute("v"), L"\u00E9\u00E9\u00C3\u00A9");
}

TEST(XmlParserTest, EmptyDocuments)
{
    for (const std::string xml : {"", "\xEF\xBB\xBF", "  \n", "<!-- only -->", "<!DOCTYPE x>"}) {
        SCOPED_TRACE(xml);
        const Parsed parsed = parse(xml);
        ASSERT_NE(parsed.document, nullptr);
        EXPECT_EQ(parsed.document->kind, XmlNode::documentKind);
        EXPECT_TRUE(parsed.document->children.empty());
        EXPECT_TRUE(parsed.document->text.empty());
        EXPECT_EQ(parsed.document->parent, nullptr);
    }
}

TEST(XmlParserTest, TreeShape)
{
    const Parsed parsed = parse("before<!DOCTYPE r><r id='1'><a/><b x=\"1\"y='2' x='3'> t <c/></b>"
                                "<a>second</a></r>between<s/>after");
    ASSERT_NE(parsed.document, nullptr) << parsed.error;
    const XmlNode& document = *parsed.document;
    EXPECT_EQ(document.text, L"beforebetweenafter");
    ASSERT_EQ(document.children.size(), 2u);
    const XmlNode& r = *document.children[0];
    EXPECT_EQ(document.children[1]->name, "s");
    EXPECT_EQ(document.children[1]->index, 1u);
    EXPECT_EQ(r.kind, XmlNode::elementKind);
    EXPECT_EQ(r.parent, &document);
    ASSERT_EQ(r.children.size(), 3u);
    for (size_t i = 0; i < r.children.size(); ++i) {
        EXPECT_EQ(r.children[i]->index, i);
        EXPECT_EQ(r.children[i]->parent, &r);
    }
    const XmlNode& b = *r.children[1];
    EXPECT_EQ(b.text, L"t");
    ASSERT_EQ(b.attributes.size(), 3u);
    EXPECT_EQ(b.attributes[1].name, "y");
    EXPECT_EQ(b.attributes[1].value, L"2");
    EXPECT_EQ(*b.attribute("x"), L"1"); // the first of two
    EXPECT_EQ(b.attribute("z"), nullptr);
    EXPECT_EQ(b.children[0]->parent, &b);

    EXPECT_EQ(r.child("a"), r.children[0].get());
    EXPECT_EQ(r.child("b"), &b);
    EXPECT_EQ(r.child("c"), nullptr); // children only, not deeper
    EXPECT_EQ(document.child("r"), &r);
}

TEST(XmlParserTest, AttributeValues)
{
    const Parsed parsed = parse("<a one=\" x &lt;&q; \" two='a<b\nc' three=\"it's\" four='say \"hi\"'"
                                " five=\"\" six:name-x.y_z='&#65;&#x10000;'/>");
    ASSERT_NE(parsed.document, nullptr) << parsed.error;
    const XmlNode& a = *parsed.document->children[0];
    EXPECT_EQ(*a.attribute("one"), L" x <&q; ");
    EXPECT_EQ(*a.attribute("two"), L"a<b\nc");
    EXPECT_EQ(*a.attribute("three"), L"it's");
    EXPECT_EQ(*a.attribute("four"), L"say \"hi\"");
    EXPECT_EQ(*a.attribute("five"), L"");
    EXPECT_EQ(*a.attribute("six:name-x.y_z"), L"A?");
    EXPECT_TRUE(a.text.empty());
    EXPECT_TRUE(a.children.empty());
}

TEST(XmlParserTest, AttributeListsAreSizedByWhatTheyHold)
{
    // '=' signs inside values are not attributes: a value made of them must not make the element reserve
    // a record for each, and a tag with more attributes than the guess still keeps them all.
    const size_t signs = 100000;
    const Parsed inValue = parse("<a v=\"" + std::string(signs, '=') + "\"/>");
    ASSERT_NE(inValue.document, nullptr) << inValue.error;
    const XmlNode& a = *inValue.document->children[0];
    ASSERT_EQ(a.attributes.size(), 1u);
    EXPECT_EQ(a.attribute("v")->size(), signs);
    EXPECT_LE(a.attributes.capacity(), vrn::XmlParser::maxReservedAttributes);

    std::string many = "<b";
    for (size_t i = 0; i < 3 * vrn::XmlParser::maxReservedAttributes; ++i)
        many += fmt::format(" a{}='{}'", i, i);
    const Parsed manyParsed = parse(many + "/>");
    ASSERT_NE(manyParsed.document, nullptr) << manyParsed.error;
    const XmlNode& b = *manyParsed.document->children[0];
    ASSERT_EQ(b.attributes.size(), 3 * vrn::XmlParser::maxReservedAttributes);
    EXPECT_EQ(b.attributes.back().name, fmt::format("a{}", 3 * vrn::XmlParser::maxReservedAttributes - 1));
}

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
    const Parsed deepest = parse(nested(vrn::XmlParser::maxDepth));
    ASSERT_NE(deepest.document, nullptr) << deepest.error;
    uint32_t count = 0;
    deepest.document->countDescendants("e", count);
    EXPECT_EQ(count, vrn::XmlParser::maxDepth);

    // The element one level deeper fails just after its '<', empty or not.
    const size_t at = 3 * vrn::XmlParser::maxDepth + 1;
    EXPECT_EQ(parse(nested(vrn::XmlParser::maxDepth + 1)).error,
              fmt::format("nesting too deep (byte {})", at));
    EXPECT_EQ(parse(nested(vrn::XmlParser::maxDepth).insert(3 * vrn::XmlParser::maxDepth, "<x/>")).error,
              fmt::format("nesting too deep (byte {})", at));
    EXPECT_EQ(parse(nested(1000000)).error, fmt::format("nesting too deep (byte {})", at));
}

TEST(XmlNodeTest, CountDescendantsSearchesEveryDepth)
{
    const Parsed parsed = parse("<r><x><x/></x><y><x><z/></x></y><x/></r>");
    ASSERT_NE(parsed.document, nullptr);
    uint32_t count = 10;
    parsed.document->countDescendants("x", count);
    EXPECT_EQ(count, 14u);
    count = 0;
    parsed.document->children[0]->children[1]->countDescendants("z", count);
    EXPECT_EQ(count, 1u);
}

TEST(XmlNodeTest, HandBuiltNodesAndDestroy)
{
    auto root = std::make_unique<XmlNode>();
    auto element = std::make_unique<XmlNode>();
    element->kind = XmlNode::elementKind;
    element->name = "e";
    element->parent = root.get();
    root->children.push_back(std::move(element));
    EXPECT_NE(root->child("e"), nullptr);

    std::wstring pending = L"  \t a b \n";
    root->appendText(pending);
    EXPECT_EQ(root->text, L"a b");
    EXPECT_TRUE(pending.empty());
    pending = L" \r\n ";
    root->appendText(pending);
    EXPECT_EQ(root->text, L"a b");
    EXPECT_TRUE(pending.empty());

    Parsed parsed = parse("<r a='1'>t<x><y/></x></r>");
    XmlNode& r = *parsed.document->children[0];
    r.destroy();
    EXPECT_TRUE(r.children.empty());
    EXPECT_TRUE(r.attributes.empty());
    EXPECT_TRUE(r.text.empty());
    EXPECT_TRUE(r.name.empty());
    parsed.document.reset();
}

TEST(XmlNodeTest, NarrowTextKeepsOneBytePerUnit)
{
    EXPECT_EQ(vrn::narrowText(L"Az\u00E9\u00FF\u0100\u20AC"), "Az\xE9\xFF??");
    EXPECT_EQ(vrn::narrowText(std::wstring(2, L'\0')), std::string(2, '\0'));
    EXPECT_EQ(vrn::narrowText(L""), "");
}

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
    const vrn::XmlSchema schema = vrn::buildXmlSchema(*parsed.document);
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
