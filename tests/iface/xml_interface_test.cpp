// The game core's XML interface, driven only through the SDK's interface pointer as the core drives it.
#include "iface/unimplemented.hpp"
#include "iface/xml_interface.hpp"
#include "temp_folder.hpp"
#include "tools/zpk_writer/zpk_writer.hpp"

#include <cmath>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace vrn::host {
namespace {

namespace fs = std::filesystem;

// A game folder with one asset layer, the interface over it, and one handle.
class XmlTest : public testing::Test
{
protected:
    // Writes under the layer's folder and returns the full path, which the tests need for expected
    // messages and for removing the file again.
    fs::path write(const std::string& key, std::string_view text) const
    {
        return folder.write("game/Assets/" + key, text);
    }

    // The resolver is built on first use, after the test has written its files.
    GkDLLXmlIFaceBase& iface()
    {
        if (!xml) {
            // The layer folder is made even when a test wrote nothing, so the resolver has a layer
            // to find.
            folder.makeFolder("game/Assets");
            resolver = std::make_unique<assets::AssetResolver>(folder.path() / "game");
            xml = std::make_unique<iface::Xml>(*resolver);
            handle = xml->createHandle();
        }
        return *xml;
    }

    // The handle is a raw pointer that the interface must free, so this runs while the interface
    // is still alive. A test that never called iface() has nothing to free.
    void TearDown() override
    {
        if (xml)
            xml->destroyHandle(&handle);
    }

    // Loads a document written under the given key.
    void loadText(std::string_view text, const std::string& key = "xml/doc.xml")
    {
        write(key, text);
        ASSERT_TRUE(iface().load(handle, key.c_str()));
    }

    std::string name()
    {
        char buffer[64];
        return iface().copyName(handle, buffer, sizeof buffer) ? buffer : "<none>";
    }

    std::string text()
    {
        std::string value = "<none>";
        iface().textAsString(handle, &value);
        return value;
    }

    std::string dataType()
    {
        char buffer[64];
        return iface().copyDataType(handle, buffer, sizeof buffer) ? buffer : "<none>";
    }

