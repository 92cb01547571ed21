/*
 * Checks the theme reader from the bottom up: splitting text into tokens, filling styles and
 * globals, following names to values, finding and including files, decoding TGA pictures and
 * cutting them into skin layers. ThemeFiles writes theme texts into a temporary game folder and
 * loads them; PictureTheme adds pictures to it. Queries go from findStyle or styleFor through
 * lookup to a reader such as readColor or buildLayers, and lookup with a null style searches the
 * globals. Bad input is expected to leave a message in errors() while the rest still loads, so
 * many tests check both.
 */
#include "image_writer.hpp"
#include "temp_folder.hpp"
#include "ui/theme.hpp"

#include <algorithm>
#include <gtest/gtest.h>

using vrn::test::TempFolder;
using vrn::ui::Theme;
namespace fs = std::filesystem;

namespace {

// A theme read from one main file written in the folder's Resource folder.
struct ThemeFiles
{
    // Declared first because the two paths below are made from it while the object is being built.
    TempFolder temp;
    fs::path game = temp.makeFolder("game");
    fs::path assets = temp.makeFolder("game/Assets");

    void write(const std::string& relative, const std::string& text)
    {
        temp.write(fs::path("game") / relative, text);
    }

    // The outcome of Theme::load is not reported, which lets tests load broken texts on purpose
    // and look at errors() afterwards.
    std::unique_ptr<Theme> load(const std::string& mainText)
    {
        write("Resource/Tarq.thm", mainText);
        auto theme = std::make_unique<Theme>();
        theme->load({assets});
        return theme;
    }
};

bool hasError(const Theme& theme, const std::string& message)
{
    // The whole message must match, so rewording a message in the theme reader breaks the tests
    // that name it.
    return std::ranges::find(theme.errors(), message) != theme.errors().end();
}

TEST(ThemeLex, TokensFollowTheFormatsRules)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> tokens; // kind letter and text: I name, S string, N number, P punct
    };
    auto show = [](const std::vector<Theme::Token>& tokens) {
        std::vector<std::string> out;
        for (const auto& t : tokens) {
            if (t.kind == Theme::End)
                break;
            // The string is indexed by the token's kind, so its letters must stand in the order of
            // the enum's values. The E for End is not printed, as the loop stops there.
            const char* kinds = "EISNP";
            // to_string writes six decimals and the cut keeps five characters, so 1 shows as 1.000
            // and -5 as -5.00. The overflowing 1e999999 shows as 17976, the first digits of the
            // largest double.
            out.push_back(std::string(1, kinds[t.kind]) +
                          (t.kind == Theme::Number ? std::to_string(t.number).substr(0, 5) : t.text));
        }
        return out;
    };
    // A backslash does not escape a quote: the string ends at the second quote, and the last one
    // opens another that is empty when the text ends. A minus belongs to a number only if one
    // follows, and each byte outside ASCII is a token of its own.
    const Case cases[] = {
        {"/* note */ a = 1;", {"Ia", "P=", "N1.000", "P;"}},
        {"a = 1; /* never closed", {"Ia", "P=", "N1.000", "P;"}},
        {"a // last line", {"Ia"}},
        {"-5 +2 .5 -b", {"N-5.00", "N2.000", "N0.500", "P-", "Ib"}},
        {"a.b.c .x", {"Ia.b.c", "I.x"}},
        {"\"a\\\"b\"", {"Sa\\", "Ib", "S"}},
        {"x\xC3\xA9", {"Ix", "P\xC3", "P\xA9"}},
        {"1e999999 2,5", {"N17976", "N2.000", "P,", "N5.000"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(show(Theme::lex(c.text)), c.tokens) << c.text;
    // Even an empty text gives one token, the End, so a parser can look at the current token
    // without checking for an empty list.
    EXPECT_EQ(Theme::lex("").size(), 1u);
}

TEST(ThemeParse, StatementsFillStylesAndGlobals)
{
    ThemeFiles files;
    auto theme = files.load(R"(
        with QRX_Control_Button { .Color.Text = GColor(1 2 3); with .B { .C = 4 } }
        style S { map Foo = Other; Ignored Width = 7 : px; Empty {} Sk { layer { Image = 1 } } Child { x = 1 } }
        style S { Height = 9 }
        style Other { Foo_Bar = 11 }
        Top = "t";
    )");
    const auto& globals = theme->globals().properties;
    // Inside a with block a name that starts with a dot is joined to the block's name, its dots
    // turned into underscores; nested blocks add their part the same way, as in the B_C below.
    ASSERT_TRUE(globals.contains("QRX_Control_Button_Color_Text"));
    EXPECT_EQ(globals.at("QRX_Control_Button_Color_Text").items.size(), 3u);
    EXPECT_EQ(globals.at("QRX_Control_Button_B_C").number, 4);
    EXPECT_EQ(globals.at("Top").text, "t");

    const Theme::Style* s = theme->findStyle("S");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->properties.at("Width").number, 7) << "second name wins, the colon's word is dropped";
    EXPECT_FALSE(s->properties.contains("Ignored"));
    EXPECT_EQ(s->properties.at("Height").number, 9) << "a style named twice collects both blocks";
    EXPECT_EQ(s->properties.at("Empty").kind, Theme::Value::Object);
    EXPECT_TRUE(s->properties.at("Empty").layers.empty());
    EXPECT_EQ(s->properties.at("Sk").layers.size(), 1u);
    // A block inside a style that holds plain properties and no layers can also be found as a
    // style under its own name.
    EXPECT_TRUE(theme->findStyle("Child"));

    // Aliases that lead back to their own style end; they cannot multiply the search.
    auto loops = ThemeFiles().load("style L { map A = L; map A = L; map A = L; }");
    // Each of the three aliases leads back to L, so an unbounded search would triple at every
    // step. The ThemeFiles object is already gone by now, which does no harm because lookup works
    // on what load has parsed.
    EXPECT_EQ(loops->lookup(loops->findStyle("L"), "A_x"), nullptr);

    // The alias redirects Foo and Foo_..., not FooBar.
    EXPECT_EQ(theme->lookup(s, "Foo_Bar")->number, 11);
    EXPECT_EQ(theme->lookup(s, "FooBar"), nullptr);
    EXPECT_TRUE(theme->errors().empty()) << theme->errors().front();
}

TEST(ThemeParse, ErrorsAreKeptOnceAndCapped)
{
    ThemeFiles files;
    std::string text = "style S { a = 1 } 5 5 'x' lonely ;\n";
    // 250 different names give 250 different messages, enough to pass the cap, since repeated ones
    // would be stored only once.
    for (int i = 0; i < 250; ++i)
        text += "w" + std::to_string(i) + " ;\n";
    auto theme = files.load(text);
    // Errors do not make a load fail; the one good style at the start of the text is enough.
    EXPECT_TRUE(theme->loaded());
    EXPECT_EQ(theme->errors().size(), Theme::maxErrors);
    // A number token has no text, so both fives yield the same message with empty quotes and share
    // one entry. The two quote marks around x share the next, which puts x at index 2 and lonely
    // at 3.
    EXPECT_EQ(theme->errors()[0], "theme: unexpected ''");
    EXPECT_EQ(theme->errors()[1], "theme: unexpected '''");
    EXPECT_EQ(theme->errors()[2], "theme: unexpected x");
    EXPECT_EQ(theme->errors()[3], "theme: unexpected lonely");
}

TEST(ThemeQuery, NamesResolveThroughBoundedChainsAndColoursAndMarginsReadTheirValues)
{
    ThemeFiles files;
    auto theme = files.load(R"(
        Self = Self;
        Red = GColor(255, 0, 0);
        Ten = GColor(10);
        Named = GColor(Yellow, 3);
        Loud = GColor(900, -4, 1e300, 128);
        One = GRectMargin(3);
        Some = GRectMargin(1, "x", 3);
        style T { Pick = Red; Box = T[One]; }
    )" + [] {
        // Builds L0 = L1 up to L29 = L30 and then L30 = 5, so that L0 leads to a number only after
        // more steps than resolve takes.
        std::string chain;
        for (int i = 0; i < 30; ++i)
            chain += "L" + std::to_string(i) + " = L" + std::to_string(i + 1) + ";\n";
        return chain + "L30 = 5;";
    }());
    const Theme::Style* t = theme->findStyle("T");
    const Theme::Value* self = theme->lookup(nullptr, "Self");
    // A name that stands for itself ends the search at once and comes back as the symbol it is.
    EXPECT_EQ(theme->resolve(nullptr, self), self);
    const Theme::Value* chainEnd = theme->resolve(nullptr, theme->lookup(nullptr, "L0"));
    EXPECT_EQ(chainEnd->kind, Theme::Value::Symbol) << "a chain of 30 stops after 24 steps";
    // The value of L0 is already the symbol L1, so after 24 steps the search holds the value of
    // L24, which is the symbol L25.
    EXPECT_EQ(chainEnd->text, "L25");

    // Starting from 9, outside the valid range, makes a channel that readColor failed to write
    // show up in the checks.
    float rgb[3] = {9, 9, 9};
    float alpha = 9;
    EXPECT_TRUE(theme->readColor(t, theme->lookup(t, "Pick"), rgb, alpha));
    EXPECT_FLOAT_EQ(rgb[0], 1);
    EXPECT_FLOAT_EQ(rgb[1], 0);
    EXPECT_FLOAT_EQ(alpha, 1);
    EXPECT_TRUE(theme->readColor(t, theme->lookup(t, "Ten"), rgb, alpha));
    // Missing channels count as 0 and a missing opacity as 1, so a single argument gives a dark,
    // opaque red.
    EXPECT_FLOAT_EQ(rgb[0], 10 / 255.0f);
    EXPECT_FLOAT_EQ(rgb[1], 0);
    EXPECT_FLOAT_EQ(alpha, 1);
    EXPECT_TRUE(theme->readColor(t, theme->lookup(t, "Named"), rgb, alpha));
    EXPECT_FLOAT_EQ(rgb[1], 1);
    EXPECT_FLOAT_EQ(rgb[2], 0);
    EXPECT_TRUE(theme->readColor(t, theme->lookup(t, "Loud"), rgb, alpha));
    // Channels are limited before they are divided: 900 and 1e300 both end at 1, and -4 at 0.
    EXPECT_FLOAT_EQ(rgb[0], 1);
    EXPECT_FLOAT_EQ(rgb[1], 0);
    EXPECT_FLOAT_EQ(rgb[2], 1);
    EXPECT_NEAR(alpha, 128 / 255.0f, 1e-6);
    EXPECT_FALSE(theme->readColor(t, theme->lookup(t, "One"), rgb, alpha));

    float margin[4] = {-1, -1, -1, -1};
    // T[One] names a property by way of a style. T has no One of its own, so the global margin is
    // found, and its single number applies to all four sides.
    theme->readMargin(t, theme->lookup(t, "Box"), margin);
    EXPECT_EQ(std::vector<float>(margin, margin + 4), (std::vector<float>{3, 3, 3, 3}));
    // With several arguments each fills its own side. The string in second place and the missing
    // fourth count as 0, not as the value left from the call before.
    theme->readMargin(nullptr, theme->lookup(nullptr, "Some"), margin);
    EXPECT_EQ(std::vector<float>(margin, margin + 4), (std::vector<float>{1, 0, 3, 0}));
}

