// Cities: what the billboards, the city screen and the map view's buildings read of them.
#include "gamecore/core/data/info_tables.hpp"
#include "gamecore/core/game/state.hpp"

#include <algorithm>

namespace gk {

namespace {

// How much more (or less) a city needs at the game's speed, in percent of a normal game.
int speedPercent()
{
    const int percent = infos().gameSpeeds.at(initCore().m_gameSpeed).growthPercent;
    return percent > 0 ? percent : 100;
}

int baseProduction(const std::vector<OrderData>& orders)
{
    if (orders.empty())
        return 0;
    const OrderData& order = orders.front();
    if (order.type == orderTrain)
        return infos().units.at(order.data1).cost;
    if (order.type == orderConstruct)
        return infos().buildings.at(order.data1).cost;
    if (order.type == orderCreate)
        return infos().projects.at(order.data1).cost;
    return 0;
}

// Whether any city of the world bears the name.
bool nameTaken(const std::wstring& name)
{
    for (int p = 0; p < maxPlayers; ++p)
        for (const auto& [id, city] : player(p).cities)
            if (city->name == name)
                return true;
    return false;
}

} // namespace

int City::foodNeeded() const
{
    return (20 + 10 * population) * speedPercent() / 100;
}

int City::productionNeeded() const
{
    return baseProduction(orders) * speedPercent() / 100;
}

City& Player::addCity(int cityX, int cityY)
{
    const int cityId = nextCityId++;
    auto& city = cities[cityId];
    city = std::make_unique<City>();
    city->id = cityId;
    city->owner = id;
    city->x = cityX;
    city->y = cityY;
    city->turnFounded = game().turn;
    city->buildings.assign(static_cast<std::size_t>(infos().buildings.size()), 0);
    // The civilization's names in turn, one for each city the player ever had, so that a name the player
    // replaced with their own is not offered again; a name some city bears is passed over, and when the
    // list is used up the names left free come round again; then numbered names.
    const CivilizationInfo& civInfo = infos().civilizations.at(civ);
    const std::size_t names = civInfo.cityNames.size();
    city->name.clear();
    for (std::size_t i = 0; i < names && city->name.empty(); ++i) {
        const auto& name = civInfo.cityNames[(static_cast<std::size_t>(cityId - 1) + i) % names];
        if (std::wstring wide(name.begin(), name.end()); !nameTaken(wide))
            city->name = std::move(wide);
    }
    for (int n = cityId; city->name.empty(); ++n)
        if (std::wstring numbered = L"City " + std::to_wstring(n); !nameTaken(numbered))
            city->name = std::move(numbered);
    if (capital < 0) {
        capital = cityId;
        const int palace = infos().defineInt("CAPITAL_BUILDING");
        if (infos().buildings.has(palace))
            city->buildings[static_cast<std::size_t>(palace)] = 1;
    }
    if (Plot* plot = map().at(cityX, cityY)) {
        plot->city = IDInfo{id, cityId};
        plot->owner = id;
        // A city is where roads meet: its plot carries the first route of the data, the road, so a road
        // laid beside it joins it.
        if (plot->route < 0 && infos().routes.size() > 0)
            plot->route = 0;
    }
    return *city;
}

} // namespace gk

namespace {

gk::City& self(GkCity* city)
{
    return *static_cast<gk::City*>(city);
}

const gk::City& self(const GkCity* city)
{
    return *static_cast<const gk::City*>(city);
}

gk::Player& owner(const GkCity* city)
{
    return gk::player(self(city).owner);
}

} // namespace

// clang-format off
int GkCity::getOwner() const { return self(this).owner; }
int GkCity::getID() const { return self(this).id; }
int GkCity::getX() const { return self(this).x; }
int GkCity::getY() const { return self(this).y; }
int GkCity::getNumOrdersQueued() const { return static_cast<int>(self(this).orders.size()); }
bool GkCity::isInfoDirty() const { return self(this).infoDirty; }
void GkCity::setInfoDirty(bool dirty) { self(this).infoDirty = dirty; }
bool GkCity::isLayoutDirty() const { return self(this).layoutDirty; }
void GkCity::setLayoutDirty(bool dirty) { self(this).layoutDirty = dirty; }
// clang-format on

int GkCity::getCitySizeType() const
{
    const int size = self(this).population;
    return size < 4 ? 0 : (size < 8 ? 1 : 2);
}

void GkCity::updateSelectedCity(bool)
{
    self(this).infoDirty = true;
}

OrderData GkCity::getOrderData(int index) const
{
    const auto& orders = self(this).orders;
    return index >= 0 && index < static_cast<int>(orders.size()) ? orders[static_cast<std::size_t>(index)]
                                                                 : OrderData{};
}

void GkCity::getCityBillboardSizeIconColors(GkColor& iconColor, GkColor& textColor) const
{
    const gk::PlayerColorInfo& colors = gk::infos().playerColors.at(owner(this).color);
    iconColor = gk::infos().colors.at(colors.primary).color;
    textColor = gk::infos().colors.at(colors.secondary).color;
}

bool GkCity::getFoodBarPercentages(std::vector<float>& values) const
{
    const gk::City& city = self(this);
    const float needed = static_cast<float>(city.foodNeeded());
    values.assign(2, 0.0f);
    values[0] = needed > 0.0f ? std::clamp(static_cast<float>(city.food) / needed, 0.0f, 1.0f) : 0.0f;
    return true;
}

bool GkCity::getProductionBarPercentages(std::vector<float>& values) const
{
    const gk::City& city = self(this);
    const int needed = city.productionNeeded();
    values.assign(2, 0.0f);
    if (needed <= 0)
        return false;
    values[0] = std::clamp(static_cast<float>(city.production) / static_cast<float>(needed), 0.0f, 1.0f);
    return true;
}

void GkCity::getVisibleBuildings(std::list<int>& buildings, int& genericCount) const
{
    // Buildings with art of their own stand in the city; the population adds plain houses.
    const gk::City& city = self(this);
    buildings.clear();
    for (std::size_t b = 0; b < city.buildings.size(); ++b)
        if (city.buildings[b] != 0 && gk::infos().buildings.at(static_cast<int>(b)).art >= 0)
            buildings.push_back(static_cast<int>(b));
    genericCount = std::min(city.population, 12);
}

const GkArtInfoBuilding* GkCity::getBuildingArtInfo(int building) const
{
    const int art = gk::infos().buildings.at(building).art;
    return gk::infos().buildingArt.has(art) ? &gk::infos().buildingArt.at(art) : nullptr;
}

int GkCity::getArtStyleType() const
{
    return gk::infos().civilizations.at(owner(this).civ).artStyle;
}