    test::TempFolder folder;
    std::unique_ptr<assets::AssetResolver> resolver;
    std::unique_ptr<iface::Xml> xml;
    GkXmlHandle* handle = nullptr;
};

TEST_F(XmlTest, LoadFindsTheKeyHoweverTheCoreSpellsIt)
{
    write("xml/a.xml", "<Root>a</Root>");
    GkDLLXmlIFaceBase& slots = iface();
    // Doubled slashes, backslashes, letter case and the Assets prefix all fold into one key, and
    // the handle stores that folded form.
    for (const char* name : {"Assets//xml/a.xml", "Assets\\\\xml\\a.xml", "xml/A.XML", "Assets/xml/a.xml"}) {
        EXPECT_TRUE(slots.load(handle, name)) << name;
        EXPECT_EQ(text(), "a");
        EXPECT_EQ(static_cast<iface::Xml::Handle*>(handle)->key, "xml/a.xml");
    }
    EXPECT_EQ(xml->loads(), 4u);

    // A miss is reported in the core's own words and leaves the handle as it was.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(slots.load(handle, "XML/None.xml"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[vrncore] xml not found: XML/None.xml\n");
    EXPECT_EQ(text(), "a");
    EXPECT_FALSE(slots.load(handle, nullptr));
    EXPECT_FALSE(slots.load(nullptr, "xml/a.xml"));
    // Misses are not counted: the total is still the four successful loads.
    EXPECT_EQ(xml->loads(), 4u);
}

TEST_F(XmlTest, UnreadableFilesFailTheLoadWithoutThrowing)
{
    write("xml/doc.xml", "<Root>kept</Root>");
    // The parser reports the byte where it gave up, counted from 0. The two start tags fill bytes
    // 0 to 11 and the end tag fills 12 to 18, so byte 18 is its closing bracket.
    const fs::path broken = write("xml/broken.xml", "<Root><Item></Root>");
    const fs::path gone = write("xml/gone.xml", "<Root>gone</Root>");
    // An archive entry that runs past the end of its archive.
    auto bytes = tools::buildZpk({{"Assets\\XML\\Cut.xml", {'<', 'a', '/', '>'}}});
    bytes.resize(bytes.size() - 1);
    const fs::path archive = folder.write("game/Assets/data.zpk", bytes);
    std::vector<std::pair<std::string, fs::path>> emptyDocuments;
    // No bytes at all, white space, and a declaration with a comment: three ways to have no root
    // element.
    for (const std::string_view empty : {"", "  \n", "<?xml version=\"1.0\"?>\n<!-- nothing -->\n"}) {
        const std::string key = "xml/empty" + std::to_string(emptyDocuments.size()) + ".xml";
        emptyDocuments.emplace_back(key, write(key, empty));
    }
    GkDLLXmlIFaceBase& slots = iface();
    // This document has to be in place before the failures begin, so the end of the test can show
    // that none of them replaced it or moved the load count.
    ASSERT_TRUE(slots.load(handle, "xml/doc.xml"));

    testing::internal::CaptureStderr();
    EXPECT_FALSE(slots.load(handle, "xml/broken.xml"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[vrncore] xml parse error in " + broken.string() + ": mismatched end tag (byte 18)\n");

    testing::internal::CaptureStderr();
    EXPECT_FALSE(slots.load(handle, "xml/cut.xml"));
    // The report names the entry as archive and folded key, while the reader's own message keeps
    // the spelling stored in the archive.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[vrncore] xml parse error in " + archive.string() +
                                                          ":xml/cut.xml: " + archive.string() +
                                                          ": short read of Assets\\XML\\Cut.xml\n");

    // A loose file that vanished after it was found.
    ASSERT_TRUE(resolver->resolve("xml/gone.xml"));
    fs::remove(gone);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(slots.load(handle, "xml/gone.xml"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[vrncore] xml parse error in " + gone.string() + ": cannot open " + gone.string() + "\n");

    // Documents that parse but hold no element: taken, they would leave the core's tables silently empty.
    for (const auto& [key, file] : emptyDocuments) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(slots.load(handle, key.c_str())) << key;
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "[vrncore] xml parse error in " + file.string() + ": no root element\n");
    }

    EXPECT_EQ(text(), "kept");
    EXPECT_EQ(xml->loads(), 1u);
}

TEST_F(XmlTest, CursorMovesAlongTheTree)
{
    // The tree has text and two elements at the top, and Root holds items on both sides of another
    // element, so both the skipping and the searching moves have something to pass over.
    loadText("lead<First/><Root a='1'><Item>1</Item><Other/><Item>2<Sub/></Item><Item>3</Item></Root>");
    GkDLLXmlIFaceBase& slots = iface();
    EXPECT_EQ(name(), "Root"); // the last top-level element

    // A top-level element answers as if it had no parent: the document node cannot be reached by
    // moving up.
    EXPECT_FALSE(slots.moveToParent(handle));
    EXPECT_TRUE(slots.moveToFirstNamedSibling(handle, "First"));
    EXPECT_EQ(name(), "First");
    EXPECT_FALSE(slots.moveToFirstChild(handle));
    EXPECT_TRUE(slots.moveToNextSibling(handle));
    EXPECT_EQ(name(), "Root");
    EXPECT_FALSE(slots.moveToNextSibling(handle));
    // Only elements count as siblings. Root has First beside it, and the text "lead" is left out.
    EXPECT_EQ(slots.countOtherSiblings(handle), 1);

    EXPECT_TRUE(slots.moveToFirstChild(handle));
    EXPECT_EQ(text(), "1");
    EXPECT_FALSE(slots.moveToPreviousSibling(handle));
    // Searches forward and passes over Other. The text is then "2": the nested Sub adds nothing to
    // it.
    EXPECT_TRUE(slots.moveToNextNamedSibling(handle, "Item"));
    EXPECT_EQ(text(), "2");
    // Starts again from the first sibling, so it can move the cursor backwards.
    EXPECT_TRUE(slots.moveToFirstNamedSibling(handle, "Item"));
    EXPECT_EQ(text(), "1");
    EXPECT_TRUE(slots.moveToNextSibling(handle));
    EXPECT_EQ(name(), "Other");
    EXPECT_TRUE(slots.moveToNextNamedSibling(handle, "Item"));
    EXPECT_TRUE(slots.moveToNextNamedSibling(handle, "Item"));
    EXPECT_EQ(text(), "3");
    EXPECT_FALSE(slots.moveToNextNamedSibling(handle, "Item"));
    EXPECT_FALSE(slots.moveToFirstNamedSibling(handle, "None"));
    EXPECT_TRUE(slots.moveToPreviousSibling(handle));
    EXPECT_EQ(text(), "2");
    EXPECT_EQ(slots.countChildren(handle), 1);
    // The siblings besides this one are the first Item, Other and the last Item.
    EXPECT_EQ(slots.countOtherSiblings(handle), 3);
    EXPECT_TRUE(slots.moveToNamedChild(handle, "Sub"));
    // Fails because the cursor already stands on Sub, which has no children.
    EXPECT_FALSE(slots.moveToNamedChild(handle, "Sub"));
    EXPECT_TRUE(slots.moveToParent(handle));
    EXPECT_TRUE(slots.moveToParent(handle));
    EXPECT_EQ(name(), "Root");
    EXPECT_EQ(slots.countNamedChildren(handle, "Item"), 3);
    EXPECT_EQ(slots.countNamedChildren(handle, "None"), 0);

    // Paths start at the document node wherever the cursor is; a failing path leaves it in place.
    struct PathCase
    {
        const char* path;
        bool found;
        const char* at;
    };
    // Slashes at either end are ignored, but an empty step in the middle matches nothing. Each
    // step takes the first element of its name: "Root/Item/Sub" stops at the first Item, which has
    // no Sub, and does not go on to the second.
    for (const PathCase& c : {PathCase{"Root/Item", true, "Item"}, PathCase{"//Root/Other/", true, "Other"},
                              PathCase{"Root/Item/Sub", false, "Other"},
                              PathCase{"Root//Item", false, "Other"}, PathCase{"Item", false, "Other"},
                              PathCase{"Root/None", false, "Other"}, PathCase{"First", true, "First"}}) {
        EXPECT_EQ(slots.moveToPath(handle, c.path), c.found) << c.path;
        EXPECT_EQ(name(), c.at) << c.path;
    }

    // The document node: no name, no parent, its own text; reached by an empty path.
    for (const char* path : {"", "/", "///"}) {
        // Returning to Root first makes each round prove that its own path moved the cursor.
        ASSERT_TRUE(slots.moveToPath(handle, "Root"));
        ASSERT_TRUE(slots.moveToPath(handle, path)) << path;
        EXPECT_EQ(name(), "");
        EXPECT_EQ(text(), "lead");
    }
    // From the document node the plain move to a first child fails although two children are
    // counted. Going down from here needs a name.
    EXPECT_FALSE(slots.moveToFirstChild(handle));
    EXPECT_FALSE(slots.moveToParent(handle));
    EXPECT_FALSE(slots.moveToNextSibling(handle));
    EXPECT_FALSE(slots.moveToFirstNamedSibling(handle, "Root"));
    EXPECT_EQ(slots.countOtherSiblings(handle), 0);
    EXPECT_EQ(slots.countChildren(handle), 2);
    EXPECT_TRUE(slots.moveToNamedChild(handle, "Root"));
    EXPECT_EQ(name(), "Root");
    EXPECT_FALSE(slots.isNodeKindTwo(handle));

    // A new load puts the cursor back on the document element.
    ASSERT_TRUE(slots.moveToFirstChild(handle));
    ASSERT_TRUE(slots.load(handle, "xml/doc.xml"));
    EXPECT_EQ(name(), "Root");
}

TEST_F(XmlTest, CountsNodesByPath)
{
    loadText("<Root><Item><Item/></Item><Item/><Group><Item/></Group></Root>");
    struct CountCase
    {
        const char* path;
        int count;
    };
    for (const CountCase& c :
         {CountCase{"Root/Item", 2}, CountCase{"Item", 4}, CountCase{"/Root/Item/Item", 1},
          CountCase{"Root/Item/", 2}, CountCase{"/", 1}, CountCase{"//", 1}, CountCase{"Root//Item", 0},
          CountCase{"Root/Group/Item", 1}, CountCase{"", 0}, CountCase{"Group", 1},
          CountCase{"Root/None/Item", 0}})
        EXPECT_EQ(iface().countPathNodes(handle, c.path), c.count) << c.path;
    EXPECT_EQ(iface().countPathNodes(handle, nullptr), 0);
}

// Each row is one element's text and what the getters make of it.
struct TextCase
{
    const char* xml; // the element's content as written
    // The characters of the narrow text plus the closing NUL, so an empty element has size 1.
    int size;
    const char* narrow;
    bool flag;
    int integer;
    // Kept as uint32_t so the bits can be compared, since the slot writes its result through an
    // int pointer.
    uint32_t unsignedValue;
    float real;
};

TEST_F(XmlTest, ReadsTextAsTheCoreAsks)
{
    const float inf = std::numeric_limits<float>::infinity();
    // The flag is true for "1" and for "true" in any letter case, but not for "01". Integers take
    // the leading digits and stop at their limits. As unsigned, -1 wraps to FFFFFFFF, while
    // -99999999999 is out of range and gives the maximum. "0x1p3" is 0 as a decimal integer but 1
    // times 2 to the 3rd, or 8, as a float. A character above FF has no narrow form and becomes a
    // question mark.
    const TextCase cases[] = {
        {"1", 2, "1", true, 1, 1, 1.0f},
        {"TRUE", 5, "TRUE", true, 0, 0, 0.0f},
        {"True", 5, "True", true, 0, 0, 0.0f},
        {"yes", 4, "yes", false, 0, 0, 0.0f},
        {"0", 2, "0", false, 0, 0, 0.0f},
        {"01", 3, "01", false, 1, 1, 1.0f},
        {"", 1, "", false, 0, 0, 0.0f},
        {"12abc", 6, "12abc", false, 12, 12, 12.0f},
        {"-1", 3, "-1", false, -1, 0xFFFFFFFFu, -1.0f},
        {"+7", 3, "+7", false, 7, 7, 7.0f},
        {"99999999999", 12, "99999999999", false, 2147483647, 0xFFFFFFFFu, 99999999999.0f},
        {"-99999999999", 13, "-99999999999", false, -2147483647 - 1, 0xFFFFFFFFu, -99999999999.0f},
        {"-2147483648", 12, "-2147483648", false, -2147483647 - 1, 0x80000000u, -2147483648.0f},
        {"4294967295", 11, "4294967295", false, 2147483647, 0xFFFFFFFFu, 4294967295.0f},
        {"1.5", 4, "1.5", false, 1, 1, 1.5f},
        {"-2.5e3x", 8, "-2.5e3x", false, -2, 0xFFFFFFFEu, -2500.0f},
        {".25", 4, ".25", false, 0, 0, 0.25f},
        {"0x1p3", 6, "0x1p3", false, 0, 0, 8.0f},
        {"1e39", 5, "1e39", false, 1, 1, inf},
        {"-1e39", 6, "-1e39", false, -1, 0xFFFFFFFFu, -inf},
        {"1e-60", 6, "1e-60", false, 1, 1, 0.0f},
        {"+-1", 4, "+-1", false, 0, 0, 0.0f},
        {"&#233;", 2, "\xE9", false, 0, 0, 0.0f},
        {"&#x263A;x", 3, "?x", false, 0, 0, 0.0f},
    };
    std::string document = "<Root>";
    // The rows become sibling elements in table order, so the loop below can step through the
    // table and the document together.
    for (const TextCase& c : cases)
        document += std::string("<v>") + c.xml + "</v>";
    loadText(document + "</Root>");

    GkDLLXmlIFaceBase& slots = iface();
    ASSERT_TRUE(slots.moveToFirstChild(handle));
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.xml);
        EXPECT_EQ(slots.textSize(handle), c.size);
        char narrow[32];
        // The buffer size passed is exactly what textSize reported, which proves that the figure
        // includes the NUL.
        ASSERT_TRUE(slots.copyText(handle, narrow, static_cast<size_t>(c.size)));
        EXPECT_STREQ(narrow, c.narrow);
        ASSERT_TRUE(slots.copyTextSecondSlot(handle, narrow, sizeof narrow));
        EXPECT_STREQ(narrow, c.narrow);
        std::string asString;
        EXPECT_TRUE(slots.textAsString(handle, &asString));
        EXPECT_EQ(asString, c.narrow);

        // Starts as the opposite of the expected value, as the 77s below differ from their
        // results, so a slot that reports success without writing is caught.
        bool flag = !c.flag;
        EXPECT_TRUE(slots.textAsBool(handle, &flag));
        EXPECT_EQ(flag, c.flag);
        int integer = 77;
        EXPECT_TRUE(slots.textAsInt(handle, &integer));
        EXPECT_EQ(integer, c.integer);
        int unsignedValue = 77;
        EXPECT_TRUE(slots.textAsUnsigned(handle, &unsignedValue));
        EXPECT_EQ(static_cast<uint32_t>(unsignedValue), c.unsignedValue);
        float real = 77;
        EXPECT_TRUE(slots.textAsFloat(handle, &real));
        EXPECT_EQ(real, c.real);
        slots.moveToNextSibling(handle);
    }
}

