// The root interface, called through the game core's interface class as the game core calls it.
#include "fake_core.hpp"
#include "iface/file_enumeration.hpp"
#include "iface/unimplemented.hpp"
#include "iface/utility.hpp"
#include "net/multiplayer.hpp"
#include "stand_ins.hpp"
#include "temp_folder.hpp"
#include "texts/font_symbols.hpp"
#include "texts/game_text.hpp"

#include <cstdlib>
#include <fmt/format.h>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace {

using vrn::iface::Utility;
namespace fs = std::filesystem;

// The script side as the root sees it. One script name exists, and the names asked for are kept,
// so a test can also prove that a question never reached the scripts.
struct Python : vrn::test::PythonStandIn
{
    // The slot is const, which is why the list it appends to is mutable.
    bool hasScript(const std::string& name) const override
    {
        asked.push_back(name);
        return name == "maps.continents";
    }
    // The pointer aims into name, so it holds until the test next assigns name.
    const char* storedName() override { return name.c_str(); }
    mutable std::vector<std::string> asked;
    std::string name;
};

// Opened as binary so that NUL bytes and newlines come back unchanged. A file that does not exist
// reads as an empty string, the same as an empty file.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Makes the parent folders first and replaces old contents. The stream is a temporary that closes
// at the end of its statement, so the text is on disk when the call returns.
void writeFile(const fs::path& path, const std::string& text = "x")
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The count recorded under a slot's full name, or 0 when it has no row yet. Callers compare a
// count taken before a call with one taken after it, so calls counted earlier in the same process
// do not disturb them.
std::uint64_t unimplementedCount(const std::string& name)
{
    for (const vrn::iface::UnimplementedRow& row : vrn::iface::collectUnimplemented())
        if (row.name == name)
            return row.count;
    return 0;
}

// Member order is part of the setup. The asset files are written before the resolver is built over
// them, and the resolver, scripts and XML interface exist before the Utility that takes them.
// Destruction runs backwards, so the Utility is gone before its log folder is removed.
class Root : public testing::Test
{
protected:
    Root()
    {
        // Player 2's options are the opposite of the defaults at each index, so an answer shows
        // whether it came from the snapshot or from the default.
        core.graphicDefaults = {true, false, true, true};
        core.playerOptionDefaults = {true, false, true};
        core.player(2).options = {false, true, false};
    }

    // Two levels below the temporary folder, neither of which exists yet, so the root has to
    // create parents too. A name such as ../escape.log would still land inside the temporary
    // folder, where the test can look for it.
    fs::path logs() const { return folder.path() / "logs" / "run"; }

    // Returns a value so that it can run as a member initializer, between the game folder and the
    // resolver. The set mixes upper case, subfolders and a file without extension for the pattern
    // tests.
    static bool writeAssets(const fs::path& game)
    {
        for (const char* file : {"art/a.nif", "art/B.nif", "art/sub/c.nif", "art/x.dds",
                                 "modules/m1/info.xml", "modules/top.xml", "xml/other.xml", "readme"})
            writeFile(game / "Assets" / file);
        return true;
    }

    vrn::test::TempFolder game;
    bool assetsWritten = writeAssets(game.path()); // before the resolver looks for its layers
    vrn::test::TempFolder folder;
    fake::Core core;
    vrn::assets::AssetResolver resolver{game.path()};
    vrn::iface::Xml xml{resolver};
    Python python;
    Utility utility{resolver, python, xml, logs()};
    // Calls through the base reference go through the interface's virtual slots, which a call on
    // the concrete type would not show.
    GkDLLUtilityIFaceBase& root = utility;
};