TEST(ThemeFilesTest, IncludesNestEightDeepAndStayInsideTheGame)
{
    ThemeFiles files;
    // Each file sets its own D name before including the next, so the names found afterwards show
    // how deep the reading went.
    for (int i = 1; i <= 9; ++i)
        files.write("Resource/inc" + std::to_string(i) + ".thm",
                    "D" + std::to_string(i) + " = 1; include \"inc" + std::to_string(i + 1) + ".thm\"");
    files.write("Resource/inc10.thm", "D10 = 1;");
    files.write("Shared/Skins/Mod.THM", "FromMod = 1;");
    files.write("Outside.thm", "Outside = 1;");
    // INC1 is written in capitals although the file's name is not, which shows that includes are
    // matched in any case.
    auto theme = files.load("style S {} include \"INC1.thm\" include \"mods/anything/Shared\\skins\\mod.thm\""
                            " include \"../Outside.thm\" include \"/etc/passwd\" include \"nowhere.thm\"");
    const auto& globals = theme->globals().properties;
    EXPECT_TRUE(globals.contains("D8"));
    EXPECT_FALSE(globals.contains("D9")) << "read at depth 9";
    EXPECT_TRUE(hasError(*theme, "theme file " + (files.game / "Resource/inc9.thm").string() + " not read"));
    EXPECT_TRUE(globals.contains("FromMod"))
        << "the rest of a mod path, in any case and with either separator";
    // The file does exist one folder up, so it is missing because the path was refused. The
    // message differs from the one for a file that cannot be found.
    EXPECT_FALSE(globals.contains("Outside"));
    EXPECT_TRUE(hasError(*theme, "theme path ../Outside.thm is outside the game"));
    EXPECT_TRUE(hasError(*theme, "theme path /etc/passwd is outside the game"));
    EXPECT_TRUE(hasError(*theme, "theme file nowhere.thm not found"));
}

