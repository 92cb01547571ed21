// Random events and what they do.
#include "gamecore/core/turns/random_events.hpp"

#include "gamecore/core/data/info_tables.hpp"
#include "gamecore/core/game/statistics.hpp"
#include "gamecore/core/players/messages.hpp"
#include "gamecore/core/players/research.hpp"

#include <string>

namespace gk {

namespace {

// Gives each living player at most one random event per call. doRandomEvents walks the events in
// table order, passes over those offered refuses, and rolls for the rest until one hits; befall
// then applies its effects and tells the player. The rolls and the choice of city share the
// synchronised generator, so the number and order of draws must be the same on every peer.
constexpr int chanceScale = 1000;

// These tests protect befall: a city event needs a city to draw from, and a research event needs a
// current research, whose number becomes an index there.
bool offered(const Player& p, const EventInfo& event)
{
    if (event.chance <= 0 || !team(p.team).hasTech(event.prereqTech))
        return false;
    if (event.needsCity() && p.cities.empty())
        return false;
    return event.research == 0 || (p.research >= 0 && canResearch(team(p.team), p.research));
}

std::wstring signedAmount(int amount, const wchar_t* what)
{
    return (amount > 0 ? L"+" : L"") + std::to_wstring(amount) + L" " + what;
}

void befall(Player& p, int eventType)
{
    const EventInfo& event = infos().events.at(eventType);
    std::wstring effects;
    const auto add = [&effects](int amount, const wchar_t* what) {
        if (amount != 0)
            effects += (effects.empty() ? L"" : L", ") + signedAmount(amount, what);
    };
    int x = -1, y = -1;
    if (event.needsCity()) {
        // The city is drawn too: the cities in id order, so every peer draws the same one.
        auto it = p.cities.begin();
        std::advance(it, game().syncRand.get(static_cast<int>(p.cities.size())));
        City& city = *it->second;
        // The sum is made in 64 bits so that it cannot overflow before it is bounded. Food 5 with
        // an event of -8 gives -3, which is held at 0.
        city.food = bounded(std::int64_t{city.food} + event.food, 0, maxStore);
        city.production = bounded(std::int64_t{city.production} + event.production, 0, maxStore);
        city.culture = bounded(std::int64_t{city.culture} + event.culture, 0, maxStore);
        city.infoDirty = true;
        x = city.x;
        y = city.y;
        add(event.food, L"food");
        add(event.production, L"production");
        add(event.culture, L"culture");
        effects = L"in " + city.name + L": " + effects;
    }
    if (event.gold != 0) {
        p.gold = bounded(std::int64_t{p.gold} + event.gold, 0, maxGold);
        add(event.gold, L"gold");
    }
    if (event.research != 0) {
        int& progress = team(p.team).research[static_cast<std::size_t>(p.research)];
        progress = bounded(std::int64_t{progress} + event.research, 0, maxStore);
        add(event.research, L"research");
    }
    noteEvent(p.id, eventType);
    tell(p.id, event.getDescription(0) + L" (" + effects + L")", x, y);
}

} // namespace

void doRandomEvents()
{
    const auto& events = infos().events;
    for (int q = 0; q < maxCivPlayers; ++q) {
        Player& p = player(q);
        if (!p.alive)
            continue;
        for (int e = 0; e < events.size(); ++e) {
            if (!offered(p, events.at(e)))
                continue;
            // A chance of 25 hits on rolls 0 to 24, or 2.5 percent.
            if (game().syncRand.get(chanceScale) < events.at(e).chance) {
                befall(p, e);
                break;
            }
        }
    }
}

} // namespace gk