TEST_F(Root, GettersHandOutTheOwnedInterfacesInSlotOrder)
{
    // With several interface bases in play, an object and its base part may have different
    // addresses. Each pointer is therefore cast to its interface first and only then reduced to a
    // plain address, in the same order as the getters below.
    const void* expected[] = {
        static_cast<GkDLLEntityIFaceBase*>(&utility.entities),
        static_cast<GkDLLInterfaceIFaceBase*>(&utility.interface),
        static_cast<GkDLLEngineIFaceBase*>(&utility.engine),
        static_cast<GkDLLIniParserIFaceBase*>(&utility.iniParser),
        static_cast<GkDLLSymbolIFaceBase*>(&utility.symbol),
        static_cast<GkDLLFeatureIFaceBase*>(&utility.feature),
        static_cast<GkDLLRouteIFaceBase*>(&utility.route),
        static_cast<GkDLLPlotBuilderIFaceBase*>(&utility.plotBuilder),
        static_cast<GkDLLRiverIFaceBase*>(&utility.river),
        static_cast<GkDLLZAStarIFaceBase*>(&utility.pathFinder),
        static_cast<GkDLLXmlIFaceBase*>(&xml),
        static_cast<GkDLLFlagEntityIFaceBase*>(&utility.flagEntity),
        static_cast<GkDLLPythonIFaceBase*>(&python),
    };
    // The second pass shows that a getter hands out the same object again instead of making a new
    // one.
    for (int pass = 0; pass < 2; ++pass) {
        const void* actual[] = {
            root.getEntityIFace(),    root.getInterfaceIFace(),   root.getEngineIFace(),
            root.getIniParserIFace(), root.getSymbolIFace(),      root.getFeatureIFace(),
            root.getRouteIFace(),     root.getPlotBuilderIFace(), root.getRiverIFace(),
            root.getZAStarIFace(),    root.getXMLIFace(),         root.getFlagEntityIFace(),
            root.getPythonIFace(),
        };
        for (size_t slot = 0; slot < std::size(expected); ++slot)
            EXPECT_EQ(actual[slot], expected[slot]) << "slot " << slot;
    }

    // Each one answers through its own table.
    EXPECT_FALSE(root.getInterfaceIFace()->isPopupShown());
    EXPECT_FALSE(root.getEngineIFace()->isGlobeViewUp());
    python.name = "Highlands";
    EXPECT_STREQ(root.getPythonIFace()->storedName(), "Highlands");
    GkXmlHandle* handle = root.getXMLIFace()->createHandle();
    EXPECT_NE(handle, nullptr);
    // The handle's address is passed, since the interface clears the caller's pointer as well.
    root.getXMLIFace()->destroyHandle(&handle);
    root.getInterfaceIFace()->addKind5Message(static_cast<PlayerTypes>(1), L"live");
    EXPECT_EQ(core.player(1).messages.size(), 1u);
}

