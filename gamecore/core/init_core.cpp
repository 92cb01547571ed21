// The game setup: the fields the engine reads, and the slot values kept for the core.
// The rules of the game replace these answers; the engine only needs every name to exist.
#include "gamecore/sdk/GkGameCore.h"

void GkInitCore::reset()
{}

void GkInitCore::read(ZDataStreamBase*)
{}

void GkInitCore::write(ZDataStreamBase*)
{}

void GkInitCore::init(int)
{}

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

int GkInitCore::getHandicap(int) const
{
    return {};
}

void GkInitCore::setVictories(int, const bool*)
{}

void GkInitCore::setOption(int, bool)
{}

void GkInitCore::setMPOption(int, bool)
{}

void GkInitCore::setForceControl(int, bool)
{}

int GkInitCore::getSlotStatus(int) const
{
    return {};
}

void GkInitCore::setSlotStatus(int, int)
{}

void GkInitCore::setCiv(int, int)
{}

void GkInitCore::setLeader(int, int)
{}

void GkInitCore::setTeam(int, int)
{}

void GkInitCore::setHandicap(int, int)
{}

void GkInitCore::setColor(int, int)
{}

void GkInitCore::setPlayableCiv(int, bool)
{}

void GkInitCore::setArtStyle(int, int)
{}

void GkInitCore::setMinorNationCiv(int, bool)
{}

void GkInitCore::setWhiteFlag(int, bool)
{}

void GkInitCore::setCivDescription(int, const std::wstring&)
{}

void GkInitCore::setCivShortDesc(int, const std::wstring&)
{}

void GkInitCore::setLeaderName(int, const std::wstring&)
{}

void GkInitCore::setCivAdjective(int, const std::wstring&)
{}

void GkInitCore::setFlagDecal(int, const std::wstring&)
{}

void GkInitCore::setActivePlayer(int player)
{
    m_activePlayer = player;
}

std::wstring GkInitCore::getCivShortDesc(int, unsigned) const
{
    return {};
}
