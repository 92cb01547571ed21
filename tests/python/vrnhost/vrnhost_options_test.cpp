// The options and sound functions of vrnhost as the options module and the screens call them, inside
// game-core jobs, over the real game core and the sample game.
#include "audio/movie_player.hpp"
#include "core_objects.hpp"
#include "core_session.hpp"
#include "game_thread_python.hpp"
#include "gamecore/sdk/GkGame.h"
#include "gamecore/sdk/GkGlobals.h"
#include "gamecore/sdk/GkInfos.h"
#include "gamecore/sdk/GkMap.h"
#include "iface/utility.hpp"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace py = pybind11;

namespace {

using namespace vrn::test;

const std::filesystem::path sampleGame = VRN_SAMPLE_GAME;

// master, music, effects, speech, ambience, interface
std::array<float, 6> volumes()
{
    using vrn::audio::Sounds;
    // Category 1 comes before category 0 because the array follows the order of the list given to
    // set_volumes, not the category numbers. The expected arrays are compared place by place, so
    // swapping the two would mix up music and effects.
    return {Sounds::masterVolume(),    Sounds::categoryVolume(1), Sounds::categoryVolume(0),
            Sounds::categoryVolume(2), Sounds::categoryVolume(3), Sounds::categoryVolume(4)};
}

std::string typeErrorOf(const std::string& call)
{
    // The call is pasted into a lambda so that it raises inside _error_of, which SetUpTestSuite
    // must have defined by then. It therefore has to be a Python expression; a statement would not
    // parse.
    return py::cast<std::string>(evalOnGameThread("_error_of(lambda: " + call + ")"));
}

// The queued sound requests, oldest first, as "2d 4" or "3d 5 0.5,1.5"; the queue is left empty.
std::vector<std::string> takeRequests()
{
    std::vector<std::string> requests;
    // Kind 1 prints as 3d and any other kind as 2d. Coordinates follow only if the request carries
    // a position, so "3d 7" is a 3D sound without a place.
    for (const auto& r : utility().sounds.takeRequests())
        requests.push_back(
            fmt::format("{} {}{}", r.kind == 1 ? "3d" : "2d", r.index,
                        r.position ? fmt::format(" {},{}", r.position->x, r.position->y) : ""));
    return requests;
}

// The centre of a plot in world units, the map's centre at the origin: where a script's 3D sound stands.
float worldX(const GkPlot& plot)
{
    GkGlobals& globals = GkGlobals::getInstance();
    // Adding 0.5 moves from the plot's edge to its middle, and taking off half the width puts the
    // origin at the map's centre. On a map 40 plots wide, plot 0 lies at -19.5 plot sizes and plot
    // 20 at +0.5.
    return (float(plot.getX()) + 0.5f - float(globals.getMap().getGridWidth()) * 0.5f) *
           globals.getPLOT_SIZE();
}

float worldY(const GkPlot& plot)
{
    GkGlobals& globals = GkGlobals::getInstance();
    // Same shift as in worldX, with the grid's height: on 24 rows, row 0 lies at -11.5 plot sizes.
    return (float(plot.getY()) + 0.5f - float(globals.getMap().getGridHeight()) * 0.5f) *
           globals.getPLOT_SIZE();
}

// The set-up runs once for the suite, so volumes, graphic options and queued sounds carry over
// from one test to the next. A test that depends on one of them first puts it into a known state.
class VrnhostOptions : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        vrn::test::coreSession(sampleGame, std::nullopt);
        vrn::test::defineErrorOf();
    }
};

TEST_F(VrnhostOptions, EveryOptionAudioAndDiplomacyFunctionIsRegistered)
{
    const std::vector<std::string> names = {
        "profile_path",         "set_graphic_option", "reset_graphic_options",
        "set_volumes",          "audio_play",         "audio_play_id",
        "audio_play_at",        "audio_talk_music",   "movie_playable",
        "diplo_version",        "diplo_who",          "diplo_player",
        "diplo_data",           "diplo_comment",      "diplo_set_ai_string",
        "diplo_set_ai_comment", "diplo_ai_text",      "diplo_clear_user",
        "diplo_add_user",       "diplo_user",         "diplo_start_trade",
        "diplo_end_trade",      "diplo_show_all",     "diplo_trading",
        "diplo_our_empty",      "diplo_their_empty",  "diplo_at_war",
        "diplo_is_ai_offer",    "diplo_set_ai_offer", "diplo_offer",
        "diplo_counter",        "diplo_implement",    "diplo_declare_war",
        "diplo_event",          "diplo_annual",       "diplo_vassal_tribute",
        "diplo_close",          "diplo_items",        "diplo_cancel",
        "diplo_toggle",         "diplo_max_gold"};
    ASSERT_EQ(names.size(), 41u);
    // The None default turns a missing name into False instead of an AttributeError, so the loop
    // goes on and reports each absent function by name.
    for (const std::string& name : names)
        EXPECT_TRUE(py::cast<bool>(evalOnGameThread("callable(getattr(vrnhost, '" + name + "', None))")))
            << name;
    // Of the 41 names, 32 start with diplo_. Counting them in the module as well catches a diplo_
    // function that was registered but not added to the list above.
    EXPECT_EQ(py::cast<int>(evalOnGameThread("len([n for n in dir(vrnhost) if n.startswith('diplo_')])")),
              32);
}