TEST_F(Root, FixedSlotsAnswerQuietlyAndOnlyUnservedOnesAreCounted)
{
    // The three timing answers agree with one another: 60 turns a minute is one turn every 1000
    // milliseconds, or 1 second.
    EXPECT_EQ(root.getTurnsPerMinute(), 60);
    EXPECT_EQ(root.getMillisecsPerTurn(), 1000);
    EXPECT_EQ(root.getSecsPerTurn(), 1.0f);
    EXPECT_EQ(root.getAssignedNetworkID(3), -1);
    EXPECT_EQ(root.GetLocalNetworkID(), -1);
    EXPECT_EQ(root.getFirstBadConnection(), -1);
    // The utility is no cache object. The cast merely supplies a reference to pass, as it does for
    // cacheRead below.
    EXPECT_TRUE(root.cacheWrite(*reinterpret_cast<GkCacheObject*>(&utility)));
    EXPECT_TRUE(root.fileManagerEnabled());

    // A slot counted for the first time would add a row, so an unchanged row count together with
    // silent stderr shows that these answers are deliberate ones.
    const size_t rowsBefore = vrn::iface::collectUnimplemented().size();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(root.isConnected(1));
    EXPECT_EQ(root.getChtLvl(), 0);
    EXPECT_FALSE(root.isModularXMLLoading());
    EXPECT_FALSE(root.cacheRead(*reinterpret_cast<GkCacheObject*>(&utility), "x"));
    EXPECT_EQ(root.createTechInfoCacheObject("x"), nullptr);
    EXPECT_EQ(root.getConnState(static_cast<PlayerTypes>(0)), 0);
    root.openSlot(static_cast<PlayerTypes>(0));
    root.ProfilerBegin();
    root.reportStatistics();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(vrn::iface::collectUnimplemented().size(), rowsBefore);

    // The opposite case: this slot answers 0 but its call is counted. What it prints is captured
    // and dropped.
    const std::uint64_t before = unimplementedCount("GkDLLUtilityIFaceBase::GetSyncOOS");
    testing::internal::CaptureStderr();
    EXPECT_EQ(root.GetSyncOOS(0), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(unimplementedCount("GkDLLUtilityIFaceBase::GetSyncOOS"), before + 1);

    // The address of a local variable serves as the cache here. What is checked is that the slot
    // takes the pointer by reference and sets the caller's copy to null.
    int cacheObject = 0;
    GkCacheObject* cache = reinterpret_cast<GkCacheObject*>(&cacheObject);
    root.destroyCache(cache);
    EXPECT_EQ(cache, nullptr);

    // Clearing has to give up the storage too. A plain clear() would leave a capacity of at least
    // 100 in each vector, and the sum below would not be 0.
    std::vector<int> ints(100, 1);
    std::vector<std::uint8_t> bytes(100, 1);
    std::vector<float> floats(100, 1.0f);
    root.clearVector(ints);
    root.clearVector(bytes);
    root.clearVector(floats);
    EXPECT_EQ(ints.capacity() + bytes.capacity() + floats.capacity(), 0u);
}

TEST_F(Root, FlagKeyAndLanguageSlotsAnswerTheRootsState)
{
    // The shift flag stays false, so a slot that read a neighbour's flag would be noticed.
    utility.gameActive = true;
    utility.gameInitializing = true;
    utility.altDown = true;
    utility.ctrlDown = true;
    EXPECT_TRUE(root.isGameActive());
    EXPECT_TRUE(root.isGameInitializing());
    EXPECT_TRUE(root.altKey());
    EXPECT_FALSE(root.shiftKey());
    EXPECT_TRUE(root.ctrlKey());
    root.setCurrentLanguage(3);
    EXPECT_EQ(root.getCurrentLanguage(), 3);
    EXPECT_FALSE(root.GetWorldBuilderMode());
    // The world builder state is kept by the interface object and not by the root, which reads it
    // on request.
    utility.interface.worldBuilder = true;
    EXPECT_TRUE(root.GetWorldBuilderMode());
}

// Uses no fixture: this root serves memory without a core, resolver or scripts. It is static, so
// it lives until the program exits.
TEST(EngineMemory, AllocatesOnTheSharedHeapAndOutlivesTheRoot)
{
    static vrn::iface::MemoryOnlyRoot memory;
    GkDLLUtilityIFaceBase& root = memory;
    void* block = root.allocateMemory(40);
    ASSERT_NE(block, nullptr);
    // The heap may round a block up, so the size is checked as a lower bound.
    EXPECT_GE(root.memoryBlockSize(block), 40u);
    block = root.reallocateMemory(block, 4000);
    ASSERT_NE(block, nullptr);
    EXPECT_GE(root.memoryBlockSize(block), 4000u);
    root.freeMemory(block);
    root.freeMemoryArray(nullptr);
    root.freeMemoryBlock(root.allocateMemoryBlock(8));
    std::free(root.allocateMemoryArray(8)); // one heap: the runtime's own free takes it

    // A size of 4 GiB or more is never cut to 32 bits: the block is that large, or there is none.
    void* small = root.allocateMemory(16);
    // Cut to 32 bits this size would be 64, a request that easily succeeds. Comparing the block's
    // real size with the full value tells such a cut from a true success.
    const std::size_t huge = (std::size_t{1} << 32) + 64;
    if (void* grown = root.reallocateMemory(small, huge)) {
        EXPECT_GE(root.memoryBlockSize(grown), huge);
        root.freeMemory(grown);
    } else {
        // A failed reallocation leaves the old block alive and still owned by the caller, so it is
        // freed here. After a success the old pointer must not be used again.
        root.freeMemory(small);
    }

    const std::uint64_t before = unimplementedCount("GkDLLUtilityIFaceBase::getEntityIFace");
    testing::internal::CaptureStderr();
    // The memory-only root has no interfaces to hand out. It answers null and counts the call
    // under the slot's name.
    EXPECT_EQ(root.getEntityIFace(), nullptr);
    EXPECT_EQ(root.getInterfaceIFace(), nullptr);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(unimplementedCount("GkDLLUtilityIFaceBase::getEntityIFace"), before + 1);
}

TEST_F(Root, TheLogsFolderIsMadeOnlyWhenGiven)
{
    EXPECT_TRUE(fs::is_directory(logs()));

    // Nothing is written, not even beside the program.
    vrn::test::TempFolder empty;
    // A log name joined to an empty folder would be a relative path and land in the working
    // folder. Working in an empty folder makes such a file visible. The inner block ends first, so
    // anything written on destruction would be seen as well.
    const fs::path workingFolder = fs::current_path();
    fs::current_path(empty.path());
    {
        Utility silent{resolver, python, xml, {}};
        silent.logMsg("a.log", "text", false, true);
        silent.logBytes("b.log", "bytes");
    }
    fs::current_path(workingFolder);
    EXPECT_TRUE(fs::is_empty(empty.path()));

    // An ordinary file where a folder is needed makes the creation fail, and the constructor lets
    // that exception out.
    writeFile(folder.path() / "file");
    try {
        Utility broken{resolver, python, xml, folder.path() / "file" / "logs"};
        FAIL() << "no exception";
    } catch (const fs::filesystem_error& error) {
        EXPECT_NE(std::string(error.what()).find("create_directories"), std::string::npos) << error.what();
    }
}

TEST_F(Root, LogMessagesEndInANewlineAndAreStampedOrEchoedWhenAsked)
{
    // A null and an empty name both mean vrncore.log. A newline is added when the text lacks one,
    // so "ends\n" gets no second one and an empty text becomes a bare newline.
    root.logMsg(nullptr, "x", false, false);
    root.logMsg("", "ends\n", false, false);
    root.logMsg("vrncore.log", "", false, false);
    EXPECT_EQ(readFile(logs() / "vrncore.log"), "x\nends\n\n");

    testing::internal::CaptureStdout();
    // The two calls together leave one stamped line in the file, so the null text adds no line of
    // its own. The echo on stdout is the bare text, without stamp or newline.
    root.logMsg("Stamp.log", nullptr, true, true);
    root.logMsg("Stamp.log", "shown", true, false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "shown");
    EXPECT_TRUE(
        std::regex_match(readFile(logs() / "Stamp.log"), std::regex(R"(\[\d\d:\d\d:\d\d\] shown\n)")));

    root.messageControlLog("control");
    root.NiTextOut("ni");
    EXPECT_TRUE(
        std::regex_match(readFile(logs() / "MessageControl.log"), std::regex(R"(\[[0-9:]{8}\] control\n)")));
    EXPECT_TRUE(std::regex_match(readFile(logs() / "NiTextOut.log"), std::regex(R"(\[[0-9:]{8}\] ni\n)")));

    // The scripts' raw bytes share the map; a file is truncated only when it is first opened in the run.
    writeFile(logs() / "PythonDbg.log", "old contents");
    // The length is given because a plain literal would stop at its NUL. Raw bytes get no newline,
    // so the later line follows directly: 3 bytes, then 1, then "line\n" with 5, make the 9
    // expected.
    utility.logBytes("PythonDbg.log", std::string("a\0b", 3));
    utility.logBytes("PythonDbg.log", "c");
    root.logMsg("PythonDbg.log", "line", false, false);
    EXPECT_EQ(readFile(logs() / "PythonDbg.log"), std::string("a\0bcline\n", 9));
}

TEST_F(Root, LogNamesStayInsideTheLogsFolder)
{
    // A name with a slash or backslash, and the names "." and "..", are redirected to vrncore.log
    // instead of being dropped. Each name is also its own text, so the file lists them in the
    // order of the calls.
    for (const char* name : {"../escape.log", "sub/inner.log", "/tmp/absolute.log", "..", ".", "a\\b.log"})
        root.logMsg(name, name, false, false);
    utility.logBytes("../bytes.log", "raw\n");
    EXPECT_EQ(readFile(logs() / "vrncore.log"),
              "../escape.log\nsub/inner.log\n/tmp/absolute.log\n..\n.\na\\b.log\nraw\n");
    EXPECT_FALSE(fs::exists(logs().parent_path() / "escape.log"));
    EXPECT_FALSE(fs::exists(logs().parent_path() / "bytes.log"));
    // One entry in the folder means no further file or subfolder was made for any of the names.
    EXPECT_EQ(std::distance(fs::directory_iterator(logs()), fs::directory_iterator()), 1);
}

TEST_F(Root, ALogThatCannotBeOpenedIsReportedOnce)
{
    // A folder with the log's name makes opening fail. The echo still appears for both messages,
    // but the complaint is printed once and not per message.
    fs::create_directories(logs() / "Busy.log");
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    root.logMsg("Busy.log", "one", true, false);
    root.logMsg("Busy.log", "two", true, false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "onetwo");
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors, "[vrncore] cannot open the log file " + (logs() / "Busy.log").string() + "\n");

    // Once it can be opened, the next write goes in.
    fs::remove(logs() / "Busy.log");
    root.logMsg("Busy.log", "three", false, false);
    // The two messages that could not be written were not kept for later.
    EXPECT_EQ(readFile(logs() / "Busy.log"), "three\n");
}

