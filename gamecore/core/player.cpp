// Players and teams of a game that has not begun.
// The rules of the game replace these answers; the engine only needs every name to exist.
#include "gamecore/core/state.hpp"

// Gives the engine's player and team calls fixed neutral answers: the queries ignore their
// arguments and return false, zero, null, an empty value or -1, and the actions have empty bodies.
// Nothing set through one method is therefore seen by another, and the calls need no order. The
// exceptions are the two static lookups by index, which forward to the core's own player and team
// objects.
GkPlayer::~GkPlayer() = default;

bool GkPlayer::AI_isWillingToTalk(int) const
{
    return {};
}

bool GkPlayer::AI_considerOffer(int, const CLinkList<TradeData>*, const CLinkList<TradeData>*, bool) const
{
    return {};
}

// The lists passed in for the counter-offer stay as the caller left them; false is the only sign
// that nothing was proposed.
bool GkPlayer::AI_counterPropose(int, const CLinkList<TradeData>*, const CLinkList<TradeData>*,
                                 CLinkList<TradeData>*, CLinkList<TradeData>*, CLinkList<TradeData>*,
                                 CLinkList<TradeData>*) const
{
    return {};
}

// Takes nothing from the stream, which matches write() putting nothing in; a field added to one
// needs the same field, in the same place, in the other.
void GkPlayer::read(ZDataStreamBase*)
{}

void GkPlayer::write(ZDataStreamBase*)
{}

void GkPlayer::init(int)
{}

bool GkPlayer::isAlive() const
{
    return {};
}

bool GkPlayer::isHuman() const
{
    return {};
}

bool GkPlayer::isBarbarian() const
{
    return {};
}

bool GkPlayer::isTurnActive() const
{
    return {};
}

void GkPlayer::setTurnActive(bool, bool)
{}

int GkPlayer::getID() const
{
    return {};
}

std::wstring GkPlayer::getName(unsigned) const
{
    return {};
}

std::wstring GkPlayer::getCivilizationShortDescription(unsigned) const
{
    return {};
}

int GkPlayer::getCivilizationType() const
{
    // -1 rather than {}, because {} would give 0, which is a valid index.
    return -1;
}

int GkPlayer::getTeam() const
{
    return -1;
}

int GkPlayer::getCurrentEra() const
{
    return -1;
}

int GkPlayer::getCurrentResearch() const
{
    return -1;
}

void GkPlayer::chooseTech(int, const std::wstring&, bool)
{}

int GkPlayer::getNumCities() const
{
    return {};
}

int GkPlayer::getNumUnits() const
{
    return {};
}

int GkPlayer::getTotalPopulation() const
{
    return {};
}

GkUnit* GkPlayer::firstUnit(int*, bool) const
{
    // Null ends a first/next loop before its first pass; the iterator behind the int pointer is
    // not written.
    return {};
}

GkUnit* GkPlayer::nextUnit(int*, bool) const
{
    return {};
}

GkCity* GkPlayer::getCapitalCity() const
{
    return {};
}

GkUnit* GkPlayer::getUnit(int) const
{
    return {};
}

GkCity* GkPlayer::getCity(int) const
{
    return {};
}

int GkPlayer::getPlayerColor() const
{
    return {};
}

void GkPlayer::getGlobeLayerColors(int, int, std::vector<GkColor>&, std::vector<int>&) const
{}

void GkPlayer::updateHuman()
{}

bool GkPlayer::isOption(int) const
{
    return {};
}

void GkPlayer::setOption(int, bool)
{}

void GkPlayer::addPopup(GkPopupInfo*, bool)
{}

const std::list<GkPopupInfo*>& GkPlayer::getPopups() const
{
    // The return type is a reference, so the list must outlive the call. Being static, this one
    // empty list serves all players.
    static std::list<GkPopupInfo*> value;
    return value;
}

GkPopupInfo* GkPlayer::popFrontPopup()
{
    return {};
}

void GkPlayer::addMessage(const GkTalkingHeadMessage&)
{}

const std::list<GkTalkingHeadMessage>& GkPlayer::getGameMessages() const
{
    static std::list<GkTalkingHeadMessage> value;
    return value;
}

void GkPlayer::addDiplomacy(GkDiploParameters*)
{}

const std::list<GkDiploParameters*>& GkPlayer::getDiplomacy() const
{
    static std::list<GkDiploParameters*> value;
    return value;
}

GkDiploParameters* GkPlayer::popFrontDiplomacy()
{
    return {};
}

void GkPlayer::handleDiploEvent(int, int, int, int)
{}

void GkPlayer::buildTradeTable(int, CLinkList<TradeData>&) const
{}

void GkPlayer::updateTradeList(int, CLinkList<TradeData>&, const CLinkList<TradeData>&,
                               const CLinkList<TradeData>&) const
{}

void GkPlayer::getItemTradeString(int, bool, bool, const TradeData&, std::wstring&, std::string&) const
{}

int GkPlayer::getTradeDenial(int, const TradeData&) const
{
    // -1 stands for no denial, so 0 here would read as a reason to refuse.
    return -1;
}

bool GkPlayer::getHeadingTradeString(int, int, std::wstring&, std::string&) const
{
    return {};
}

GkPlayerAI& GkPlayerAI::getPlayerNonInl(int player)
{
    // The gk:: qualifier is needed: the parameter named player hides the function of that name. A
    // reference cannot say "no such player", so callers with a doubtful index need a check first.
    return gk::player(player);
}

int GkPlayerAI::AI_getGreeting(int) const
{
    return {};
}

int GkPlayerAI::AI_maxGoldTrade(int) const
{
    return {};
}

int GkPlayerAI::AI_maxGoldPerTurnTrade(int) const
{
    return {};
}

GkTeam::~GkTeam() = default;

void GkTeam::read(ZDataStreamBase*)
{}

void GkTeam::write(ZDataStreamBase*)
{}

void GkTeam::init(int)
{}

GkTeamAI& GkTeamAI::getTeamNonInl(int team)
{
    return gk::team(team);
}

gk::Player::~Player() = default;