TEST_F(XmlTest, CopiesNeverPassTheCallersCapacity)
{
    // The literal is split because a hex escape takes in every hex digit that follows, and a, b
    // and c are hex digits.
    loadText("<Root><Name>\xE2\x98\xBA"
             "abc</Name></Root>");
    GkDLLXmlIFaceBase& slots = iface();
    ASSERT_TRUE(slots.moveToNamedChild(handle, "Name"));

    std::wstring wide;
    EXPECT_TRUE(slots.textAsWideString(handle, &wide));
    EXPECT_EQ(wide, L"\x263A"
                    L"abc");
    wchar_t wideBuffer[8];
    std::wmemset(wideBuffer, L'#', 8);
    // The text has four characters and needs five places. One place too few fails the copy and
    // leaves an empty text: the first place is set to NUL and the second is untouched.
    EXPECT_FALSE(slots.copyWideText(handle, wideBuffer, 4));
    EXPECT_EQ(wideBuffer[0], L'\0');
    EXPECT_EQ(wideBuffer[1], L'#');
    EXPECT_TRUE(slots.copyWideText(handle, wideBuffer, 5));
    EXPECT_EQ(std::wstring(wideBuffer), wide);
    EXPECT_EQ(wideBuffer[5], L'#');

    // Every narrow copy: too small leaves the empty text and nothing beyond the capacity.
    using Copy = bool (GkDLLXmlIFaceBase::*)(GkXmlHandle*, char*, std::size_t);
    struct CopyCase
    {
        Copy copy;
        const char* expected;
    };
    for (const CopyCase& c :
         {CopyCase{&GkDLLXmlIFaceBase::copyText, "?abc"},
          CopyCase{&GkDLLXmlIFaceBase::copyTextSecondSlot, "?abc"},
          CopyCase{&GkDLLXmlIFaceBase::copyName, "Name"}, CopyCase{&GkDLLXmlIFaceBase::writeEmptyText, ""}}) {
        SCOPED_TRACE(c.expected);
        // For "?abc" this is 5. The call with 4 must fail and leave the fifth byte alone, and the
        // call with 5 must succeed and leave the sixth alone.
        const size_t needed = std::strlen(c.expected) + 1;
        char buffer[8];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_FALSE((slots.*c.copy)(handle, buffer, needed - 1));
        // The empty text needs one byte, so its short call has capacity 0 and there is no room
        // even for a NUL. The check after this block then shows that byte 0 kept its mark.
        if (needed > 1) {
            EXPECT_EQ(buffer[0], '\0');
        }
        EXPECT_EQ(buffer[needed - 1], '#');
        EXPECT_TRUE((slots.*c.copy)(handle, buffer, needed));
        EXPECT_STREQ(buffer, c.expected);
        EXPECT_EQ(buffer[needed], '#');
        EXPECT_FALSE((slots.*c.copy)(handle, buffer, 0));
    }
    // This slot answers true with neither handle nor buffer, unlike the zero-capacity call in the
    // loop, which had both.
    EXPECT_TRUE(slots.writeEmptyText(nullptr, nullptr, 0));
}