TEST_F(Root, MessageBoxWritesOneLine)
{
    testing::internal::CaptureStderr();
    // The first argument is the text and the second the caption. A null caption becomes "Message"
    // and a null text becomes empty.
    root.MessageBox(nullptr, nullptr);
    root.MessageBox("Out of memory", "Error");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[vrncore] Message: \n[vrncore] Error: Out of memory\n");
}

TEST_F(Root, SaveLoadAndDoneGoToThePlayLoopsHandlers)
{
    // With no handler set these calls do nothing, though the done flag is still remembered.
    root.SaveGame(SAVEGAME_QUICK);
    root.LoadGame();
    root.QuickSave();
    root.QuickLoad();
    root.SetDone(true);
    EXPECT_TRUE(root.GetDone());

    std::vector<std::string> calls;
    utility.saveGameHandler = [&](SaveGameTypes type) { calls.push_back("save " + std::to_string(type)); };
    utility.loadGameHandler = [&] { calls.push_back("load"); };
    utility.quickSaveHandler = [&] { calls.push_back("quick save"); };
    utility.quickLoadHandler = [&] { calls.push_back("quick load"); };
    utility.doneHandler = [&] { calls.push_back("done"); };
    root.SaveGame(SAVEGAME_NORMAL);
    root.LoadGame();
    root.QuickSave();
    root.QuickLoad();
    // Clearing the flag calls no handler; setting it does. That leaves a single "done" in the
    // list, since the first SetDone(true) came before the handler existed.
    root.SetDone(false);
    EXPECT_FALSE(root.GetDone());
    root.SetDone(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"save 3", "load", "quick save", "quick load", "done"}));
}

