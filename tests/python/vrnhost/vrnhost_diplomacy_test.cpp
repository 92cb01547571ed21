// The diplomacy functions of vrnhost as the diplomacy screen calls them, inside game-core jobs, over an
// encounter that the real game core queued for the player at the screen.
#include "core_objects.hpp"
#include "core_session.hpp"
#include "game_thread_python.hpp"
#include "gamecore/sdk/GkGame.h"
#include "gamecore/sdk/GkGlobals.h"
#include "gamecore/sdk/GkPlayer.h"
#include "host/game_core_loader.hpp"
#include "iface/utility.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <new>
#include <string>

namespace py = pybind11;

namespace {

using namespace vrn::test;

const std::filesystem::path sampleGame = VRN_SAMPLE_GAME;

std::uint32_t revision()
{
    return utility().diplomacy.revision;
}

std::string repr(const std::string& expression)
{
    return py::cast<std::string>(evalOnGameThread("repr(" + expression + ")"));
}

bool teamsAtWar()
{
    return atWar(player(0).getTeam(), player(1).getTeam());
}

// The game core's parameters for a talk with `other`, made by the core itself, handed to the engine
// through the root interface as the core hands them over, and opened for player 0 as the screens open
// them.
void openEncounter(int other, int data)
{
    using Construct = void (*)(GkDiploParameters*, int);
    const auto construct =
        reinterpret_cast<Construct>(dlsym(vrn::host::gameCoreModule(), "_ZN17GkDiploParametersC1Ei"));
    ASSERT_NE(construct, nullptr);
    auto* parameters = static_cast<GkDiploParameters*>(::operator new(sizeof(GkDiploParameters)));
    construct(parameters, other);
    parameters->m_data = data;
    utility().beginDiplomacy(parameters, static_cast<PlayerTypes>(0));
    ASSERT_EQ(player(0).getDiplomacy().size(), 1u);
    utility().diplomacy.begin(player(0).popFrontDiplomacy(), 0);
    ASSERT_TRUE(utility().diplomacy.isOpen());
}

class VrnhostDiplomacy : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        vrn::test::coreSession(sampleGame, std::nullopt);
        vrn::test::defineErrorOf();
    }

    void SetUp() override
    {
        vrn::test::startNewGame({"Continents", "WORLDSIZE_DUEL", 3, 2});
        vrn::test::beginPlay();
        // Leaders who talk have met; only teams that met may go to war.
        vrn::test::meet(player(0).getTeam(), player(1).getTeam());
        utility().diplomacy.close();
        ASSERT_FALSE(teamsAtWar());
    }

    void TearDown() override { utility().diplomacy.close(); }
};

TEST_F(VrnhostDiplomacy, EachFunctionBumpsTheRevisionExactlyWhenItShould)
{
    openEncounter(1, 42);
    // The functions alone: the game's script, which answers a new comment with new answers through these
    // same functions, stays out.
    execOnGameThread("import GkDiplomacyInterface as _talk\n_refresh = _talk.refresh\n_talk.refresh = lambda "
                     "args: None\n");
    struct Case
    {
        const char* call;
        std::uint32_t bumps;
        const char* result; // its repr
    };
    const Case cases[] = {
        {"vrnhost.diplo_who()", 0, "1"},
        {"vrnhost.diplo_player()", 0, "0"},
        {"vrnhost.diplo_data()", 0, "42"},
        {"vrnhost.diplo_set_ai_string('NO_SUCH_KEY', None)", 1, "None"},
        {"vrnhost.diplo_ai_text()", 0, "'NO_SUCH_KEY'"},
        {"vrnhost.diplo_set_ai_comment(2)", 1, "None"},
        {"vrnhost.diplo_comment()", 0, "2"},
        {"vrnhost.diplo_add_user(1, 2, 3, 'NO_SUCH_KEY', None)", 1, "None"},
        {"vrnhost.diplo_user()", 0, "[(1, 2, 3, 'NO_SUCH_KEY')]"},
        {"vrnhost.diplo_clear_user()", 1, "None"},
        {"vrnhost.diplo_set_ai_offer(True)", 1, "None"},
        {"vrnhost.diplo_is_ai_offer()", 0, "True"},
        {"vrnhost.diplo_start_trade(False)", 1, "None"},
        {"vrnhost.diplo_show_all(False)", 1, "None"},
        {"vrnhost.diplo_trading()", 0, "(True, False, False)"},
        {"vrnhost.diplo_end_trade()", 1, "None"},
        {"vrnhost.diplo_trading()", 0, "(False, False, False)"},
        // Gold per turn from them for nothing: the leader refuses, and the screen still redraws.
        {"vrnhost.diplo_toggle(True, False, 1, 0, 1)", 1, "None"},
        {"vrnhost.diplo_offer()", 1, "False"},
        {"vrnhost.diplo_their_empty()", 0, "False"},
        {"vrnhost.diplo_our_empty()", 0, "True"},
        {"vrnhost.diplo_annual()", 0, "False"},
        {"vrnhost.diplo_vassal_tribute()", 0, "False"},
        {"vrnhost.diplo_at_war()", 0, "False"},
        {"vrnhost.diplo_cancel(1, 0)", 0, "(False, '')"}, // no running deal is shown
        {"vrnhost.diplo_declare_war()", 0, "None"},
        {"vrnhost.diplo_close()", 1, "None"},
        {"vrnhost.diplo_who()", 0, "-1"},
    };
    for (const Case& c : cases) {
        const std::uint32_t before = revision();
        EXPECT_EQ(repr(c.call), c.result) << c.call;
        EXPECT_EQ(revision() - before, c.bumps) << c.call;
    }
    EXPECT_EQ(py::cast<std::uint32_t>(evalOnGameThread("vrnhost.diplo_version()")), revision());
    execOnGameThread("_talk.refresh = _refresh\n");

    // The declaration went into the game's message queue, which the engine runs before the next update.
    EXPECT_FALSE(teamsAtWar());
    utility().runQueuedMessages();
    EXPECT_TRUE(teamsAtWar());
}

