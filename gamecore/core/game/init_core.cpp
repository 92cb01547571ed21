// The game setup: what a new game or a scenario is made from, kept with a save so it can be made again.
#include "gamecore/core/data/info_tables.hpp"
#include "gamecore/core/game/state.hpp"
#include "gamecore/core/game/stream.hpp"

#include <algorithm>
#include <array>

namespace {

// Keeps the choices a game is made from and saves and restores them. Every GkInitCore is taken to
// be a gk::InitCore: the fields at fixed offsets stand in the base, the player slots and option
// flags in the derived part, and self gets from one to the other. init clears the setup, the
// setters then fill it, and write and read move it through a stream in one shared order. read
// decodes into a separate setup first and takes it over only when all of it has been read.
constexpr std::int32_t setupTag = 0x43494B47; // "GKIC"
// read refuses any other number, so this has to go up whenever the order or kind of the written
// fields changes.
constexpr std::int32_t setupVersion = 1;

gk::InitCore& self(GkInitCore* core)
{
    // The cast is not checked at run time, so an object that is not really a gk::InitCore would
    // give undefined behaviour.
    return *static_cast<gk::InitCore*>(core);
}

const gk::InitCore& self(const GkInitCore* core)
{
    return *static_cast<const gk::InitCore*>(core);
}

void setFlag(std::vector<bool>& flags, int index, bool on)
{
    // The highest index taken is 4095, which makes a list of 4096, the same limit readFlags gives
    // for a count. Other indices are ignored.
    if (index < 0 || index >= 4096)
        return;
    // The list grows to fit: setting index 5 in a list of four makes it six long, with index 4
    // off.
    if (index >= static_cast<int>(flags.size()))
        flags.resize(static_cast<std::size_t>(index) + 1, false);
    flags[index] = on;
}

void writeFlags(gk::Writer& out, const std::vector<bool>& flags)
{
    // The count goes first because readFlags needs it to know how many flags follow.
    out.i32(static_cast<std::int32_t>(flags.size()));
    for (const bool flag : flags)
        out.flag(flag);
}

std::vector<bool> readFlags(gk::Reader& in, const char* what)
{
    std::vector<bool> flags(static_cast<std::size_t>(in.count(what, 1, 4096)));
    for (std::size_t i = 0; i < flags.size(); ++i)
        flags[i] = in.flag();
    return flags;
}

// The fields the engine reads and writes at fixed offsets, in one fixed order.
std::array<std::int32_t*, 16> fixedFields(GkInitCore& core)
{
    // This order is part of the save format, as write and read both walk it. The pointers lead
    // into the given core and are good only while it lives.
    return {&core.m_gameType,
            &core.m_worldSize,
            &core.m_climate,
            &core.m_seaLevel,
            &core.m_era,
            &core.m_gameSpeed,
            &core.m_turnTimer,
            &core.m_calendar,
            &core.m_scenarioValue240,
            &core.m_scenarioValue244,
            &core.m_scenarioValue252,
            &core.m_scenarioValue256,
            &core.m_scenarioValue260,
            &core.m_syncRandSeed,
            &core.m_mapRandSeed,
            &core.m_activePlayer};
}

} // namespace

void GkInitCore::reset()
{
    // GAMEMODE_NONE is the only difference from starting a new setup, so both go through the same
    // clearing.
    init(GAMEMODE_NONE);
}

void GkInitCore::init(int gameMode)
{
    gk::InitCore& core = self(this);
    core.gameMode = gameMode;
    // -1 means nothing is chosen yet, since 0 would name the first entry of a table. m_gameType is
    // not among the cleared fields and changes through setType or read.
    m_worldSize = m_climate = m_seaLevel = m_era = m_gameSpeed = -1;
    m_turnTimer = m_calendar = -1;
    m_scenarioValue240 = m_scenarioValue244 = m_scenarioValue252 = m_scenarioValue256 = m_scenarioValue260 =
        0;
    m_syncRandSeed = m_mapRandSeed = 0;
    m_activePlayer = -1;
    m_mapScriptName.clear();
    // Every slot the engine does not fill afterwards stays out of play.
    core.slots.fill({});
    // The lists take their length from the info tables, so the tables should be loaded before
    // init; with empty tables these two lists start empty.
    core.victories.assign(static_cast<std::size_t>(gk::infos().victories.size()), false);
    core.options.assign(static_cast<std::size_t>(gk::infos().gameOptions.size()), false);
    // Four is only the starting length, as setFlag makes the list longer when a higher index is
    // set.
    core.mpOptions.assign(4, false);
    core.forceControls.assign(4, false);
}