TEST(ThemeFilesTest, ModPathsAreFoundInTheLayersFolders)
{
    ThemeFiles files;
    // This file lies directly in the game folder, not in Resource, and is still found once the
    // leading parts of the mod path are dropped.
    files.write("Skins/Mod.THM", "FromMod = 1; resource_path \"mods/x/Art\";");
    files.temp.makeFolder("game/ART");
    auto theme = files.load("style S {} include \"mods/anything/skins/mod.thm\"");
    EXPECT_TRUE(theme->globals().properties.contains("FromMod"));
    // The path comes back with the folder's spelling on disk, ART, and not that of the theme text,
    // which matters where file names are case-sensitive.
    EXPECT_EQ(theme->resourcePath(), files.game / "ART");
}

TEST(ThemeFilesTest, HostileNestingIsReportedAndTheRestLoads)
{
    ThemeFiles files;
    const std::string deepBlocks = std::string(100000, '{');
    std::string deepCall = "Deep = ";
    // Calls nested 50,000 deep would exhaust the stack of a parser that recursed without a limit.
    for (int i = 0; i < 50000; ++i)
        deepCall += "f(";
    auto theme = files.load("style Before { a = 1 }\n" + deepCall + std::string(50000, ')') +
                            ";\nstyle After { b = 2 }\nx " + deepBlocks + std::string(100000, '}') +
                            "\nstyle Last { c = 3 }");
    EXPECT_TRUE(theme->findStyle("Before"));
    // After and Last are found only if the reader, having given up on the nesting, still skips to
    // the matching closing sign instead of resuming in the middle.
    EXPECT_TRUE(theme->findStyle("After"));
    EXPECT_TRUE(theme->findStyle("Last"));
    EXPECT_TRUE(hasError(*theme, "theme: nesting deeper than 256 levels"));
}