TEST_F(XmlTest, DocumentsShareTheirFoldersSchemaReadOnce)
{
    // Group is declared without a data type. It must answer like a name the schema does not know,
    // and it takes no place in the stored types.
    const fs::path schema = write("xml/Schema.xml", R"(<Schema>
        <ElementType name="Count" dt:type="int"/>
        <ElementType name="Name" dt:type="string"/>
        <ElementType name="Group" content="eltOnly"/>
    </Schema>)");
    write("xml/one.xml", "<Root xmlns='x-schema:Schema.xml'><Count>3</Count><Group/></Root>");
    // Names the same schema in another letter case, so it has to reach the entry that the first
    // document stored.
    write("xml/two.xml", "<Other xmlns=\"x-schema:schema.XML\"><Name>n</Name></Other>");
    write("xml/sub/three.xml", "<Root xmlns='x-schema:Schema.xml'><Count>3</Count></Root>");
    write("xml/sub/Schema.xml", "<Schema><ElementType name='Count' dt:type='i4'/></Schema>");
    write("xml/bad.xml", "<Root xmlns='x-schema:Broken.xml'><Count/></Root>");
    write("xml/Broken.xml", "<Schema><ElementType name='Count' dt:type='int'></Schema>");
    write("xml/none.xml", "<Root xmlns='x-schema:Missing.xml'><Count/></Root>");
    write("xml/plain.xml", "<Root xmlns='urn:Schema.xml'><Count/></Root>");
    GkDLLXmlIFaceBase& slots = iface();

    testing::internal::CaptureStderr();
    ASSERT_TRUE(slots.load(handle, "xml/one.xml"));
    EXPECT_EQ(dataType(), ""); // the root's own name has no entry
    ASSERT_TRUE(slots.moveToNamedChild(handle, "Count"));
    EXPECT_EQ(dataType(), "int");
    ASSERT_TRUE(slots.moveToNextSibling(handle));
    EXPECT_EQ(dataType(), "");

    // Read once: the second document gets the stored schema although the file is gone.
    fs::remove(schema);
    ASSERT_TRUE(slots.load(handle, "xml/two.xml"));
    ASSERT_TRUE(slots.moveToNamedChild(handle, "Name"));
    EXPECT_EQ(dataType(), "string");
    // Count and Name are stored; Group, having no data type, is not.
    EXPECT_EQ(static_cast<iface::Xml::Handle*>(handle)->schema->types.size(), 2u);

    // The schema is looked for beside the document.
    ASSERT_TRUE(slots.load(handle, "xml/sub/three.xml"));
    ASSERT_TRUE(slots.moveToNamedChild(handle, "Count"));
    EXPECT_EQ(dataType(), "i4");

    // A schema that does not parse, one that does not exist, and a namespace that is no schema: loads
    // that go on without data types, silently.
    for (const char* name : {"xml/bad.xml", "xml/none.xml", "xml/plain.xml"}) {
        ASSERT_TRUE(slots.load(handle, name)) << name;
        ASSERT_TRUE(slots.moveToNamedChild(handle, "Count"));
        EXPECT_EQ(dataType(), "") << name;
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Six documents were loaded. Schemas are not part of this count, and failing to get one does
    // not undo a load.
    EXPECT_EQ(xml->loads(), 6u);
}

TEST_F(XmlTest, SchemaThatCannotBeReadFailsEveryDocumentNamingIt)
{
    const fs::path schema = write("xml/Schema.xml", "<Schema/>");
    write("xml/a.xml", "<Root xmlns='x-schema:Schema.xml'/>");
    write("xml/b.xml", "<Root xmlns='x-schema:Schema.xml'/>");
    GkDLLXmlIFaceBase& slots = iface();
    // The order matters: a schema that was never found is passed over silently, whereas one that
    // was found and then cannot be opened fails the document.
    ASSERT_TRUE(resolver->resolve("xml/schema.xml")); // found, then gone before it is read
    fs::remove(schema);
    // The second document fails in the same way, so the first failure was not remembered as an
    // empty schema. The message names the schema and not the document that asked for it.
    for (const char* name : {"xml/a.xml", "xml/b.xml"}) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(slots.load(handle, name));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "[vrncore] xml parse error in " + schema.string() +
                                                              ": cannot open " + schema.string() + "\n");
    }
    EXPECT_EQ(xml->loads(), 0u);
}