void GkInitCore::write(ZDataStreamBase* stream)
{
    if (stream == nullptr)
        return;
    gk::InitCore& core = self(this);
    gk::Writer out(*stream);
    // Tag and version lead the data so that read can refuse a foreign setup before decoding
    // anything else.
    out.i32(setupTag);
    out.i32(setupVersion);
    for (const std::int32_t* field : fixedFields(*this))
        out.i32(*field);
    out.i32(core.gameMode);
    out.wide(m_mapScriptName);
    // Every slot is written, even one out of play, and no count is stored. The number of slots is
    // therefore part of the format too.
    for (const gk::InitCore::Slot& slot : core.slots) {
        out.i32(slot.status);
        out.i32(slot.civ);
        out.i32(slot.leader);
        out.i32(slot.team);
        out.i32(slot.handicap);
        out.i32(slot.color);
        out.i32(slot.artStyle);
        out.flag(slot.playable);
        out.flag(slot.minor);
        out.flag(slot.whiteFlag);
        out.wide(slot.civDescription);
        out.wide(slot.civShortDesc);
        out.wide(slot.leaderName);
        out.wide(slot.civAdjective);
        out.wide(slot.flagDecal);
    }
    writeFlags(out, core.victories);
    writeFlags(out, core.options);
    writeFlags(out, core.mpOptions);
    writeFlags(out, core.forceControls);
}

void GkInitCore::read(ZDataStreamBase* stream)
{
    if (stream == nullptr)
        return;
    gk::Reader in(*stream);
    // The tag is read before the version because || works from left to right, and the version is
    // not read at all when the tag is wrong.
    if (in.i32() != setupTag || in.i32() != setupVersion)
        throw gk::DamagedData("the game setup is not this game core's");
    // Read whole before anything changes, so a damaged setup leaves the current one as it was.
    gk::InitCore read;
    // Has the same length as the array from fixedFields, and the values come in that array's
    // order.
    std::array<std::int32_t, 16> fixed{};
    for (std::int32_t& value : fixed)
        value = in.i32();
    read.gameMode = in.i32();
    read.m_mapScriptName = in.wide();
    for (gk::InitCore::Slot& slot : read.slots) {
        slot.status = in.i32();
        // The limits for this and the other indices come from the tables as loaded now, so the
        // info tables must be in place before a setup is read.
        slot.civ = in.index("a civilization", gk::infos().civilizations.size());
        slot.leader = in.index("a leader", gk::infos().leaders.size());
        slot.team = in.index("a team", gk::maxTeams);
        slot.handicap = in.index("a handicap", gk::infos().handicaps.size());
        slot.color = in.index("a player colour", gk::infos().playerColors.size());
        slot.artStyle = in.index("an art style", gk::infos().artStyles.size());
        slot.playable = in.flag();
        slot.minor = in.flag();
        slot.whiteFlag = in.flag();
        slot.civDescription = in.wide();
        slot.civShortDesc = in.wide();
        slot.leaderName = in.wide();
        slot.civAdjective = in.wide();
        slot.flagDecal = in.wide();
    }
    // The four lists must come in the order write uses. They all have the same form, so a swap
    // would go unnoticed and put flags in the wrong list.
    read.victories = readFlags(in, "victories");
    read.options = readFlags(in, "game options");
    read.mpOptions = readFlags(in, "multiplayer options");
    read.forceControls = readFlags(in, "force controls");

    gk::InitCore& core = self(this);
    // These pointers lead into this object and not into the temporary one, so fixed[0] lands in
    // its m_gameType and fixed[15] in its m_activePlayer.
    const std::array<std::int32_t*, 16> fields = fixedFields(*this);
    for (std::size_t i = 0; i < fields.size(); ++i)
        *fields[i] = fixed[i];
    core.gameMode = read.gameMode;
    core.m_mapScriptName = std::move(read.m_mapScriptName);
    core.slots = std::move(read.slots);
    core.victories = std::move(read.victories);
    core.options = std::move(read.options);
    core.mpOptions = std::move(read.mpOptions);
    core.forceControls = std::move(read.forceControls);
}

