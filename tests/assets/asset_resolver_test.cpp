/*
 * Checks the asset resolver and its file helpers, mostly against small game folders that each test
 * writes itself, and at the end against the sample game of the build. Game creates the layer
 * folders, its loose and archive methods fill them, and a resolver is then built over the result.
 * A resolver reads the archives' indexes when constructed and remembers answers per key, so the
 * order of writing files, building a resolver and asking it matters. File contents often name
 * their source, so the text read back tells which copy won.
 */
#include "assets/asset_resolver.hpp"
#include "temp_folder.hpp"
#include "tools/zpk_writer/zpk_writer.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <thread>

namespace vrn {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;
using test::text;
using tools::ZpkSource;

// A game folder in the real layout, filled per test.
struct Game
{
    // Declared first because game and mod are initialised from its path.
    TempFolder folder;
    fs::path game = folder.path() / "game";
    fs::path mod = folder.path() / "game/Iron Vale/Mods/Sample/Assets";

    // The layer folders exist even when a test puts nothing in them.
    Game()
    {
        for (const char* layer : {"Assets", "Graywatch/Assets", "Iron Vale/Assets"})
            fs::create_directories(game / layer);
        fs::create_directories(mod);
    }
    // Returns the path on disk in the spelling given, for tests to compare with what the resolver
    // reports.
    fs::path loose(const std::string& layer, const std::string& relative, std::string_view content) const
    {
        return folder.write(fs::path("game") / layer / relative, content);
    }
    fs::path archive(const std::string& layer, const std::string& name,
                     const std::vector<ZpkSource>& entries) const
    {
        // Archives lie directly in the layer's folder, and the entry names go in exactly as the
        // test spells them.
        return folder.write(fs::path("game") / layer / name, tools::buildZpk(entries));
    }
};

ZpkSource entry(std::string name, std::string_view content)
{
    return ZpkSource{std::move(name), std::vector<uint8_t>(content.begin(), content.end()), 0};
}

TEST(AssetResolver, KeysDropTheAssetsFolderDoubledSlashesAndBackslashesAndTurnLowerCase)
{
    // The cases fix the order of the steps. Leading slashes and a leading "./" go before "assets/"
    // is looked for, so "./Assets/x.dds" loses both while "assets/./x" keeps its "./". The folder
    // is dropped once, as "assets/assets/x" shows, and only with its slash, as plain "assets"
    // shows. Dots further in, a leading "../" and a trailing slash stay, so refusing such keys is
    // left to the lookup.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Assets\\Art\\Units\\Warrior.NIF", "art/units/warrior.nif"},
        {"//Xml/GlobalDefines.xml", "xml/globaldefines.xml"},
        {"./Assets/x.dds", "x.dds"},
        {"assets/./x", "./x"},
        {"Assets/", ""},
        {"sounds/", "sounds/"},
        {"", ""},
        {"\\", ""},
        {"Ab\\\\Cd//Ef", "ab/cd/ef"},
        {"./", ""},
        {"assets", "assets"},
        {"ASSETS/X", "x"},
        {"assets/assets/x", "assets/x"},
        {"a/./b", "a/./b"},
        {"../x", "../x"},
        {"dir/", "dir/"},
        {"\xC3\x89T\xC3\xA9", "\xC3\x89t\xC3\xA9"}, // bytes from 0x80 up stay
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(assets::AssetResolver::normalizeKey(input), expected) << input;
}

TEST(AssetResolver, LayersAreSearchedModThenExpansionsThenBase)
{
    Game g;
    // A.xml lies loose in the base and archived in Iron Vale; B.xml lies loose in two layers. The
    // layer decides before the kind of storage does, so the archived A.xml must win over the loose
    // one below it.
    g.loose("Assets", "XML/A.xml", "base loose");
    g.archive("Iron Vale/Assets", "IV.zpk", {entry("Assets\\XML\\A.xml", "iron vale archive")});
    g.loose("Graywatch/Assets", "XML/B.xml", "graywatch loose");
    g.loose("Assets", "XML/B.xml", "base loose");

    const assets::AssetResolver plain(g.game);
    // A location's layer is an index into this list: 0 is Iron Vale, 1 Graywatch, 2 the base.
    EXPECT_EQ(plain.roots(), (std::vector<fs::path>{g.game / "Iron Vale/Assets", g.game / "Graywatch/Assets",
                                                    g.game / "Assets"}));
    const auto a = plain.resolve("Assets/XML/A.xml");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->key, "xml/a.xml");
    EXPECT_EQ(a->layer, 0u);
    // An archived hit has an archive and an entry but no path; a loose hit, like b below, has a
    // path and no archive.
    EXPECT_TRUE(a->path.empty());
    ASSERT_NE(a->archive, nullptr);
    EXPECT_EQ(a->entry->name, "Assets\\XML\\A.xml");
    // The display name joins the archive's path and the normalised key, not the entry's own
    // spelling.
    EXPECT_EQ(a->displayName(), (g.game / "Iron Vale/Assets/IV.zpk").string() + ":xml/a.xml");
    EXPECT_EQ(text(plain.read(*a)), "iron vale archive");