TEST(ThemeLoad, TheMainFileIsFoundBesideOrBelowTheRoots)
{
    TempFolder temp;
    const fs::path modAssets = temp.makeFolder("mod/Assets");
    const fs::path gameAssets = temp.makeFolder("game/Assets");
    temp.write("game/Resource/Tarq.thm", "style Beside {}");
    // Resource is the third folder below Assets here, the deepest the scan reaches. The next line
    // puts another a level further down.
    temp.write("mod/Assets/x/y/RESOURCE/TARQ.THM", "style Scanned {}");
    temp.write("mod/Assets/x/y/z/Resource/tarq.thm", "style TooDeep {}");
    Theme theme;
    EXPECT_TRUE(theme.load({modAssets, gameAssets}));
    EXPECT_TRUE(theme.findStyle("Scanned")) << "the first root's scan beats the second root's exact file";
    EXPECT_FALSE(theme.findStyle("Beside"));
    // The base is the folder that holds Resource, which need not be the root or its parent.
    EXPECT_EQ(theme.baseFolder(), modAssets / "x/y");

    fs::remove(modAssets / "x/y/RESOURCE/TARQ.THM");
    Theme deeper;
    EXPECT_TRUE(deeper.load({modAssets, gameAssets}));
    EXPECT_TRUE(deeper.findStyle("Beside")) << "four folders down is not scanned";

    // Replaces the game's theme with one that has a global but no style, which does not count as
    // an interface theme.
    temp.write("game/Resource/Tarq.thm", "OnlyGlobal = 1;");
    Theme empty;
    EXPECT_FALSE(empty.load({gameAssets, temp.path() / "missing/Assets"}));
    EXPECT_TRUE(hasError(empty, "no interface theme (Resource/Tarq.thm)"));
}