TEST_F(VrnhostDiplomacy, AClosedEncounterAnswersItsClosedValuesAndSendsNothing)
{
    const struct
    {
        const char* call;
        std::uint32_t bumps;
        const char* result;
    } cases[] = {
        {"vrnhost.diplo_who()", 0, "-1"},
        {"vrnhost.diplo_data()", 0, "-1"},
        {"vrnhost.diplo_offer()", 0, "False"},
        {"vrnhost.diplo_at_war()", 0, "False"},
        {"vrnhost.diplo_annual()", 0, "False"},
        {"vrnhost.diplo_max_gold(True, False)", 0, "0"},
        {"vrnhost.diplo_max_gold(False, True)", 0, "0"},
        {"[vrnhost.diplo_items(t, o) for t in (True, False) for o in (True, False)]", 0, "[[], [], [], []]"},
        {"vrnhost.diplo_toggle(False, False, 0, 0, 5)", 0, "None"},
        {"vrnhost.diplo_our_empty()", 0, "True"},
        {"vrnhost.diplo_counter()", 0, "False"},
        {"vrnhost.diplo_declare_war()", 0, "None"},
        {"vrnhost.diplo_event(1, -1, -1)", 1, "None"}, // 1 declares war when sent
        {"vrnhost.diplo_set_ai_comment(3)", 1, "None"},
    };
    for (const auto& c : cases) {
        const std::uint32_t before = revision();
        EXPECT_EQ(repr(c.call), c.result) << c.call;
        EXPECT_EQ(revision() - before, c.bumps) << c.call;
    }
    utility().runQueuedMessages();
    EXPECT_FALSE(teamsAtWar());
}

TEST_F(VrnhostDiplomacy, TextsAreFormattedWithTheScriptsArguments)
{
    openEncounter(1, -1);
    execOnGameThread(R"(
vrnhost.diplo_set_ai_string('TXT_KEY_TRADE_PLAYER_HAS', ('Bo',))
assert vrnhost.diplo_ai_text() == 'Bo has', vrnhost.diplo_ai_text()
vrnhost.diplo_set_ai_string(b'TXT_KEY_TRADE_YOU_HAVE', None)
assert vrnhost.diplo_ai_text() == 'You have'
vrnhost.diplo_set_ai_string('TXT_KEY_TRADE_YOU_HAVE', 7)  # not a sequence: no arguments
assert vrnhost.diplo_ai_text() == 'You have'
vrnhost.diplo_add_user(4, 5, 6, 'TXT_KEY_UNITS_LEFT', [3])
vrnhost.diplo_add_user(7, 8, 9, None, None)
assert vrnhost.diplo_user() == [(4, 5, 6, '3 units left'), (7, 8, 9, '')], vrnhost.diplo_user()
)");
    // An argument that is no text and no number stops the call before anything changes.
    const std::uint32_t before = revision();
    for (const char* call : {"vrnhost.diplo_set_ai_string('TXT_KEY_TRADE_PLAYER_HAS', [None])",
                             "vrnhost.diplo_add_user(1, 2, 3, 'TXT_KEY_UNITS_LEFT', [object()])"})
        EXPECT_EQ(repr("_error_of(lambda: " + std::string(call) + ")"), "'RuntimeError'") << call;
    for (const char* call :
         {"vrnhost.diplo_set_ai_comment(2.0)", "vrnhost.diplo_toggle(True, False, 0, 1.5, 0)",
          "vrnhost.diplo_show_all(show=True)", "vrnhost.diplo_items(True)"})
        EXPECT_EQ(repr("_error_of(lambda: " + std::string(call) + ")"), "'TypeError'") << call;
    EXPECT_EQ(revision(), before);
    EXPECT_EQ(repr("vrnhost.diplo_ai_text()"), "'You have'");
}