    const auto b = plain.resolve("xml\\b.xml");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->layer, 1u);
    EXPECT_EQ(b->archive, nullptr);
    EXPECT_EQ(b->path, g.game / "Graywatch/Assets/XML/B.xml");
    EXPECT_EQ(b->displayName(), b->path.string());
    EXPECT_EQ(text(plain.read(*b)), "graywatch loose");

    g.loose("Iron Vale/Mods/Sample/Assets", "xml/a.xml", "mod loose");
    // The mod is given at construction, so it takes a second resolver. The mod becomes layer 0 and
    // moves the others down by one.
    const assets::AssetResolver modded(g.game, g.mod);
    EXPECT_EQ(modded.roots().size(), 4u);
    const auto moddedA = modded.resolve("xml/a.xml");
    ASSERT_TRUE(moddedA);
    EXPECT_EQ(moddedA->layer, 0u);
    EXPECT_EQ(text(modded.read(*moddedA)), "mod loose");
}

TEST(AssetResolver, LooseBeforeArchivesAndArchivesInSortedNameOrder)
{
    Game g;
    // Names sort by byte, capitals first: B.zpk, C.ZPK, a.zpk. So x.txt comes from B and z.txt
    // from C although a.zpk holds both, and the loose y.txt wins over two archives.
    g.archive("Assets", "a.zpk", {entry("x.txt", "a"), entry("y.txt", "a"), entry("z.txt", "a")});
    g.archive("Assets", "B.zpk", {entry("x.txt", "B"), entry("y.txt", "B")});
    g.archive("Assets", "C.ZPK", {entry("z.txt", "C")}); // the extension matches in any case
    g.loose("Assets", "y.txt", "loose");
    // Its text is no archive, so opening it as one would make the constructor below throw.
    g.loose("Assets", "notes.zpk.txt", "not an archive");

    const assets::AssetResolver resolver(g.game);
    EXPECT_EQ(text(resolver.read(*resolver.resolve("x.txt"))), "B");
    EXPECT_EQ(text(resolver.read(*resolver.resolve("y.txt"))), "loose");
    EXPECT_EQ(text(resolver.read(*resolver.resolve("z.txt"))), "C");
}