void GkInitCore::setType(int type)
{
    m_gameType = type;
}

void GkInitCore::setMapScriptName(const std::wstring& name)
{
    m_mapScriptName = name;
}

std::wstring GkInitCore::getMapScriptName() const
{
    return m_mapScriptName;
}

int GkInitCore::getHandicap(int player) const
{
    const gk::InitCore::Slot* slot = self(this).slot(player);
    // A player number without a slot gives -1 instead of a handicap index, so callers test for it
    // before using the result.
    return slot != nullptr ? slot->handicap : -1;
}

void GkInitCore::setVictories(int count, const bool* victories)
{
    gk::InitCore& core = self(this);
    // A negative count becomes 0 and leaves the list empty; cast directly to an unsigned size, -1
    // would ask for a huge list.
    core.victories.assign(static_cast<std::size_t>(std::max(count, 0)), false);
    // A null array leaves every victory off: a count of 3 with null gives three false flags.
    for (int i = 0; victories != nullptr && i < count; ++i)
        core.victories[i] = victories[i];
}

void GkInitCore::setOption(int option, bool on)
{
    setFlag(self(this).options, option, on);
}

void GkInitCore::setMPOption(int option, bool on)
{
    setFlag(self(this).mpOptions, option, on);
}

void GkInitCore::setForceControl(int control, bool on)
{
    setFlag(self(this).forceControls, control, on);
}

int GkInitCore::getSlotStatus(int player) const
{
    const gk::InitCore::Slot* slot = self(this).slot(player);
    // A number without a slot reads as closed, so a caller can ask about any player without
    // checking the range first.
    return slot != nullptr ? slot->status : SS_CLOSED;
}

// clang-format off
#define GK_SLOT_SETTER(name, type, field)                                                                   \
    void GkInitCore::name(int player, type value)                                                           \
    {                                                                                                       \
        if (gk::InitCore::Slot* slot = self(this).slot(player))                                             \
            slot->field = value;                                                                            \
    }
// Each line makes one setter that stores its value in the player's slot. A player number without a
// slot is ignored silently, so the caller gets no sign that nothing was stored.
GK_SLOT_SETTER(setSlotStatus, int, status)
GK_SLOT_SETTER(setCiv, int, civ)
GK_SLOT_SETTER(setLeader, int, leader)
GK_SLOT_SETTER(setTeam, int, team)
GK_SLOT_SETTER(setHandicap, int, handicap)
GK_SLOT_SETTER(setColor, int, color)
GK_SLOT_SETTER(setPlayableCiv, bool, playable)
GK_SLOT_SETTER(setArtStyle, int, artStyle)
GK_SLOT_SETTER(setMinorNationCiv, bool, minor)
GK_SLOT_SETTER(setWhiteFlag, bool, whiteFlag)
GK_SLOT_SETTER(setCivDescription, const std::wstring&, civDescription)
GK_SLOT_SETTER(setCivShortDesc, const std::wstring&, civShortDesc)
GK_SLOT_SETTER(setLeaderName, const std::wstring&, leaderName)
GK_SLOT_SETTER(setCivAdjective, const std::wstring&, civAdjective)
GK_SLOT_SETTER(setFlagDecal, const std::wstring&, flagDecal)
#undef GK_SLOT_SETTER
// clang-format on

void GkInitCore::setActivePlayer(int player)
{
    m_activePlayer = player;
}

std::wstring GkInitCore::getCivShortDesc(int player, unsigned) const
{
    const gk::InitCore::Slot* slot = self(this).slot(player);
    if (slot == nullptr)
        return {};
    // A name set for the slot wins over the one from the civilization's info. If the slot has no
    // name and its civ is not in the table, as with -1, the result is empty.
    if (!slot->civShortDesc.empty())
        return slot->civShortDesc;
    return gk::infos().civilizations.has(slot->civ) ? gk::infos().civilizations.at(slot->civ).shortDescription
                                                    : std::wstring();
}

std::uint32_t GkInitCore::getMapRandSeed() const
{
    // The seed is stored signed, and the cast keeps its bits: a stored -1 comes back as
    // 4294967295.
    return static_cast<std::uint32_t>(m_mapRandSeed);
}