TEST_F(XmlTest, WithoutHandleCursorOrArgumentEverySlotAnswersNothing)
{
    write("xml/text.xml", "just text");
    GkDLLXmlIFaceBase& slots = iface();
    testing::internal::CaptureStderr();
    // Gives a handle that exists but holds no document, one of the three states tried below beside
    // a fresh handle and a null one.
    ASSERT_FALSE(slots.load(handle, "xml/text.xml")); // no element: refused, and the cursor stays null
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(static_cast<iface::Xml::Handle*>(handle)->current, nullptr);
    GkXmlHandle* empty = slots.createHandle();
    // Each output starts with a recognisable value. After the loop these must be unchanged, which
    // shows that a refusal without a cursor writes nothing, not even the empty text that a too
    // small buffer receives.
    char buffer[8] = "#";
    wchar_t wide[8] = L"#";
    int integer = 5;
    float real = 5;
    bool flag = true;
    std::string narrow = "#";
    std::wstring wideString = L"#";
    for (GkXmlHandle* h : {handle, empty, static_cast<GkXmlHandle*>(nullptr)}) {
        EXPECT_FALSE(slots.moveToFirstNamedSibling(h, "a"));
        EXPECT_FALSE(slots.moveToNextNamedSibling(h, "a"));
        EXPECT_FALSE(slots.moveToNextSibling(h));
        EXPECT_FALSE(slots.moveToPreviousSibling(h));
        EXPECT_FALSE(slots.moveToFirstChild(h));
        EXPECT_FALSE(slots.moveToNamedChild(h, "a"));
        EXPECT_FALSE(slots.moveToParent(h));
        EXPECT_EQ(slots.textSize(h), 0);
        EXPECT_FALSE(slots.copyText(h, buffer, sizeof buffer));
        EXPECT_FALSE(slots.textAsUnsigned(h, &integer));
        EXPECT_FALSE(slots.textAsFloat(h, &real));
        EXPECT_FALSE(slots.textAsInt(h, &integer));
        EXPECT_FALSE(slots.textAsBool(h, &flag));
        EXPECT_FALSE(slots.copyWideText(h, wide, 8));
        EXPECT_FALSE(slots.copyTextSecondSlot(h, buffer, sizeof buffer));
        EXPECT_FALSE(slots.textAsWideString(h, &wideString));
        EXPECT_FALSE(slots.textAsString(h, &narrow));
        EXPECT_FALSE(slots.copyDataType(h, buffer, sizeof buffer));
        EXPECT_FALSE(slots.isNodeKindTwo(h));
        EXPECT_EQ(slots.countNamedChildren(h, "a"), 0);
        EXPECT_EQ(slots.countOtherSiblings(h), 0);
        EXPECT_EQ(slots.countChildren(h), 0);
        EXPECT_FALSE(slots.copyName(h, buffer, sizeof buffer));
    }
    EXPECT_EQ(std::string(buffer), "#");
    EXPECT_EQ(wide[0], L'#');
    EXPECT_EQ(integer, 5);
    EXPECT_EQ(real, 5.0f);
    EXPECT_TRUE(flag);
    EXPECT_EQ(narrow, "#");
    EXPECT_EQ(wideString, L"#");
    // The handle from the refused load is left out of this loop and checked separately below.
    for (GkXmlHandle* h : {empty, static_cast<GkXmlHandle*>(nullptr)}) {
        EXPECT_FALSE(slots.moveToPath(h, ""));
        EXPECT_EQ(slots.countPathNodes(h, "/"), 0);
    }

    // The refused load left the handle without a document: paths find nothing either.
    EXPECT_EQ(slots.countPathNodes(handle, "/"), 0);
    EXPECT_FALSE(slots.moveToPath(handle, "/"));
    // Null arguments are refused as quietly as a missing cursor.
    EXPECT_FALSE(slots.moveToPath(handle, nullptr));
    EXPECT_FALSE(slots.moveToNamedChild(handle, nullptr));
    EXPECT_FALSE(slots.textAsInt(handle, nullptr));
    EXPECT_FALSE(slots.copyText(handle, nullptr, 8));

    // This handle does not belong to the fixture, so the test frees it. The pointer is cleared,
    // which makes the second call harmless, and a null address is accepted too.
    slots.destroyHandle(&empty);
    EXPECT_EQ(empty, nullptr);
    slots.destroyHandle(&empty);
    slots.destroyHandle(nullptr);
}