TEST(AssetResolver, LooseFilesAreFoundWhateverTheirCaseOnDisk)
{
    // Files and folders that differ only in case need a file system that tells case apart.
    Game g;
    const auto mixed = g.loose("Assets", "XML/GameInfo/CivInfos.XML", "mixed");
    g.loose("Assets", "Art/Foo.dds", "upper");
    g.loose("Assets", "Art/foo.dds", "lower");
    g.loose("Assets", "Art/ZZ.dds", "ZZ");
    g.loose("Assets", "Art/Zz.dds", "Zz");

    const assets::AssetResolver resolver(g.game);
    const auto found = resolver.resolve("xml/gameinfo/civinfos.xml");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->path, mixed);
    // Names that differ only in case: the key's own spelling first, else the smallest name.
    EXPECT_EQ(text(resolver.read(*resolver.resolve("art/foo.dds"))), "lower");
    // No file is spelled "zz.dds", so the smallest name by byte wins: "ZZ" comes before "Zz"
    // because 'Z' is less than 'z'.
    EXPECT_EQ(text(resolver.read(*resolver.resolve("art/zz.dds"))), "ZZ");

    // Folders whose names differ only in case are all searched, in the same order.
    g.loose("Assets", "Sounds/first.wav", "Sounds");
    g.loose("Assets", "SOUNDS/only.wav", "SOUNDS");
    g.loose("Assets", "SOUNDS/first.wav", "SOUNDS");
    g.loose("Assets", "sounds/Deep/Last.wav", "sounds");
    const assets::AssetResolver again(g.game);
    // The folder "sounds" matches the key's spelling and is searched first, but has no first.wav.
    // "SOUNDS" comes next, before "Sounds", and answers.
    EXPECT_EQ(text(again.read(*again.resolve("sounds/first.wav"))), "SOUNDS");
    EXPECT_EQ(text(again.read(*again.resolve("sounds/only.wav"))), "SOUNDS");
    EXPECT_EQ(text(again.read(*again.resolve("sounds/deep/last.wav"))), "sounds");
}

TEST(AssetResolver, KeysThatNameNoFile)
{
    Game g;
    g.loose("Assets", "XML/A.xml", "a");
    g.folder.write("game/outside.xml", "outside the layers");
    g.folder.write("secret.txt", "outside the game");

    const assets::AssetResolver resolver(g.game);
    // Keys go to resolveKey as they stand, without normalising, so a leading slash or a backslash
    // is enough to fail. The rest are empty, name a folder, climb with ".." or are absolute.
    // "xml/../xml/a.xml" would lead back to a real file and is refused all the same: ".." is
    // rejected, not worked out.
    for (const std::string& key : std::vector<std::string>{
             "", "xml", "xml/", "xml/./", "../outside.xml", "xml/../xml/a.xml", "xml/..", "../../secret.txt",
             "..\\outside.xml", "/xml/a.xml", "\\xml\\a.xml", (g.folder.path() / "secret.txt").string()}) {
        EXPECT_FALSE(resolver.resolveKey(key)) << key;
    }
    // resolve normalises first, which leaves an empty key here and "../outside.xml" in the next
    // line; neither may find anything.
    EXPECT_FALSE(resolver.resolve("Assets/"));
    EXPECT_FALSE(resolver.resolve("Assets/../outside.xml"));
    // A single dot inside a key, unlike "..", does no harm to the lookup.
    EXPECT_TRUE(resolver.resolveKey("xml/./a.xml"));
}

TEST(AssetResolver, AnswersAreKeptForTheWholeRun)
{
    Game g;
    const auto hit = g.loose("Assets", "hit.txt", "hit");
    const assets::AssetResolver resolver(g.game);

    // This miss is what gets remembered: the file written next has the same key and still is not
    // found.
    EXPECT_FALSE(resolver.resolve("late.txt"));
    g.loose("Assets", "late.txt", "late");
    g.loose("Assets", "Later.txt", "later");
    g.loose("Assets", "Fresh/Late.txt", "new folder");
    EXPECT_FALSE(resolver.resolve("late.txt"));
    // Only keys already looked up keep their answer: files and folders added after their folder was
    // listed are found by the keys that ask for them first.
    ASSERT_TRUE(resolver.resolve("later.txt"));
    EXPECT_EQ(text(resolver.read(*resolver.resolve("fresh/late.txt"))), "new folder");

    ASSERT_TRUE(resolver.resolve("hit.txt"));
    // The remembered location outlives its file. resolve goes on returning it, and the missing
    // file shows up when it is read, as an error naming the path.
    fs::remove(hit);
    const auto stale = resolver.resolve("hit.txt");
    ASSERT_TRUE(stale);
    try {
        resolver.read(*stale);
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "cannot open " + hit.string());
    }
}

