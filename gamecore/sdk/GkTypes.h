#pragma once
// Plain values and records that cross the boundary between the engine and the game core. Both sides are
// built from this header by the same compiler, so field order and natural alignment are the layout; the
// byte offsets that the engine reads directly are pinned by static_asserts.
#include <cstddef>
#include <cstdint>

// Pins a byte offset that the other side reads directly. Several such records are polymorphic, for which
// offsetof is only conditionally supported; g++ computes it for every class without virtual bases.
#define GK_ASSERT_OFFSET(type, member, offset)                                                               \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"") static_assert(   \
        offsetof(type, member) == (offset), #type "::" #member " must stay at byte " #offset);               \
    _Pragma("GCC diagnostic pop")

// Game indices. The engine hard-codes a few of them (19 players, 18 civilization players, -1 for none).
enum PlayerTypes : int
{
    NO_PLAYER = -1,
};

enum TeamTypes : int
{
    NO_TEAM = -1,
};

enum ColorTypes : int
{
    NO_COLOR = -1,
};

// A player slot's status in the game setup (GkInitCore::getSlotStatus and setSlotStatus).
enum SlotStatus : int
{
    SS_OPEN = 0,
    SS_COMPUTER = 1,
    SS_CLOSED = 2,
    SS_TAKEN = 3, // a human's
};

// The game's state (GkGame::getGameState): on until it is over.
enum GameStateTypes : int
{
    GAMESTATE_ON = 0,
    GAMESTATE_OVER = 1,
};

// The kind of game (GkInitCore::setType, the setup's field at byte 8). Each kind comes new, from a
// scenario and loaded, in that order; a game read from a save takes the loaded type of its kind.
enum GameType : int
{
    GAME_SP_NEW = 0,
    GAME_SP_SCENARIO = 1,
    GAME_SP_LOAD = 2,
    GAME_MP_NEW = 3,
    GAME_MP_SCENARIO = 4,
    GAME_MP_LOAD = 5,
    GAME_HOTSEAT_NEW = 6,
    GAME_HOTSEAT_SCENARIO = 7,
    GAME_HOTSEAT_LOAD = 8,
    GAME_PBEM_NEW = 9,
    GAME_PBEM_SCENARIO = 10,
    GAME_PBEM_LOAD = 11,
};

// The game mode GkInitCore::init starts a setup in: none (after the XML is loaded and before a saved
// setup is read) or a game being set up.
enum GameMode : int
{
    GAMEMODE_NONE = -1,
    GAMEMODE_NORMAL = 0,
};

// The multiplayer options (GkInitCore::setMPOption, GkGame::isMPOption) the engine sets or reads.
enum MultiplayerOptionTypes : int
{
    MPOPTION_SIMULTANEOUS_TURNS = 0,
};

// What kind of save the game core asks for (root slot 147).
enum SaveGameTypes : int
{
    SAVEGAME_NONE = -1,
    SAVEGAME_AUTO = 0,
    SAVEGAME_RECOVERY = 1,
    SAVEGAME_QUICK = 2,
    SAVEGAME_NORMAL = 3,
    SAVEGAME_GROUP = 4,
    SAVEGAME_DROP_QUIT = 5,
    SAVEGAME_DROP_CONTINUE = 6,
    SAVEGAME_PBEM = 7,
    SAVEGAME_REPLAY = 8,
};

// Names a unit or a city: its owner and its id.
struct IDInfo
{
    int owner = -1;
    int id = -1;

    friend bool operator==(const IDInfo&, const IDInfo&) = default;
};
static_assert(sizeof(IDInfo) == 8);

// One item of a trade offer.
struct TradeData
{
    int itemType = -1;
    int data = 0;
    bool inOffer = false;
    bool excluded = false;
};
static_assert(offsetof(TradeData, itemType) == 0 && offsetof(TradeData, data) == 4);
static_assert(offsetof(TradeData, inOffer) == 8 && offsetof(TradeData, excluded) == 9);

// One entry of a city's production queue.
struct OrderData
{
    int type = -1;
    int data1 = -1;
    int data2 = -1;
    bool save = false;
};
static_assert(offsetof(OrderData, data2) == 8 && offsetof(OrderData, save) == 12);

// What a screen widget stands for; the game core performs its action and writes its help.
struct GkWidgetDataStruct
{
    int data1 = -1;
    int data2 = -1;
    bool option = false; // a bool in a 4-byte field
    int widgetType = 35;
};
static_assert(sizeof(GkWidgetDataStruct) == 16);
static_assert(offsetof(GkWidgetDataStruct, option) == 8 && offsetof(GkWidgetDataStruct, widgetType) == 12);

// A scenario's map, handed to GkMap::init.
struct GkMapInitData
{
    int gridWidth = 0;
    int gridHeight = 0;
    int topLatitude = 90;
    int bottomLatitude = -90;
    bool wrapX = false;
    bool wrapY = false;
};
static_assert(offsetof(GkMapInitData, gridHeight) == 4 && offsetof(GkMapInitData, topLatitude) == 8);
static_assert(offsetof(GkMapInitData, bottomLatitude) == 12 && offsetof(GkMapInitData, wrapX) == 16);
static_assert(offsetof(GkMapInitData, wrapY) == 17);

// A point in world units, the map's centre being the origin.
struct GkPoint3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};
static_assert(sizeof(GkPoint3) == 12);

// A colour as four floats in 0..1.
struct GkColor
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};
static_assert(sizeof(GkColor) == 16);