TEST_F(XmlTest, PlaceholdersAreMadeAndFreedAndWritingSlotsOnlyCountTheirCalls)
{
    GkDLLXmlIFaceBase& slots = iface();
    void* placeholder = slots.createPlaceholder();
    EXPECT_NE(placeholder, nullptr);
    // Clears the caller's pointer as destroyHandle does, so destroying twice is allowed.
    slots.destroyPlaceholder(&placeholder);
    EXPECT_EQ(placeholder, nullptr);
    slots.destroyPlaceholder(&placeholder);
    slots.destroyPlaceholder(nullptr);

    // Rows carry the interface's name in front of the slot's, so it is added here before
    // comparing.
    const auto countOf = [](const std::string& name) -> uint64_t {
        for (const iface::UnimplementedRow& row : iface::collectUnimplemented())
            if (row.name == "GkDLLXmlIFaceBase::" + name)
                return row.count;
        return 0;
    };
    char buffer[4];
    struct StubCase
    {
        const char* name;
        bool answered;
    };
    testing::internal::CaptureStderr();
    // The slots are called while this list is being built, in the order written. By the time the
    // loop body first runs, all of them have been counted.
    for (const StubCase& c : {
             StubCase{"AddChildNode", slots.AddChildNode(handle, "a")},
             StubCase{"AddSiblingNodeBefore", slots.AddSiblingNodeBefore(handle, "a")},
             StubCase{"AddSiblingNodeAfter", slots.AddSiblingNodeAfter(handle, "a")},
             StubCase{"WriteXml", slots.WriteXml(handle, "a.xml")},
             StubCase{"SetInsertedNodeAttribute", slots.SetInsertedNodeAttribute(handle, "a", "b")},
             StubCase{"GetInsertedNodeTextSize", slots.GetInsertedNodeTextSize(handle) != 0},
             StubCase{"GetInsertedNodeText", slots.GetInsertedNodeText(handle, buffer, sizeof buffer)},
             StubCase{"SetInsertedNodeText", slots.SetInsertedNodeText(handle, "a")},
             StubCase{"GetLastInsertedNodeType",
                      slots.GetLastInsertedNodeType(handle, buffer, sizeof buffer)},
         }) {
        EXPECT_FALSE(c.answered) << c.name;
        // At least one, since an earlier test in the same process may have called the slot
        // already. The exact step of one is checked at the end with WriteXml.
        EXPECT_GE(countOf(c.name), 1u) << c.name;
    }
    // The reserved slots answer without leaving a report, unlike the writing ones above.
    EXPECT_FALSE(slots.reserved40());
    slots.reserved41();
    const std::string reported = testing::internal::GetCapturedStderr();
    EXPECT_EQ(reported.find("reserved"), std::string::npos);
    const uint64_t before = countOf("WriteXml");
    slots.WriteXml(handle, "a.xml");
    EXPECT_EQ(countOf("WriteXml"), before + 1);
}