// Each case has a copy at the place that should win and, in the first four, another at a place
// searched later. The order shown is the model's own folder, the name as given, Art/Shared,
// Art/Interface/TeamColor and Art/Terrain/PlotTextures.
TEST(AssetResolver, ResolveTextureFallsBackBesideTheModelThenAsNamedThenSharedFolders)
{
    Game g;
    for (const char* file :
         {"Art/Units/Warrior/Near.dds", "Art/Units/Shared/Near.tga", "Art/Units/Warrior/Both.tga",
          "Art/Units/Shared/Both.tga", "Art/Units/Shared/AsNamed.tga", "Art/Shared/AsNamed.tga",
          "Art/Shared/Shared.dds", "Art/Interface/TeamColor/Shared.tga", "Art/Interface/TeamColor/Flag.dds",
          "Art/Terrain/PlotTextures/Grass.dds", "Textures/Plain", "Root.dds"})
        g.loose("Assets", file, file);
    const assets::AssetResolver resolver(g.game);
    const std::string model = "art/units/warrior/warrior.nif";

    const std::vector<std::tuple<std::string, std::string, std::string>> cases{
        {model, "Art/Units/Shared/Near.tga", "art/units/warrior/near.dds"},
        {model, "Art/Units/Shared/Both.tga", "art/units/warrior/both.tga"},
        {model, "Art/Units/Shared/AsNamed.tga", "art/units/shared/asnamed.tga"},
        {model, "Elsewhere/Shared.tga", "art/shared/shared.dds"},
        {model, "Flag.TGA", "art/interface/teamcolor/flag.dds"},
        {model, "Textures/Grass", "art/terrain/plottextures/grass.dds"},
        {model, "Textures/Plain", "textures/plain"},
        {"warrior.nif", "Root.tga", "root.dds"}, // a model without a folder looks beside it at the top
    };
    for (const auto& [referencing, name, expected] : cases) {
        const auto found = resolver.resolveTexture(referencing, name);
        ASSERT_TRUE(found) << name;
        EXPECT_EQ(found->key, expected) << name;
    }
    // Normalised to an empty key, which names no texture.
    EXPECT_FALSE(resolver.resolveTexture(model, "Assets/"));
    EXPECT_FALSE(resolver.resolveTexture(model, "Missing.tga"));
}

TEST(AssetResolver, ReadsArchiveEntriesAndRefusesRangesPastTheEnd)
{
    Game g;
    auto bytes =
        tools::buildZpk({entry("whole.bin", "0123456789"), entry("cut.bin", "tail"), entry("empty.bin", "")});
    // cut.bin now runs one byte past the end, and the empty entry's offset lies past it.
    bytes.resize(bytes.size() - 1);
    const auto path = g.folder.write("game/Assets/data.zpk", bytes);

    const assets::AssetResolver resolver(g.game);
    EXPECT_EQ(text(resolver.read(*resolver.resolve("whole.bin"))), "0123456789");
    // Nothing has to be read for an empty entry, so its offset past the end is no error.
    EXPECT_TRUE(resolver.read(*resolver.resolve("empty.bin")).empty());
    // The damaged entry is still found, under any case; the fault appears when its bytes are read.
    const auto cut = resolver.resolve("CUT.bin");
    ASSERT_TRUE(cut);
    try {
        resolver.read(*cut);
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), path.string() + ": short read of cut.bin");
    }

    // An archive gone from disk reads like a short read; an empty entry still reads as nothing.
    fs::remove(path);
    try {
        resolver.read(*resolver.resolve("whole.bin"));
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), path.string() + ": short read of whole.bin");
    }
    EXPECT_TRUE(resolver.read(*resolver.resolve("empty.bin")).empty());
}