TEST_F(VrnhostOptions, SetVolumesCopiesTheFirstSixClampsAndDefaultsTheRestToOne)
{
    struct Case
    {
        // Python source for the argument, pasted into the call as it stands.
        const char* levels;
        std::array<float, 6> expected;
    };
    // Levels are held to 0 through 1, so 2.0 becomes 1 and -1.0 becomes 0. Infinities clamp the
    // same way, while NaN, which has no nearer end, becomes 1. The seventh and eighth levels are
    // ignored.
    const Case cases[] = {
        {"[0.5]", {0.5f, 1, 1, 1, 1, 1}},
        {"[2.0, -1.0]", {1, 0, 1, 1, 1, 1}},
        {"[0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8]", {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}},
        {"[]", {1, 1, 1, 1, 1, 1}},
        {"[float('nan'), 0.25, float('-inf'), float('inf')]", {1, 0.25f, 0, 1, 1, 1}},
        {"[0, 1, 0]", {0, 1, 0, 1, 1, 1}},            // ints are numbers too
        {"(0.25, 0.75)", {0.25f, 0.75f, 1, 1, 1, 1}}, // any sequence of numbers but a string
    };
    for (const Case& c : cases) {
        // Starting from 0.3, a value that no case expects, shows that the ones for missing levels
        // are written by the call and not left over from the case before.
        vrn::audio::Sounds::setVolumes(0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f);
        execOnGameThread(std::string("vrnhost.set_volumes(") + c.levels + ")");
        EXPECT_EQ(volumes(), c.expected) << c.levels;
    }

    // Anything but a sequence of numbers is refused before a level changes.
    vrn::audio::Sounds::setVolumes(0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f);
    // In the first call a valid 0.5 precedes the bad item, so a version that stored levels while
    // reading them would leave the master volume at 0.5 and fail the comparison below. The last
    // call shows that the list is taken by position, not by keyword.
    for (const char* call :
         {"vrnhost.set_volumes([0.5, 'a'])", "vrnhost.set_volumes('0.5')", "vrnhost.set_volumes(0.5)",
          "vrnhost.set_volumes([None])", "vrnhost.set_volumes(levels=[0.5])"})
        EXPECT_EQ(typeErrorOf(call), "TypeError") << call;
    EXPECT_EQ(volumes(), (std::array<float, 6>{0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f}));
    // The volumes are static state of Sounds, so full volume is put back for whatever runs next in
    // this process.
    vrn::audio::Sounds::setVolumes(1, 1, 1, 1, 1, 1);
}