// What the session's handlers throw stops at the slot the game core called, as one line; the game core
// carries on.
TEST_F(Root, HandlerFailuresStopAtTheSlotWithOneLine)
{
    utility.saveGameHandler = [](SaveGameTypes) { throw std::runtime_error("the disk is full"); };
    // An int is no std::exception and has no message to print, so it is reported as an unknown
    // exception.
    utility.quickLoadHandler = [] { throw 7; };
    testing::internal::CaptureStderr();
    root.SaveGame(SAVEGAME_NORMAL);
    root.QuickLoad();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[vrncore] GkDLLUtilityIFaceBase::SaveGame failed: the disk is full\n"
              "[vrncore] GkDLLUtilityIFaceBase::QuickLoad failed: an unknown exception\n");
}

TEST_F(Root, SymbolIdsDefaultToTheirIndexUntilSetAndNegativeOnesStayDefault)
{
    // The default is 8483 plus the index: 5 gives 8488 and -3 gives 8480. A negative index cannot
    // be set, and storing 0 brings the default back.
    EXPECT_EQ(root.getSymbolID(5), 8488);
    root.setSymbolID(5, 9000);
    EXPECT_EQ(root.getSymbolID(5), 9000);
    EXPECT_EQ(root.getSymbolID(-3), 8480);
    root.setSymbolID(-1, 7);
    EXPECT_EQ(root.getSymbolID(-1), 8482);
    root.setSymbolID(5, 0);
    EXPECT_EQ(root.getSymbolID(5), 8488);
}