TEST(AssetResolver, ArchivesWithHugeRangesAreRefusedBeforeAllocating)
{
    Game g;
    std::vector<uint8_t> bytes{4, 0, 0, 0, 'Z', 'P', 'K', '_', 0, 1, 0, 0, 0, 1, 0, 0, 0, 'b', 0, 0, 0};
    bytes.insert(bytes.end(), 8, 0);
    bytes.insert(bytes.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0xFF}); // size and offset near 4 GiB
    const auto path = g.folder.write("game/Assets/huge.zpk", bytes);
    // Construction accepts the index in spite of the entry's range; the refusal comes from read.
    const assets::AssetResolver resolver(g.game);
    try {
        resolver.read(*resolver.resolve("a"));
        // The message must be that of a short read. An attempt to allocate the stated size could
        // throw std::bad_alloc instead, which is no std::runtime_error and would escape the catch
        // below.
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), path.string() + ": short read of a");
    }
}

TEST(AssetResolver, BrokenArchiveStopsConstructionNamingTheArchive)
{
    // A wrong magic, an index cut inside an entry's name, a name length of 0: whatever the fault, the
    // message names the archive, which the index reader alone does not know.
    const std::string header("\4\0\0\0ZPK_\0\1\0\0\0", 13);
    const struct
    {
        std::string bytes;
        std::string message;
    } cases[] = {
        {std::string("\4\0\0\0ZPKX\0\0\0\0\0", 13), ": not an ZPK archive"},
        {header + std::string("\12\0\0\0\1\2\3", 7), ": unexpected end of data at offset 0x11"},
        {header + std::string(8, '\0'), ": bad ZPK name length 0 at offset 0x11"},
    };
    for (const auto& c : cases) {
        // A new folder for each case, so that one broken archive does not stop the next.
        Game g;
        const auto path = g.folder.write("game/Graywatch/Assets/Assets0.zpk", c.bytes);
        try {
            assets::AssetResolver resolver(g.game);
            // Unlike FAIL, this does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << c.message;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), path.string() + c.message);
        }
    }
}

TEST(AssetResolver, FindAllListsOneLocationPerKeyInKeyOrder)
{
    Game g;
    // X, A and Z each exist more than once, in different layers or kinds of storage. ".py" with
    // nothing before the extension, the .pyc file and the entry with ".." in its name must not be
    // listed at all.
    g.loose("Assets", "Python/Screens/X.Py", "base x");
    g.loose("Assets", "Python/A.py", "base a");
    g.loose("Assets", ".py", "no extension");
    g.loose("Assets", "Python/notes.pyc", "other extension");
    g.archive("Assets", "p.zpk",
              {entry("Python\\A.py", "base archive a"), entry("Python\\Z.PY", "z"),
               entry("python/z.py", "second z"), entry("Python\\..\\Up.py", "dotdot")});
    g.loose("Graywatch/Assets", "Python/Z.py", "graywatch z");
    g.archive("Iron Vale/Assets", "i.zpk", {entry("Python/Screens/x.py", "iron vale x")});

    const assets::AssetResolver resolver(g.game);
    const auto lower = resolver.findAll(".py");
    std::vector<std::string> keys;
    std::vector<std::string> contents;
    for (const auto& location : lower) {
        keys.push_back(location.key);
        contents.push_back(text(resolver.read(location)));
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"python/a.py", "python/screens/x.py", "python/z.py"}));
    // Per key the same copy wins as in a lookup: the loose base file over the base archive, the
    // Iron Vale archive over the loose base file, and Graywatch's Z.py over both archived ones.
    EXPECT_EQ(contents, (std::vector<std::string>{"base a", "iron vale x", "graywatch z"}));
    EXPECT_EQ(lower.at(1).layer, 0u);
    EXPECT_EQ(lower.at(2).path, g.game / "Graywatch/Assets/Python/Z.py");

    // The extension is matched in any case and the keys stay in lower case.
    const auto upper = resolver.findAll(".PY");
    ASSERT_EQ(upper.size(), lower.size());
    for (size_t i = 0; i < upper.size(); ++i)
        EXPECT_EQ(upper[i].key, lower[i].key);

    Game g2;
    g2.loose("Assets", "Python/Screens/X.Py", "x");
    const assets::AssetResolver loose(g2.game);
    ASSERT_EQ(loose.findAll(".py").size(), 1u);
    EXPECT_EQ(loose.findAll(".py")[0].key, "python/screens/x.py");
    // The key is in lower case while the path keeps the spelling on disk, which is needed to open
    // the file where case counts.
    EXPECT_EQ(loose.findAll(".py")[0].path, g2.game / "Assets/Python/Screens/X.Py");
}