TEST_F(VrnhostOptions, GraphicOptionsOverrideTheDefaultsInsideTheTableOnly)
{
    GkGlobals& globals = GkGlobals::getInstance();
    const int count = globals.getNumGraphicOptions();
    ASSERT_GT(count, 1);
    execOnGameThread("vrnhost.reset_graphic_options()");
    // Option 0 is set to the opposite of its default, so the value read back can come only from
    // the override.
    const bool firstDefault = globals.getGraphicOptionInfo(0).getDefault();

    execOnGameThread(fmt::format("vrnhost.set_graphic_option(0, {})", firstDefault ? "False" : "True"));
    // A slot holds 0 for no override, 1 for off and 2 for on. With a default of true the script
    // passes False, the slot becomes 1 and getGraphicOption answers false.
    EXPECT_EQ(utility().graphicOptions[0].load(), firstDefault ? 1 : 2);
    EXPECT_EQ(utility().getGraphicOption(0), !firstDefault);
    // Index 63 is still accepted, and None counts as false, which stores 1 and not the 0 of an
    // unset slot.
    execOnGameThread("vrnhost.set_graphic_option(63, True); vrnhost.set_graphic_option(1, None)");
    EXPECT_EQ(utility().graphicOptions[63].load(), 2);
    EXPECT_EQ(utility().graphicOptions[1].load(), 1);

    std::array<std::uint8_t, vrn::iface::Utility::graphicOptionCount> before{};
    for (std::size_t i = 0; i < before.size(); ++i)
        before[i] = utility().graphicOptions[i].load();
    // Indexes 64 and -1 are just outside the table and are ignored without an exception, whereas a
    // float index is a TypeError. The snapshot shows that neither kind of call touched a slot.
    execOnGameThread("vrnhost.set_graphic_option(64, True); vrnhost.set_graphic_option(-1, False)");
    EXPECT_EQ(typeErrorOf("vrnhost.set_graphic_option(2.0, True)"), "TypeError");
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(utility().graphicOptions[i].load(), before[i]) << i;

    execOnGameThread("vrnhost.reset_graphic_options()");
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(utility().graphicOptions[i].load(), 0) << i;
    // With the slots back at 0, getGraphicOption falls through to the default in the game's option
    // info.
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(utility().getGraphicOption(i), globals.getGraphicOptionInfo(i).getDefault()) << i;
}

TEST_F(VrnhostOptions, SoundsAreQueuedByIdByNameAndAtVisiblePlots)
{
    vrn::test::startNewGame({"Continents", "WORLDSIZE_DUEL", 3, 2});
    vrn::test::beginPlay();
    // The requests wait for the frame that plays them: an output without a device keeps them queued.
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    utility().sounds.open(true);
    // Drops whatever starting the game has queued, since the list below is compared as a whole and
    // in order.
    takeRequests();

    GkGlobals& globals = GkGlobals::getInstance();
    const int team = globals.getGame().getActiveTeam();
    ASSERT_NE(team, -1);
    GkMap& map = globals.getMap();
    const GkPlot* seen = nullptr;
    const GkPlot* unseen = nullptr;
    for (int i = 0; i < map.numPlots(); ++i) {
        // Each plot overwrites one of the two pointers, so they end on the last visible and the
        // last unseen plot. Either stays null if the map has no such plot, which the assertion
        // after the loop catches.
        const GkPlot* plot = map.plotByIndex(i);
        (plot->isVisible(team, false) ? seen : unseen) = plot;
    }
    ASSERT_TRUE(seen != nullptr && unseen != nullptr);
    // Table 0 holds the 2D scripts and table 1 the 3D ones. The indexes found here are what the
    // queued requests must carry.
    const int click = utility().audioTables.findScript(0, "AS2D_CLICK");
    const int sword = utility().audioTables.findScript(1, "AS3D_SWORD");
    ASSERT_TRUE(click >= 0 && sword >= 0);

    // Sixteen calls leave ten requests. Nothing is queued for the id -1, the empty name, the
    // unknown script, the talk music of -1, or the two 3D sounds at the unseen plot. A 2D sound
    // given a place is queued without it. Row 100000 lies off the map, yet its request is kept.
    execOnGameThread(fmt::format(R"(
vrnhost.audio_play_id(7, 4)
vrnhost.audio_play_id(7, 0)
vrnhost.audio_play_id(8, 1)
vrnhost.audio_play_id(-1, 4)
vrnhost.audio_play("AS2D_CLICK")
vrnhost.audio_play(b"AS3D_SWORD")
vrnhost.audio_play("")
vrnhost.audio_play("AS2D_NO_SUCH_SCRIPT")
vrnhost.audio_play_at("AS3D_SWORD", {0}, {1})
vrnhost.audio_play_at("AS3D_SWORD", {2}, {3})
vrnhost.audio_play_at("AS2D_CLICK", {2}, {3})
vrnhost.audio_play_at("AS3D_SWORD", 3, 100000)
vrnhost.audio_talk_music(-1, -1)
vrnhost.audio_play_id(9, 4, {4}, {5})
vrnhost.audio_play_id(9, 4, {6}, {7})
vrnhost.audio_play_id(9, 1, {6}, {7})
)",
                                 unseen->getX(), unseen->getY(), seen->getX(), seen->getY(), worldX(*unseen),
                                 worldY(*unseen), worldX(*seen), worldY(*seen)));
    // audio_play_id takes world units, but its request comes back in plots: the world position of
    // plot 5 returns as 5.5, the same form that audio_play_at gives for whole plot coordinates.
    EXPECT_EQ(takeRequests(),
              (std::vector<std::string>{
                  "3d 7", "2d 7", "2d 8", fmt::format("2d {}", click), fmt::format("3d {}", sword),
                  fmt::format("3d {} {},{}", sword, seen->getX() + 0.5f, seen->getY() + 0.5f),
                  fmt::format("2d {}", click), fmt::format("3d {} 3.5,100000.5", sword),
                  fmt::format("3d 9 {},{}", seen->getX() + 0.5f, seen->getY() + 0.5f), "2d 9"}));

    for (const char* call : {"vrnhost.audio_play_id(7.0, 4)", "vrnhost.audio_play_id(7, kind=4)",
                             "vrnhost.audio_play_at('AS3D_SWORD', 1.5, 2)", "vrnhost.audio_play(None)"})
        EXPECT_EQ(typeErrorOf(call), "TypeError") << call;
    EXPECT_TRUE(takeRequests().empty());
}