TEST_F(Root, DescFileNamesAndMapScriptsAreRecognisedByName)
{
    // The ending decides, in any letter case. An ordinary save ending is not enough, nor is
    // "wbsave" alone.
    const std::pair<const char*, bool> names[] = {
        {"Map.TarqIronValeWBSave", true},
        {"x.tarqgraywatchwbsave", true},
        {"X.TARQWORLDBUILDERSAVE", true},
        {"x.TarqIronValeSave", false},
        {"wbsave", false},
        {nullptr, false},
    };
    for (auto [name, desc] : names)
        EXPECT_EQ(root.isDescFileName(name), desc) << (name ? name : "null");

    EXPECT_FALSE(root.pythonMapExists(nullptr));
    EXPECT_TRUE(root.pythonMapExists("maps.continents"));
    EXPECT_FALSE(root.pythonMapExists("Islands"));
    // The null name was answered without asking the scripts.
    EXPECT_EQ(python.asked, (std::vector<std::string>{"maps.continents", "Islands"}));

    EXPECT_EQ(root.getMapScriptName(), L"");
    python.name = "Great Plains";
    EXPECT_EQ(root.getMapScriptName(), L"Great Plains");

    GkWString text(L"old");
    text.copyNarrow("");
    EXPECT_EQ(text, L"");
    // The narrow text is read as UTF-8, so the two bytes C3 A9 become the single character U+00E9.
    // Null empties the string, just as "" does.
    text.copyNarrow("caf\xc3\xa9");
    EXPECT_EQ(text, L"caf\u00e9");
    text.copyNarrow(nullptr);
    EXPECT_EQ(text, L"");
}

TEST_F(Root, TheModsFolderNameIsTheLastFolderOfItsPath)
{
    // Either kind of slash separates folders. What follows the last slash counts as a file name,
    // so "/games/Mods/x" gives "Mods", and a path without a slash has no folder to name.
    const std::tuple<std::string, std::string> cases[] = {
        {"/games/vantorel/Mods/High Seas/", "High Seas"},
        {"C:\\Games\\Mods\\Iron Tide\\", "Iron Tide"},
        {"/games/Mods/x", "Mods"},
        {"Solo", ""},
        {"", ""},
    };
    for (const auto& [path, folderName] : cases) {
        utility.setModName(path);
        EXPECT_EQ(root.getModName(true), path);
        EXPECT_EQ(root.getModName(false), folderName) << path;
    }
}