// The listing is kept between calls while no folder changes. Folders stamped long ago make it trusted; a
// file added or removed anywhere below changes its folder's time and the next call lists it anew.
TEST(AssetResolver, FindAllSeesFilesAddedAndRemovedSinceTheLastListing)
{
    Game g;
    g.loose("Assets", "Python/A.py", "a");
    // B.py's folder, three levels below the layer's root, so changes there test the deepest
    // listing.
    const fs::path deep = g.loose("Assets", "Python/Screens/Deep/B.py", "b").parent_path();
    const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    // Names each folder by hand, since writing a file gives its folder a new time. It has to run
    // after the files are written, and a folder added to the test belongs in this list too.
    const auto settleEveryFolder = [&] {
        for (const fs::path& folder :
             {g.game / "Assets", g.game / "Assets/Python", g.game / "Assets/Python/Screens", deep,
              g.game / "Graywatch/Assets", g.game / "Iron Vale/Assets"})
            fs::last_write_time(folder, longAgo);
    };
    settleEveryFolder();
    const assets::AssetResolver resolver(g.game);
    const auto keys = [&resolver] {
        std::vector<std::string> found;
        for (const auto& location : resolver.findAll(".py"))
            found.push_back(location.key);
        return found;
    };
    EXPECT_EQ(keys(), (std::vector<std::string>{"python/a.py", "python/screens/deep/b.py"}));
    // Nothing has changed in between, so this answer may come from the kept listing and must equal
    // the first.
    EXPECT_EQ(keys(), (std::vector<std::string>{"python/a.py", "python/screens/deep/b.py"}));

    // Adding a file changes the time of its own folder, not of those above it. Checking just the
    // layer's root would miss C.py.
    g.loose("Assets", "Python/Screens/Deep/C.py", "c");
    EXPECT_EQ(keys(), (std::vector<std::string>{"python/a.py", "python/screens/deep/b.py",
                                                "python/screens/deep/c.py"}));
    // Puts back the very times the folders had at the first listing. The old list of two files
    // must not return, hence the check for three.
    settleEveryFolder();
    EXPECT_EQ(keys().size(), 3u);
    // This time the change is in a folder halfway down, and a removal must be noticed like an
    // addition.
    fs::remove(g.game / "Assets/Python/A.py");
    EXPECT_EQ(keys(), (std::vector<std::string>{"python/screens/deep/b.py", "python/screens/deep/c.py"}));
}