using vrn::imagewriter::Bgra;
using vrn::imagewriter::tgaImage;
using vrn::imagewriter::tgaPixel;
using vrn::imagewriter::tgaRaw;
using vrn::imagewriter::tgaRun;

TEST(ThemeTga, PixelsAreFlippedWidenedAndPremultiplied)
{
    const std::vector<Bgra> topDown = {{1, 2, 3, 255}, {4, 5, 6, 255}, {7, 8, 9, 255}, {10, 11, 12, 255}};
    // The descriptor 0x00 means that the bottom row is stored first, while decoding has to return
    // the top row first. 24-bit pixels carry no alpha and get 255.
    auto bottomUp = tgaImage(2, 2, topDown, 24, 0x00, false);
    auto decoded = vrn::ui::decodeThemeTga(bottomUp.bytes());
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.pixels,
              (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255}));

    auto translucent = tgaImage(1, 1, {{200, 100, 50, 128}}, 32, 0x20, true);
    decoded = vrn::ui::decodeThemeTga(translucent.bytes());
    ASSERT_TRUE(decoded.ok);
    // Colours are multiplied by alpha and cut to whole numbers: 200 * 128 / 255 = 100.4 gives 100,
    // and 100 and 50 give 50 and 25.
    EXPECT_EQ(decoded.pixels, (std::vector<uint8_t>{100, 50, 25, 128}));
}

