#pragma once
// The game's setup: game type, map script, world parameters and the player slots. The engine reads and
// writes some fields directly at fixed byte offsets (pinned below) and serialises the whole setup through
// the read and write entries of its table (1 and 2).
#include "GkForward.h"
#include "GkTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class GkInitCore
{
public:
    virtual void reset();                        // table entry 0
    virtual void read(ZDataStreamBase* stream);  // table entry 1
    virtual void write(ZDataStreamBase* stream); // table entry 2

    void init(int gameMode);
    void setType(int type);
    void setMapScriptName(const std::wstring& name);
    std::wstring getMapScriptName() const;
    int getHandicap(int player) const;
    void setVictories(int count, const bool* victories);
    void setOption(int option, bool on);
    void setMPOption(int option, bool on);
    void setForceControl(int control, bool on);
    int getSlotStatus(int player) const;
    void setSlotStatus(int player, int status);
    void setCiv(int player, int civilization);
    void setLeader(int player, int leader);
    void setTeam(int player, int team);
    void setHandicap(int player, int handicap);
    void setColor(int player, int color);
    void setPlayableCiv(int player, bool playable);
    void setArtStyle(int player, int style);
    void setMinorNationCiv(int player, bool minor);
    void setWhiteFlag(int player, bool whiteFlag);
    void setCivDescription(int player, const std::wstring& text);
    void setCivShortDesc(int player, const std::wstring& text);
    void setLeaderName(int player, const std::wstring& text);
    void setCivAdjective(int player, const std::wstring& text);
    void setFlagDecal(int player, const std::wstring& text);
    void setActivePlayer(int player);
    std::wstring getCivShortDesc(int player, unsigned form) const;
    // The map's random seed (the field at 268), the same for the whole game.
    std::uint32_t getMapRandSeed() const;

    // Fields the engine reads and writes directly; their byte offsets are fixed.
    std::int32_t m_gameType = 0; // 8
    std::int32_t m_coreFieldsA[34] = {};
    std::int32_t m_worldSize = -1; // 148
    std::int32_t m_climate = -1;   // 152
    std::int32_t m_seaLevel = -1;  // 156
    std::int32_t m_era = -1;       // 160
    std::int32_t m_gameSpeed = -1; // 164
    std::int32_t m_turnTimer = -1; // 168
    std::int32_t m_calendar = -1;  // 172
    std::int32_t m_coreFieldsB[16] = {};
    std::int32_t m_scenarioValue240 = 0; // 240
    std::int32_t m_scenarioValue244 = 0; // 244
    std::int32_t m_coreField248 = 0;
    std::int32_t m_scenarioValue252 = 0; // 252
    std::int32_t m_scenarioValue256 = 0; // 256
    std::int32_t m_scenarioValue260 = 0; // 260
    std::int32_t m_syncRandSeed = 0;     // 264
    std::int32_t m_mapRandSeed = 0;      // 268
    std::int32_t m_activePlayer = -1;    // 272

    // The rest belongs to the game core; the engine reads none of it.
    std::wstring m_mapScriptName;
    std::vector<std::int32_t> m_slotValues;
    std::vector<std::wstring> m_slotTexts;
    std::vector<bool> m_flags;
};

GK_ASSERT_OFFSET(GkInitCore, m_gameType, 8)
GK_ASSERT_OFFSET(GkInitCore, m_worldSize, 148)
GK_ASSERT_OFFSET(GkInitCore, m_climate, 152)
GK_ASSERT_OFFSET(GkInitCore, m_seaLevel, 156)
GK_ASSERT_OFFSET(GkInitCore, m_era, 160)
GK_ASSERT_OFFSET(GkInitCore, m_gameSpeed, 164)
GK_ASSERT_OFFSET(GkInitCore, m_turnTimer, 168)
GK_ASSERT_OFFSET(GkInitCore, m_calendar, 172)
GK_ASSERT_OFFSET(GkInitCore, m_scenarioValue240, 240)
GK_ASSERT_OFFSET(GkInitCore, m_scenarioValue244, 244)
GK_ASSERT_OFFSET(GkInitCore, m_scenarioValue252, 252)
GK_ASSERT_OFFSET(GkInitCore, m_scenarioValue256, 256)
GK_ASSERT_OFFSET(GkInitCore, m_scenarioValue260, 260)
GK_ASSERT_OFFSET(GkInitCore, m_syncRandSeed, 264)
GK_ASSERT_OFFSET(GkInitCore, m_mapRandSeed, 268)
GK_ASSERT_OFFSET(GkInitCore, m_activePlayer, 272)