TEST_F(Root, EnumeratedFilesMatchThePatternAndAreAppended)
{
    struct Case
    {
        const char* pattern;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {"art/*.nif", {"art/a.nif", "art/b.nif"}},
        {"Assets\\ART\\?.nif", {"art/a.nif", "art/b.nif"}},
        {"art/*", {}}, // no extension: only keys without one are asked for
        {"modules/*.xml", {"modules/m1/info.xml", "modules/top.xml"}},
        {"*.xml", {}}, // a star stays in its folder
        {"*/*.xml", {"modules/top.xml", "xml/other.xml"}},
        {"read*", {"readme"}},
        {"art/*.tga", {}},
        {nullptr, {}},
    };
    for (const Case& c : cases) {
        // The entry already in the list must survive in front. The comparison also fixes the order
        // of the found keys.
        std::vector<std::string> files = {"kept"};
        root.enumerateFiles(files, c.pattern);
        std::vector<std::string> expected = {"kept"};
        expected.insert(expected.end(), c.files.begin(), c.files.end());
        EXPECT_EQ(files, expected) << (c.pattern ? c.pattern : "null");
    }
}

TEST(AssetPattern, StarsStayInTheirFolderUnlessTold)
{
    using vrn::iface::matchAssetPattern;
    EXPECT_TRUE(matchAssetPattern("a/*", "a/b", false));
    EXPECT_FALSE(matchAssetPattern("a/*", "a/b/c", false));
    EXPECT_TRUE(matchAssetPattern("a/*", "a/b/c", true));
    // The folder rule binds stars and not the question mark, which matches a slash even here.
    EXPECT_TRUE(matchAssetPattern("a?b", "a/b", false));
    EXPECT_TRUE(matchAssetPattern("*", "", false));
    EXPECT_FALSE(matchAssetPattern("", "a", false));
    // The matcher itself respects letter case, so callers have to lower both sides first.
    EXPECT_FALSE(matchAssetPattern("A", "a", false));
    EXPECT_TRUE(matchAssetPattern("**x*", "abx", false));
    // Many stars against a long near-miss stay quick.
    const std::string text(3000, 'a');
    // The text holds no b, so no split between the stars can succeed. Trying every combination
    // would take practically forever; a matcher that retries from the latest star alone needs at
    // most about pattern length times text length steps.
    EXPECT_FALSE(matchAssetPattern("a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b", text, true));
}

TEST_F(Root, TextsAreAddedByKeyAndFormattedUpToTheFirstNul)
{
    // A null or empty key is ignored, which is why two texts are stored after four calls.
    root.addText(nullptr, L"never", nullptr, nullptr);
    root.addText("", L"never", nullptr, nullptr);
    root.addText("TXT_KEY_FORMS", L"one:two", nullptr, nullptr);
    root.addText("TXT_KEY_HELLO", L"Hello %s1 now", nullptr, nullptr);
    EXPECT_EQ(utility.textStore.size(), 2u);
    // A colon separates the forms of a text, and forms are numbered from 0.
    EXPECT_EQ(root.getNumForms(L"TXT_KEY_FORMS"), 2);
    EXPECT_EQ(root.getObjectText(L"TXT_KEY_FORMS", 1), L"two");
    EXPECT_EQ(root.getText(L"TXT_KEY_HELLO", {std::wstring(L"Ada")}), L"Hello Ada now");
    // The game core's strings end at their first NUL.
    EXPECT_EQ(root.getText(L"TXT_KEY_HELLO", {std::wstring(L"A\0da", 4)}), L"Hello A");
}