TEST(ThemeTga, DamagedOrOversizedFilesFail)
{
    const auto pixel = tgaPixel({1, 2, 3, 4}, 32);
    struct Case
    {
        const char* what;
        vrn::imagewriter::TgaFile file;
    };
    // Image type 10 is run-length coded true colour. Size and data are passed separately so that
    // they can disagree.
    auto rle = [&](uint16_t w, uint16_t h, vrn::imagewriter::Bytes data) {
        vrn::imagewriter::TgaFile f;
        f.imageType = 10;
        f.width = w;
        f.height = h;
        f.data = std::move(data);
        return f;
    };
    // The number of pixels written is independent of the width and height in the header, which is
    // how a file gets too little data.
    auto raw = [&](uint16_t w, uint16_t h, size_t pixels) {
        vrn::imagewriter::TgaFile f;
        f.width = w;
        f.height = h;
        for (size_t i = 0; i < pixels; ++i)
            f.data.insert(f.data.end(), pixel.begin(), pixel.end());
        return f;
    };
    // The single packet promises four pixels, but the last one lacks a byte.
    auto cutInside = rle(4, 1, tgaRun(4, pixel));
    cutInside.data.pop_back();
    auto depth16 = raw(1, 1, 1);
    depth16.depth = 16;
    // The 16385-pixel picture comes with all its data, so its width is the only reason left for it
    // to fail.
    const Case cases[] = {
        {"run-length data ending between packets", rle(4, 1, tgaRun(2, pixel))},
        {"run-length data cut inside a pixel", cutInside},
        {"raw data one pixel short", raw(2, 2, 3)},
        {"wider than 16384", raw(16385, 1, 16385)},
        {"16-bit pixels", depth16},
        {"no pixels", raw(0, 5, 0)},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(vrn::ui::decodeThemeTga(c.file.bytes()).ok) << c.what;
    // An intact file of the same size and type decodes, so the failures above come from the damage
    // and not from the way the files are built.
    EXPECT_TRUE(vrn::ui::decodeThemeTga(rle(4, 1, tgaRaw({pixel, pixel, pixel, pixel})).bytes()).ok);
    EXPECT_FALSE(vrn::ui::decodeThemeTga({1, 2, 3}).ok);
}

// A themed game with pictures in its Resource folder.
struct PictureTheme : ThemeFiles
{
    // Fills the whole picture with one colour, opaque unless told otherwise, so a test can predict
    // any pixel from that colour.
    void picture(const std::string& name, uint16_t w, uint16_t h, Bgra colour = {40, 80, 120, 255})
    {
        temp.write(fs::path("game/Resource") / name,
                   tgaImage(w, h, std::vector<Bgra>(size_t(w) * h, colour), 32, 0x20, false).bytes());
    }
};

TEST(ThemePictures, PicturesAreReadOncePerNameAndFailuresOnce)
{
    PictureTheme files;
    files.picture("Art/Box.tga", 2, 2);
    files.write("Resource/bad.tga", "not a picture");
    auto theme = files.load("style S {}");

    const Theme::Picture* box = theme->loadPicture("Art/Box.tga", std::nullopt, 1);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->id >> 56, 0x7Eu);
    // Case is ignored when the picture is looked for among those already read, so the same object
    // comes back.
    EXPECT_EQ(theme->loadPicture("ART/box.TGA", std::nullopt, 1), box);
    const Theme::Picture* slashed = theme->loadPicture("Art\\Box.tga", std::nullopt, 1);
    ASSERT_TRUE(slashed);
    EXPECT_NE(slashed, box);
    // The backslash spelling reads the file as a second picture. It needs an id of its own, or the
    // two could be mistaken for each other.
    EXPECT_NE(slashed->id, box->id);

    const Theme::Picture* half = theme->loadPicture("Art/Box.tga", Theme::Tint{1, 1, 1}, 0.5f);
    ASSERT_TRUE(half);
    // Half opacity scales the colours along with alpha, as the pixels are premultiplied: 40
    // becomes 20, and 255 becomes 127.5, cut to 127.
    EXPECT_EQ(half->pixels[0], 20);
    EXPECT_EQ(half->pixels[3], 127);
    EXPECT_EQ(box->pixels[0], 40) << "the untinted picture is unchanged";

    EXPECT_FALSE(theme->loadPicture("missing.tga", std::nullopt, 1));
    // Asked for twice on purpose: the count below shows that the failure was reported only once.
    EXPECT_FALSE(theme->loadPicture("missing.tga", std::nullopt, 1));
    EXPECT_FALSE(theme->loadPicture("bad.tga", std::nullopt, 1));
    EXPECT_FALSE(theme->loadPicture("../Resource/Art/Box.tga", std::nullopt, 1));
    EXPECT_EQ(std::ranges::count(theme->errors(), "theme picture missing.tga not found"), 1);
    EXPECT_TRUE(hasError(*theme, "theme picture bad.tga not readable"));
    EXPECT_FALSE(hasError(*theme, "theme picture bad.tga not found"));
    EXPECT_TRUE(hasError(*theme, "theme path ../Resource/Art/Box.tga is outside the game"));
}

