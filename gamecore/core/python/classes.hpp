#pragma once
// The core's classes in Python (the module GkPythonExtensions): one registrar per class or family. Objects
// that stand for game things hold their position or (owner, id), never a pointer, so a Python object that
// outlives its unit answers as none.
#include "gamecore/core/data/info_tables.hpp"
#include "gamecore/core/game/state.hpp"

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <string>

namespace py = pybind11;

namespace gk::pyclasses {

constexpr auto reference = py::return_value_policy::reference;

inline py::str wideText(const std::wstring& text)
{
    // The engine's wide text is UTF-16 held one unit per character.
    const std::u16string units(text.begin(), text.end());
    return py::cast(units);
}

struct GlobalContext
{};
struct GameObject
{};
struct MapObject
{};
struct ArtFileMgr
{};
struct GameTextMgr
{};
struct StatisticsObject
{};
struct MessageControlObject
{};

struct PlotObject
{
    int x = -1;
    int y = -1;
    gk::Plot* get() const { return gk::map().at(x, y); }
    gk::Plot& need() const
    {
        if (gk::Plot* plot = get())
            return *plot;
        throw py::value_error("the plot is none");
    }
};

struct UnitObject
{
    IDInfo id;
    gk::Unit* get() const
    {
        gk::Player* owner = gk::playerOrNull(id.owner);
        return owner != nullptr ? owner->unit(id.id) : nullptr;
    }
    gk::Unit& need() const
    {
        if (gk::Unit* unit = get())
            return *unit;
        throw py::value_error("the unit is none");
    }
};

struct CityObject
{
    IDInfo id;
    gk::City* get() const
    {
        gk::Player* owner = gk::playerOrNull(id.owner);
        return owner != nullptr ? owner->city(id.id) : nullptr;
    }
    gk::City& need() const
    {
        if (gk::City* city = get())
            return *city;
        throw py::value_error("the city is none");
    }
};

struct PlayerObject
{
    int id = -1;
    gk::Player& get() const
    {
        if (gk::Player* player = gk::playerOrNull(id))
            return *player;
        throw py::value_error("the player is none");
    }
};

struct TeamObject
{
    int id = -1;
    gk::Team& get() const
    {
        if (gk::Team* team = gk::teamOrNull(id))
            return *team;
        throw py::value_error("the team is none");
    }
};

inline UnitObject unitObject(const gk::Unit* unit)
{
    return unit != nullptr ? UnitObject{{unit->owner, unit->id}} : UnitObject{};
}

inline CityObject cityObject(const gk::City* city)
{
    return city != nullptr ? CityObject{{city->owner, city->id}} : CityObject{};
}

// The n-th element of an id-ordered map, walked from the front or the back; the iterator is the next
// position.
template <typename Items, typename Make>
py::tuple walk(const Items& items, int position, bool reverse, Make make)
{
    if (position < 0 || position >= static_cast<int>(items.size()))
        return py::make_tuple(make(nullptr), position);
    auto it = items.begin();
    std::advance(it, reverse ? static_cast<int>(items.size()) - 1 - position : position);
    return py::make_tuple(make(it->second.get()), position + 1);
}

// The registrars, in the order the module is built.
void registerInfos(py::module_& m);
void registerGlobalContext(py::module_& m);
void registerRandom(py::module_& m);
void registerGame(py::module_& m);
void registerMap(py::module_& m);
void registerPlot(py::module_& m);
void registerUnit(py::module_& m);
void registerCity(py::module_& m);
void registerPlayer(py::module_& m);
void registerTeam(py::module_& m);
void registerArtFileMgr(py::module_& m);
void registerGameTextMgr(py::module_& m);
void registerEnums(py::module_& m);
void registerWorldEdits(py::module_& m);
void registerStatistics(py::module_& m);
void registerMessageControl(py::module_& m);

} // namespace gk::pyclasses