TEST_F(VrnhostDiplomacy, TogglingPutsItemsInOnceAndDualItemsInBothOffers)
{
    openEncounter(1, -1);
    execOnGameThread(R"(
def offered(theirs):
    return [(row[0], row[1]) for row in vrnhost.diplo_items(theirs, True)]
def table(theirs):
    return [(row[0], row[1]) for row in vrnhost.diplo_items(theirs, False) if not row[4]]
gold = [row for row in vrnhost.diplo_items(False, False) if row[0] == 0]
assert len(gold) == 1 and gold[0][2:] == ('Gold (%d)' % gold[0][1], '', False, False), gold

vrnhost.diplo_set_ai_offer(True)
vrnhost.diplo_toggle(False, False, 0, 99, 5)   # gold: the amount is the datum
vrnhost.diplo_toggle(False, False, 0, 1, 7)    # gold is one item whatever its amount
vrnhost.diplo_toggle(False, False, 3, 1, 50)   # a technology: the datum, not the amount
assert offered(False) == [(0, 5), (3, 1)], offered(False)
assert offered(True) == [] and not vrnhost.diplo_is_ai_offer()
assert vrnhost.diplo_items(False, True)[0][2:] == ('Gold (5)', '', False, False)
assert all(item[0] != 0 for item in table(False))   # an offered item leaves its table

vrnhost.diplo_toggle(False, False, 8, 0, 0)    # open borders bind both sides
assert offered(False)[-1] == (8, 0) and offered(True) == [(8, 0)]
vrnhost.diplo_toggle(True, False, 8, 0, 0)     # already in their offer: nothing new
assert offered(True) == [(8, 0)] and offered(False).count((8, 0)) == 1
vrnhost.diplo_toggle(True, True, 8, 0, 0)      # taken out of one, it leaves both
assert offered(True) == [] and (8, 0) not in offered(False)
vrnhost.diplo_toggle(False, True, 0, 12345, 0)
assert offered(False) == [(3, 1)]
assert (0, gold[0][1]) in table(False)
)");
}

TEST_F(VrnhostDiplomacy, AnAcceptedOfferBecomesADealThatTheScreenShowsAndCannotCancelYet)
{
    openEncounter(1, -1);
    const int theirGold = player(1).AI_maxGoldTrade(0);
    const int ourGoldPerTurn = player(0).AI_maxGoldPerTurnTrade(1);
    EXPECT_EQ(py::cast<int>(evalOnGameThread("vrnhost.diplo_max_gold(True, False)")), theirGold);
    EXPECT_EQ(py::cast<int>(evalOnGameThread("vrnhost.diplo_max_gold(False, True)")), ourGoldPerTurn);

    // One gold a turn from us for nothing: the leader takes it, the offers empty and a deal runs.
    std::uint32_t before = revision();
    execOnGameThread("vrnhost.diplo_toggle(False, False, 1, 0, 1)");
    EXPECT_EQ(repr("vrnhost.diplo_offer()"), "True");
    EXPECT_GE(revision() - before, 2u);
    EXPECT_EQ(repr("(vrnhost.diplo_our_empty(), vrnhost.diplo_their_empty(), vrnhost.diplo_annual())"),
              "(True, True, True)");

    // The running deals fill the offers; while they are shown the offers cannot be edited.
    execOnGameThread("vrnhost.diplo_start_trade(True)");
    EXPECT_EQ(repr("vrnhost.diplo_trading()"), "(True, True, True)");
    EXPECT_EQ(repr("[row[:2] for row in vrnhost.diplo_items(False, True)]"), "[(1, 1)]");
    before = revision();
    EXPECT_EQ(repr("vrnhost.diplo_toggle(False, True, 1, 0, 1)"), "None");
    EXPECT_EQ(revision(), before);
    EXPECT_EQ(repr("vrnhost.diplo_our_empty()"), "False");
    const std::string cancel = repr("vrnhost.diplo_cancel(1, 1)");
    EXPECT_EQ(cancel.rfind("(False, '", 0), 0u) << cancel;
    EXPECT_NE(cancel.find("The deal can be cancelled in 10 turns."), std::string::npos) << cancel;

    // Showing all items, or leaving trade, puts the running deals away.
    execOnGameThread("vrnhost.diplo_show_all(True)");
    EXPECT_EQ(repr("(vrnhost.diplo_trading(), vrnhost.diplo_our_empty())"), "((True, True, False), True)");
    execOnGameThread("vrnhost.diplo_start_trade(True); vrnhost.diplo_end_trade()");
    EXPECT_EQ(repr("(vrnhost.diplo_trading(), vrnhost.diplo_our_empty())"), "((False, True, False), True)");

    // A diplomacy event of an open encounter goes to the game core: 1 declares war.
    execOnGameThread("vrnhost.diplo_event(1, -1, -1)");
    EXPECT_TRUE(teamsAtWar());
    EXPECT_EQ(repr("vrnhost.diplo_at_war()"), "True");
}

} // namespace