// The sample game's global defines, as the core's define loader reads them.
TEST(XmlSample, ReadsTheGlobalDefinesWithTheirSchema)
{
    const fs::path game = VRN_SAMPLE_GAME;
    struct SampleCase
    {
        // Without a mod the defines come from the game's own archive. With one, the mod's file for
        // the same key takes precedence, and the layer text tells which was read.
        std::optional<fs::path> mod;
        const char* layer;
    };
    for (const SampleCase& c : {SampleCase{std::nullopt, "iron vale archive"},
                                SampleCase{game / "Iron Vale/Mods/Harbor Lights/Assets", "harbor lights"}}) {
        SCOPED_TRACE(c.layer);
        const assets::AssetResolver resolver(game, c.mod);
        iface::Xml xml(resolver);
        GkDLLXmlIFaceBase& slots = xml;
        // There is no fixture here, so the handle has to be destroyed by hand at the end of each
        // round, before the interface goes out of scope.
        GkXmlHandle* handle = slots.createHandle();
        ASSERT_TRUE(slots.load(handle, "Assets\\\\XML\\GlobalDefines.xml"));
        EXPECT_EQ(slots.countPathNodes(handle, "GlobalDefines/Define"), 4);
        ASSERT_TRUE(slots.moveToPath(handle, "GlobalDefines/Define"));

        std::map<std::string, std::string> values;
        std::map<std::string, std::string> types;
        int maxTurns = 0;
        float growth = 0;
        bool barbarians = false;
        // Each round starts on a Define, goes down to its name, steps sideways to the value and
        // climbs back. Without the climb the search for the next Define would run among the
        // value's siblings and end the loop early.
        do {
            ASSERT_TRUE(slots.moveToNamedChild(handle, "DefineName"));
            char name[64];
            ASSERT_TRUE(slots.copyText(handle, name, sizeof name));
            ASSERT_TRUE(slots.moveToNextSibling(handle));
            char valueType[16];
            // The type comes from the schema and not from the value's text, and it decides which
            // conversion is asked for below.
            ASSERT_TRUE(slots.copyDataType(handle, valueType, sizeof valueType));
            types[name] = valueType;
            std::string value;
            ASSERT_TRUE(slots.textAsString(handle, &value));
            values[name] = value;
            // The sample has one define of each type, so a single variable per type is enough; a
            // second int would overwrite the first.
            if (types[name] == "int")
                slots.textAsInt(handle, &maxTurns);
            if (types[name] == "float")
                slots.textAsFloat(handle, &growth);
            if (types[name] == "boolean")
                slots.textAsBool(handle, &barbarians);
            ASSERT_TRUE(slots.moveToParent(handle));
        } while (slots.moveToNextNamedSibling(handle, "Define"));

        EXPECT_EQ(values["SAMPLE_LAYER"], c.layer);
        EXPECT_EQ(types["SAMPLE_LAYER"], "string");
        EXPECT_EQ(types["MAX_TURNS"], "int");
        EXPECT_EQ(maxTurns, 120);
        EXPECT_EQ(growth, 1.5f);
        EXPECT_TRUE(barbarians);
        EXPECT_EQ(values.size(), 4u);

        ASSERT_TRUE(slots.load(handle, "Assets//XML/GameInfo/SampleEras.xml"));
        EXPECT_EQ(slots.countNamedChildren(handle, "EraInfo"), 2);
        // This document has no schema, and the one used by the previous load must not stay
        // attached to the handle.
        EXPECT_EQ(static_cast<iface::Xml::Handle*>(handle)->schema, nullptr);
        EXPECT_EQ(xml.loads(), 2u);
        slots.destroyHandle(&handle);
    }
}

} // namespace
} // namespace vrn::host