TEST_F(VrnhostOptions, OnlyALooseMovieCanBePlayed)
{
    const vrn::assets::AssetResolver& resolver = *utility().resolver;
    // A file that lies only in an archive: the movie player could not open it.
    const auto archived =
        resolver.resolveKey(vrn::assets::AssetResolver::normalizeKey("XML/Art/SampleArtDefines.xml"));
    // An empty path on a resolved entry marks a file without a place of its own on disk.
    ASSERT_TRUE(archived && archived->path.empty());
    // Whether movies can be decoded depends on the build, so the loose movie is expected to match
    // this value instead of plain true.
    const bool decoders = vrn::audio::MoviePlayer::available();

    EXPECT_EQ(py::cast<bool>(evalOnGameThread("vrnhost.movie_playable('Assets/Movies/Intro.mp4')")),
              decoders);
    // The same movie given as bytes, with a backslash, other letter case and no Assets prefix. The
    // four backslashes here reach the resolver as one.
    EXPECT_EQ(py::cast<bool>(evalOnGameThread("vrnhost.movie_playable(b'movies\\\\INTRO.mp4')")), decoders);
    EXPECT_FALSE(py::cast<bool>(evalOnGameThread("vrnhost.movie_playable('XML/Art/SampleArtDefines.xml')")));
    EXPECT_FALSE(py::cast<bool>(evalOnGameThread("vrnhost.movie_playable('Movies/Missing.mp4')")));
}

TEST_F(VrnhostOptions, TheProfileLivesInMyGamesOfTheDocumentsFolder)
{
    // The process id keeps test processes running side by side out of each other's folder.
    const std::filesystem::path documents =
        std::filesystem::temp_directory_path() / fmt::format("vrnhost-documents-{}", ::getpid());
    std::filesystem::remove_all(documents);
    const char* home = std::getenv("HOME");
    // The value is copied because the pointer from getenv may no longer be valid once setenv or
    // unsetenv has run.
    const std::optional<std::string> savedHome = home ? std::optional<std::string>(home) : std::nullopt;
    const char* xdg = std::getenv("XDG_DOCUMENTS_DIR");
    const std::optional<std::string> savedXdg = xdg ? std::optional<std::string>(xdg) : std::nullopt;

    ::setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
    const std::filesystem::path profile = py::cast<std::string>(evalOnGameThread("vrnhost.profile_path()"));
    EXPECT_EQ(profile, documents / "My Games" / "vantorel" / "profile.ini");
    // Asking for the path creates the folders leading to it, although the documents folder itself
    // was removed above.
    EXPECT_TRUE(std::filesystem::is_directory(profile.parent_path()));
    EXPECT_FALSE(std::filesystem::exists(profile)); // the options module writes it

    // Without a Documents folder there is no profile to load or save.
    ::setenv("XDG_DOCUMENTS_DIR", "", 1);
    ::unsetenv("HOME");
    EXPECT_EQ(py::cast<std::string>(evalOnGameThread("vrnhost.profile_path()")), "");

    // A variable that was unset before is unset again, not left empty, because the environment is
    // shared by the whole process.
    savedHome ? ::setenv("HOME", savedHome->c_str(), 1) : ::unsetenv("HOME");
    savedXdg ? ::setenv("XDG_DOCUMENTS_DIR", savedXdg->c_str(), 1) : ::unsetenv("XDG_DOCUMENTS_DIR");
    std::filesystem::remove_all(documents);
}

} // namespace