TEST(AssetResolver, ConcurrentLookupsAgreeWithOneThread)
{
    Game g;
    std::vector<std::string> keys;
    // The remainder by 3 decides where a file lies: 0 is loose in the base, 1 is in Graywatch's
    // archive below, 2 is nowhere. So hits of both kinds and misses are mixed over five folders.
    for (int i = 0; i < 40; ++i) {
        const std::string name = "Folder" + std::to_string(i % 5) + "/File" + std::to_string(i) + ".xml";
        if (i % 3 == 0)
            g.loose("Assets", name, name);
        keys.push_back(assets::AssetResolver::normalizeKey(name));
    }
    std::vector<ZpkSource> entries;
    for (int i = 1; i < 40; i += 3)
        entries.push_back(
            entry("Folder" + std::to_string(i % 5) + "\\File" + std::to_string(i) + ".xml", "archived"));
    g.archive("Graywatch/Assets", "g.zpk", entries);

    // Asked from one thread, this resolver gives the answers the others are measured by. A miss is
    // kept as an empty optional, so misses are compared too.
    const assets::AssetResolver reference(g.game);
    std::vector<std::optional<std::string>> expected;
    for (const auto& key : keys) {
        const auto found = reference.resolveKey(key);
        expected.push_back(found ? std::optional(text(reference.read(*found))) : std::nullopt);
    }

    // A resolver nobody has asked yet, so the threads meet while its answers are first being
    // worked out.
    const assets::AssetResolver shared(g.game);
    // Sized before the threads start and written by each thread in its own slot, so it needs no
    // lock.
    std::vector<std::vector<std::optional<std::string>>> seen(8);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round) {
                std::vector<std::optional<std::string>> answers;
                for (size_t k = 0; k < keys.size(); ++k) {
                    // Each thread starts 7 keys after the one before, so they ask for different
                    // keys at the same moment and still cover all 40.
                    const auto& key = keys[(k + t * 7) % keys.size()];
                    const auto found = shared.resolveKey(key);
                    answers.push_back(found ? std::optional(text(shared.read(*found))) : std::nullopt);
                }
                // Brings the answers back into key order. Thread 1 starts at key 7, so key 0 is
                // answered at position 33; the last 7 answers move to the front.
                std::rotate(answers.begin(), answers.end() - static_cast<long>((t * 7) % keys.size()),
                            answers.end());
                seen[t] = std::move(answers);
                // A thread stops at its first wrong round and leaves that round in its slot, where
                // the comparison after the join reports it.
                if (seen[t] != expected)
                    return;
            }
        });
    }
    // The slots may be read once their threads have ended.
    for (auto& thread : threads)
        thread.join();
    for (const auto& answers : seen)
        EXPECT_EQ(answers, expected);
    // Guards against a test that agrees on nothing found: 14 loose files (0, 3, ... 39) and 13
    // archived ones (1, 4, ... 37) make 27.
    EXPECT_EQ(std::count_if(expected.begin(), expected.end(), [](const auto& a) { return a.has_value(); }),
              27);
}

TEST(AssetResolver, FilesAreReadWholeOrRefusedByNameAndLowerCasingLeavesNonAsciiBytes)
{
    TempFolder folder;
    const auto file = folder.write("Data.bin", std::vector<uint8_t>{0, 1, 2, 255});
    EXPECT_EQ(assets::readFileBytes(file), (std::vector<uint8_t>{0, 1, 2, 255}));
    // An empty file is a valid result and not a failure to read.
    EXPECT_TRUE(assets::readFileBytes(folder.write("empty", "")).empty());
    try {
        assets::readFileBytes(folder.path() / "none");
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "cannot open " + (folder.path() / "none").string());
    }
    try {
        // On Linux a folder can be opened for reading, so a successful open is not proof of a
        // file; the refusal must read like that of a missing one.
        assets::readFileBytes(folder.path());
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "cannot open " + folder.path().string());
    }
    // The two bytes of the accented letter are left alone, while the Z after them is lowered.
    EXPECT_EQ(assets::toLowerAscii("AbC-\xC3\x89Z"), "abc-\xC3\x89z");
    EXPECT_EQ(assets::toUtf8(fs::path("Dir/\xC3\xA9t\xC3\xA9.txt")), "Dir/\xC3\xA9t\xC3\xA9.txt");
}

