// What a world builder changes through Python beyond the land: a plot's feature only where it grows, a
// plot's owner with the culture to keep it and never a city's plot for another, and the settings a
// scenario writes back (start era, difficulty). Driven as the world builder's scripts drive the core.
#include "core_objects.hpp"
#include "core_session.hpp"
#include "gamecore/sdk/GkGameCore.h"
#include "python/python_host.hpp"

#include <gtest/gtest.h>
#include <string>

namespace {

using namespace vrn::test;

// Every script starts with gk, gc and m bound, so the tests use them without importing. A failed
// Python assert is expected to come back as false, which is why the callers wrap this in
// ASSERT_TRUE.
bool python(const std::string& source)
{
    return vrn::python::runPython(
        "import GkPythonExtensions as gk\ngc = gk.GyGlobalContext()\nm = gk.GyMap()\n" + source);
}

class WorldEdits : public ::testing::Test
{
protected:
    // The session is set up once for the suite while each test gets a new game, so plots changed
    // by one test don't reach the next.
    static void SetUpTestSuite() { coreSession(VRN_SAMPLE_GAME, std::nullopt); }
    void SetUp() override { startNewGame({"Continents", "WORLDSIZE_DUEL", 3, 2}); }
};

// The next() calls have no default, so a map lacking either plot fails the script instead of
// skipping the checks. Forest on grass takes variety 1 but refuses 2 and -1; as a feature, -1
// clears the plot while -2 and 999 are refused. The lambda reads the loop variables late, which is
// harmless because refused() calls it within the same pass.
TEST_F(WorldEdits, AFeatureGrowsOnlyOnItsTerrainsInOneOfItsVarieties)
{
    // A flat grassland plot and a water plot of the map, found by the script.
    ASSERT_TRUE(python(R"(
plots = [m.plotByIndex(i) for i in range(m.numPlots())]
grass = next(p for p in plots if p.getTerrainType() == gc.getInfoTypeForString('TERRAIN_GRASS') and not p.isCity())
water = next(p for p in plots if p.isWater())
forest, ice = gc.getInfoTypeForString('FEATURE_FOREST'), gc.getInfoTypeForString('FEATURE_ICE')
def refused(change):
    try:
        change()
    except ValueError:
        return True
    return False
grass.setFeatureType(forest, 1)
assert (grass.getFeatureType(), grass.getFeatureVariety()) == (forest, 1)
cases = [(grass, ice, 0), (grass, forest, 2), (grass, forest, -1), (grass, 999, 0), (grass, -2, 0),
         (water, forest, 0)]
for plot, feature, variety in cases:
    assert refused(lambda: plot.setFeatureType(feature, variety)), (feature, variety)
assert (grass.getFeatureType(), grass.getFeatureVariety()) == (forest, 1), 'a refusal changes nothing'
water.setFeatureType(ice)
assert water.getFeatureType() == ice and water.getFeatureVariety() == 0
grass.setFeatureType(-1, 0)
assert grass.getFeatureType() == -1
)"));
}

TEST_F(WorldEdits, TerritoryGoesToAPlayerWithTheCultureToHoldItAndACitysPlotStaysItsOwners)
{
    // The land list is taken before the city is founded, and its first, second and last plots play
    // separate parts. Since founding may already claim land[1], its owner is set to 0 explicitly
    // before the culture is read. Owner -1 clears both players' culture on an ordinary plot but is
    // refused on the city's. The AssertionError inside the try is not a ValueError, so an accepted
    // bad owner still fails the script.
    ASSERT_TRUE(python(R"(
plots = [m.plotByIndex(i) for i in range(m.numPlots())]
land = [p for p in plots if not p.isWater() and p.getOwner() < 0]
city = gc.getPlayer(0).initCity(land[0].getX(), land[0].getY())
cityPlot = city.plot()
far = land[-1]
team1 = gc.getPlayer(1).getTeam()
far.setOwner(1)
assert far.getOwner() == 1 and far.getCulture(1) >= 1 and far.isRevealed(team1, False)
# Player 0's culture on the plot is matched, so that the border stays until a city outgrows it.
next_to = land[1]
next_to.setOwner(0)
before = next_to.getCulture(0)
assert before >= 1
next_to.setOwner(1)
assert next_to.getOwner() == 1 and next_to.getCulture(1) >= before
next_to.setOwner(-1)
assert next_to.getOwner() == -1 and next_to.getCulture(0) == 0 and next_to.getCulture(1) == 0
for plot, owner in ((cityPlot, 1), (cityPlot, -1), (far, 19), (far, -2), (far, 17)):
    try:
        plot.setOwner(owner)
        raise AssertionError('taken: %d' % owner)
    except ValueError:
        pass
cityPlot.setOwner(0)
assert cityPlot.getOwner() == 0 and far.getOwner() == 1
)"));
}

TEST_F(WorldEdits, TheGameAnswersTheStartEraAndTheDifficultiesItWasSetUpWith)
{
    GkInitCore& setup = GkGlobals::getInstance().getInitCore();
    // The game's own difficulty is expected to equal the active player's, while player 1 is
    // compared with its own slot.
    const int era = setup.m_era, human = setup.getHandicap(setup.m_activePlayer), ai = setup.getHandicap(1);
    ASSERT_GE(era, 0);
    // The numbers are pasted into the script as literals, and the expression after each comma is
    // the assert message, showing the value actually returned.
    ASSERT_TRUE(python("game = gk.GyGame()\n"
                       "assert game.getStartEra() == " +
                       std::to_string(era) +
                       ", game.getStartEra()\n"
                       "assert game.getHandicapType() == " +
                       std::to_string(human) +
                       ", game.getHandicapType()\n"
                       "assert gc.getPlayer(1).getHandicapType() == " +
                       std::to_string(ai) + "\n"));
}

} // namespace
