// The soundscape the camera's place wants: a revealed city on the plot or next to it, else the plot's
// feature, improvement and terrain, each only when its table knows it.
#include "host/play_sound.hpp"

#include <gtest/gtest.h>
#include <map>

namespace vrn::host {
namespace {

// Terrains 0 and 1 sound 10 and 11, terrain 2 none; feature 0 sounds 20, feature 1 none; improvement 0
// sounds 30; era 0's city sizes sound 40, 41 and 42, era 1 knows no size 2.
audio::SoundscapeTables tables()
{
    audio::SoundscapeTables t;
    t.terrain = {10, 11, -1};
    t.feature = {20, -1};
    t.improvement = {30};
    // The outer index is the era and the inner one the city size; -1 stands for no sound, as in
    // the other tables.
    t.cityByEra = {{40, 41, 42}, {50, 51, -1}};
    return t;
}

TEST(Soundscape, TheCityNearestInReadingOrderThenFeatureImprovementAndTerrainDecide)
{
    using Places = std::map<std::pair<int32_t, int32_t>, SoundscapePlace>;
    // Revealed grass with no feature, improvement or city: terrain 1 sounds 11, so an expected 11
    // below means that everything ahead of the terrain was passed over.
    SoundscapePlace grass{true, 1, -1, -1, false, -1, -1};
    // The place is taken by value, so a change made for one case leaves `grass` as it was for the
    // others.
    auto with = [](SoundscapePlace place, auto change) {
        change(place);
        return place;
    };
    const auto city = [&](int32_t era, int32_t size, bool revealed = true) {
        return with(grass, [&](SoundscapePlace& p) {
            p.city = true;
            p.cityEra = era;
            p.citySize = size;
            p.revealed = revealed;
        });
    };
    const struct
    {
        const char* name;
        Places places;
        // The first two numbers are floored to find the plot, so 5.5 is plot 5 and -0.5 is plot
        // -1, where cutting off the fraction would give 0. The third is the distance: 25 is still
        // heard, 25.5 is not.
        audio::Sounds::Listener listener;
        // -1 means that no soundscape is wanted. Reading order beats closeness for cities: the one
        // at (4, 4) gives 50 although the listener stands on the city at (5, 5), which would give
        // 42. A city without a sound does not end the search: with era 4 unknown at (5, 5), the
        // city at (6, 5) still gives 40.
        int32_t expected;
    } cases[] = {
        {"terrain alone", {{{5, 5}, grass}}, {5.5f, 5.5f, 9}, 11},
        {"too far away", {{{5, 5}, grass}}, {5.5f, 5.5f, 25.5f}, -1},
        {"25 plots away still hears", {{{5, 5}, grass}}, {5.5f, 5.5f, 25}, 11},
        {"no plot there", {{{5, 5}, grass}}, {7.5f, 5.5f, 9}, -1},
        {"not revealed", {{{5, 5}, with(grass, [](auto& p) { p.revealed = false; })}}, {5.5f, 5.5f, 9}, -1},
        {"a point left of 0 floors to -1", {{{-1, 5}, grass}}, {-0.5f, 5.5f, 9}, 11},
        {"feature before improvement",
         {{{5, 5}, with(grass, [](auto& p) { p.feature = 0, p.improvement = 0; })}},
         {5.5f, 5.5f, 9},
         20},
        {"a silent feature passes to the improvement",
         {{{5, 5}, with(grass, [](auto& p) { p.feature = 1, p.improvement = 0; })}},
         {5.5f, 5.5f, 9},
         30},
        {"a terrain the table lacks",
         {{{5, 5}, with(grass, [](auto& p) { p.terrain = 7; })}},
         {5.5f, 5.5f, 9},
         -1},
        {"a silent terrain", {{{5, 5}, with(grass, [](auto& p) { p.terrain = 2; })}}, {5.5f, 5.5f, 9}, -1},
        {"a neighbouring city", {{{5, 5}, grass}, {{6, 6}, city(0, 1)}}, {5.5f, 5.5f, 9}, 41},
        {"the first city in reading order",
         {{{5, 5}, city(0, 2)}, {{4, 4}, city(1, 0)}},
         {5.5f, 5.5f, 9},
         50},
        {"a hidden city is not heard", {{{5, 5}, grass}, {{4, 5}, city(0, 0, false)}}, {5.5f, 5.5f, 9}, 11},
        {"a city two plots off is not heard", {{{5, 5}, grass}, {{7, 5}, city(0, 0)}}, {5.5f, 5.5f, 9}, 11},
        {"an era without the size falls through", {{{5, 5}, city(1, 2)}}, {5.5f, 5.5f, 9}, 11},
        {"an unknown era falls through", {{{5, 5}, city(4, 0)}, {{6, 5}, city(0, 0)}}, {5.5f, 5.5f, 9}, 40},
    };
    for (const auto& c : cases) {
        const Places& places = c.places;
        // A plot missing from the map answers with nothing, so each case lists only the plots that
        // matter and the neighbours looked up around them count as absent.
        const SoundscapePlaces lookup = [&places](int32_t x, int32_t y) -> std::optional<SoundscapePlace> {
            const auto found = places.find({x, y});
            return found == places.end() ? std::nullopt : std::optional(found->second);
        };
        EXPECT_EQ(chooseSoundscape(tables(), c.listener, lookup), c.expected) << c.name;
    }
}

} // namespace
} // namespace vrn::host