// The sample game as the build lays it out.
TEST(AssetResolver, TheSampleGameFindsItsFilesInArchivesAndLooseFoldersThroughItsLayers)
{
    // The path comes from the build as a macro, and the test only reads from this folder.
    const fs::path game = VRN_SAMPLE_GAME;
    const assets::AssetResolver plain(game);
    ASSERT_EQ(plain.roots().size(), 3u);

    const auto defines = plain.resolve("Assets/XML/GlobalDefines.xml");
    ASSERT_TRUE(defines);
    EXPECT_NE(defines->archive, nullptr);
    EXPECT_EQ(defines->archive->path().filename(), "IronVale0.zpk");
    // The text inside the file confirms which layer's copy was read, beyond the archive's name.
    EXPECT_NE(text(plain.read(*defines)).find("<DefineTextVal>iron vale archive</DefineTextVal>"),
              std::string::npos);

    const auto forges = plain.resolve("xml/sampleforges.xml");
    ASSERT_TRUE(forges);
    EXPECT_EQ(forges->archive, nullptr);
    EXPECT_NE(text(plain.read(*forges)).find("<Description>loose</Description>"), std::string::npos);

    for (const char* key :
         {"xml/globaldefinesschema.xml", "xml/gameinfo/sampleeras.xml", "xml/gameinfo/samplewatchtowers.xml",
          "xml/text/sampletext.xml", "xml/art/sampleartdefines.xml"})
        EXPECT_TRUE(plain.resolveKey(key)) << key;
    // This file belongs to the mod, which this resolver was not given; the one below finds it.
    EXPECT_FALSE(plain.resolveKey("xml/art/sampleharborart.xml"));

    const assets::AssetResolver modded(game, game / "Iron Vale/Mods/Harbor Lights/Assets");
    ASSERT_EQ(modded.roots().size(), 4u);
    EXPECT_NE(text(modded.read(*modded.resolve("xml/globaldefines.xml"))).find("harbor lights"),
              std::string::npos);
    const auto harbor = modded.resolveKey("xml/art/sampleharborart.xml");
    ASSERT_TRUE(harbor);
    // The entry keeps the spelling and backslashes of the archive although the key was in lower
    // case with slashes.
    EXPECT_EQ(harbor->entry->name, "Assets\\XML\\Art\\SampleHarborArt.xml");

    // Each file once, from the top layer that has it, whatever else the sample carries.
    std::map<std::string, std::vector<assets::AssetResolver::Location>> found;
    for (const auto& location : modded.findAll(".xml"))
        found[location.key].push_back(location);
    for (const char* key :
         {"xml/globaldefines.xml", "xml/globaldefinesschema.xml", "xml/sampleforges.xml",
          "xml/gameinfo/sampleeras.xml", "xml/gameinfo/samplewatchtowers.xml", "xml/text/sampletext.xml",
          "xml/art/sampleartdefines.xml", "xml/art/sampleharborart.xml"})
        ASSERT_EQ(found[key].size(), 1u) << key;
    EXPECT_EQ(found["xml/globaldefines.xml"].at(0).layer, 0u);
    EXPECT_EQ(found["xml/globaldefines.xml"].at(0).archive, nullptr);
    // With the mod as layer 0, layer 1 is Iron Vale.
    EXPECT_EQ(found["xml/sampleforges.xml"].at(0).layer, 1u);
    EXPECT_EQ(found["xml/sampleforges.xml"].at(0).archive, nullptr);
    ASSERT_NE(found["xml/text/sampletext.xml"].at(0).archive, nullptr);
    EXPECT_EQ(found["xml/text/sampletext.xml"].at(0).archive->path().filename(), "Graywatch0.zpk");
}

} // namespace
} // namespace vrn