TEST_F(Root, OptionsAnswerTheOverrideThenTheSnapshotThenTheDefault)
{
    EXPECT_TRUE(root.getGraphicOption(0));
    EXPECT_FALSE(root.getGraphicOption(1));
    EXPECT_FALSE(root.getGraphicOption(-1));
    // An override of 0 means none, 1 means off and 2 means on. Options 3 and 1 are set against
    // their defaults here, so the answers can only come from the override.
    utility.graphicOptions[3].store(1); // the scripts switched option 3 off
    utility.graphicOptions[1].store(2);
    EXPECT_FALSE(root.getGraphicOption(3));
    EXPECT_TRUE(root.getGraphicOption(1));
    utility.graphicOptions[3].store(0);
    EXPECT_TRUE(root.getGraphicOption(3));
    EXPECT_FALSE(root.getGraphicOption(4));
    EXPECT_FALSE(root.getGraphicOption(70));
    // The core's table is consulted on each question: the same index answers false while the table
    // is too short and follows its entry once it is there.
    core.graphicDefaults.resize(71, false);
    core.graphicDefaults[70] = true;
    EXPECT_TRUE(root.getGraphicOption(70));

    EXPECT_TRUE(root.getPlayerOption(0)); // defaults before any snapshot
    utility.snapshotPlayerOptions(2);
    EXPECT_EQ(utility.playerOptions, (std::vector<std::uint8_t>{0, 1, 0}));
    EXPECT_FALSE(root.getPlayerOption(0));
    EXPECT_TRUE(root.getPlayerOption(1));
    EXPECT_FALSE(root.getPlayerOption(3));
    EXPECT_FALSE(root.getPlayerOption(-1));
    // Shortened to one entry, the snapshot no longer covers option 2, where it held false. The
    // answer true therefore comes from the default.
    utility.playerOptions.resize(1);
    EXPECT_TRUE(root.getPlayerOption(2)); // beyond the snapshot: the default
    // A negative player clears the snapshot instead of keeping the previous player's.
    utility.snapshotPlayerOptions(-1);
    EXPECT_TRUE(utility.playerOptions.empty());
}

TEST_F(Root, SoundsWaitForTheOutputSkipUnseenPlotsAndAreCapped)
{
    GkDLLUtilityIFaceBase& slots = root;
    // A request made before the output opens is dropped, not saved up for later.
    slots.DoSound(4); // the output is not open yet
    EXPECT_TRUE(utility.sounds.takeRequests().empty());
    EXPECT_EQ(slots.getAudioTagIndex(nullptr, 3), -1);
    EXPECT_EQ(slots.getAudioTagIndex("AS2D_NONE", -1), -1);

    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    utility.sounds.open(false);
    // A world position becomes plot units by adding half the map and dividing by the plot size: x
    // -15 gives (-15 + 20) / 10 = 0.5 and y 5 gives (5 + 10) / 10 = 1.5.
    core.makeMap(4, 2); // plot size 10: the world spans -20..20 by -10..10
    core.plot(3, 0)->visible = false;
    slots.DoSound(4);
    slots.DoSound(-1);
    // The position -1, -1 is taken as no position: the request stays a 3D one but carries no
    // coordinates.
    slots.Do3DSound(5, {-1.0f, -1.0f, 0.0f});
    slots.Do3DSound(6, {-15.0f, 5.0f, 0.0f});
    slots.Do3DSound(7, {15.0f, -5.0f, 0.0f}); // an unseen plot
    // Without an active team there is no one to hide the plot from, so the position skipped for
    // sound 7 is accepted for sound 8.
    core.activeTeam = -1;
    slots.Do3DSound(8, {15.0f, -5.0f, 0.0f});
    // An empty map gives nothing to scale by, so sound 9 is queued without a position.
    core.makeMap(0, 0);
    slots.Do3DSound(9, {1.0f, 1.0f, 0.0f});
    utility.sounds.suppress.store(1);
    slots.DoSound(10);
    utility.sounds.suppress.store(0);

    std::vector<std::string> requests;
    for (const auto& r : utility.sounds.takeRequests())
        requests.push_back(
            fmt::format("{} {}{}", r.kind == 1 ? "3d" : "2d", r.index,
                        r.position ? fmt::format(" {},{}", r.position->x, r.position->y) : ""));
    EXPECT_EQ(requests, (std::vector<std::string>{"2d 4", "3d 5", "3d 6 0.5,1.5", "3d 8 3.5,0.5", "3d 9"}));

    // Requests beyond 256 waiting ones are dropped, so a caller that never collects them cannot
    // make the queue grow without limit.
    for (int i = 0; i < 300; ++i)
        slots.DoSound(1);
    EXPECT_EQ(utility.sounds.takeRequests().size(), 256u);
}

} // namespace