TEST(ThemePictures, PicturesCutIntoRegionsAndLayersInheritIntoSkins)
{
    PictureTheme files;
    files.picture("grid.tga", 100, 50);
    files.picture("wide.tga", 101, 10);
    auto theme = files.load(R"(
        style S {
            Cell = GBitmap("grid.tga", HVGrid, 4, 2, 3, 1);
            Beyond = GBitmap("grid.tga", HVGrid, 4, 2, 4, 1);
            Huge = GBitmap("grid.tga", HVGrid, 4, 2, 1e12, 1);
            Narrow = GBitmap("wide.tga", Horizontal, 4, 3);
            Two { layer { Image = GBitmap("grid.tga") } layer { Center = GBitmap("grid.tga") } }
            Derived { layer { Inherit = Two } layer { Margin = GRectMargin(5) } }
            Three { layer { Inherit = Two } layer { LayerFlags = Flags(QRX_BITMAPSKIN_CENTER_FIXED) Image = GBitmap("grid.tga") } }
            Fills { layer { LayerFlags = Flags(QRX_BITMAPSKIN_CENTER_FILL) } layer { Margin = GRectMargin(1) } }
        }
        style Panel_TanPanel_Style {}
        style SF_CtrlTheme_Tarq_Control_Odd {}
    )");
    const Theme::Style* s = theme->findStyle("S");
    auto cell = theme->readImage(s, theme->lookup(s, "Cell"), std::nullopt, 1);
    ASSERT_TRUE(cell.picture);
    // Four columns and two rows cut 100 x 50 into cells of 25 x 25, so column 3 of row 1 starts at
    // (75, 25).
    EXPECT_EQ(std::vector<float>({cell.x0, cell.y0, cell.x1, cell.y1}),
              std::vector<float>({75, 25, 100, 50}));
    // Cells count from zero, so column 4 of 4 lies outside and gives no picture.
    EXPECT_FALSE(theme->readImage(s, theme->lookup(s, "Beyond"), std::nullopt, 1).picture);
    // 1e12 does not fit an int, so it has to be rejected as out of range before it is converted.
    EXPECT_FALSE(theme->readImage(s, theme->lookup(s, "Huge"), std::nullopt, 1).picture);
    auto narrow = theme->readImage(s, theme->lookup(s, "Narrow"), std::nullopt, 1);
    // 101 / 4 is cut to 25, so the last of four cells covers 75 to 100 and the final pixel column
    // stays unused.
    EXPECT_EQ(narrow.x0, 75);
    EXPECT_EQ(narrow.x1, 100);

    auto derived = theme->buildLayers(s, theme->lookup(s, "Derived"), 0);
    ASSERT_EQ(derived.size(), 2u);
    // The layer that holds only a margin adds none of its own; its 5 goes to the last inherited
    // layer, and the first keeps 0.
    EXPECT_EQ(derived[1].margin[0], 5);
    EXPECT_EQ(derived[0].margin[0], 0);
    EXPECT_EQ(theme->buildLayers(s, theme->lookup(s, "Three"), 0).size(), 3u);
    auto fills = theme->buildLayers(s, theme->lookup(s, "Fills"), 0);
    ASSERT_EQ(fills.size(), 1u) << "a fill layer without pictures stays, an empty one goes";
    EXPECT_EQ(fills[0].centreMode, Theme::Fill);

    // A game constant is translated to the theme's own style name. For other names the
    // SF_CtrlTheme_Tarq_Control_ prefix is tried as well, and a name that fits nothing gives null.
    EXPECT_EQ(theme->styleFor("PANEL_STYLE_MAIN_TAN"), theme->findStyle("Panel_TanPanel_Style"));
    EXPECT_EQ(theme->styleFor("Odd"), theme->findStyle("SF_CtrlTheme_Tarq_Control_Odd"));
    EXPECT_EQ(theme->styleFor("Nothing"), nullptr);
}

} // namespace
