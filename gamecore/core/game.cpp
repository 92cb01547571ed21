// The game object, deals, diplomacy parameters and game messages of a game that has not begun.
// The rules of the game replace these answers; the engine only needs every name to exist.
#include "gamecore/sdk/GkGameCore.h"

// Answers the engine's calls on the game, its deals, the diplomacy parameters and the game
// messages with fixed values. The void methods leave everything as it was, and most getters return
// a value-initialised result, which is 0, false or null. Getters that name a player or team return
// -1 instead, because 0 is a real index. Only the diplomacy parameters and the message type are
// read from members, and the message control is one shared object made on first use.
void GkGame::reset()
{}

void GkGame::read(ZDataStreamBase*)
{}

void GkGame::write(ZDataStreamBase*)
{}

void GkGame::init(int)
{}

void GkGame::initDiplomacy()
{}

void GkGame::setInitialItems()
{}

void GkGame::initScoreCalculation()
{}

void GkGame::setFinalInitialized(bool)
{}

void GkGame::initEvents()
{}

bool GkGame::isMPOption(int) const
{
    return {};
}

void GkGame::update()
{}

int GkGame::getGameTurn() const
{
    return {};
}

int GkGame::getTurnSlice() const
{
    return {};
}

int GkGame::getGameState() const
{
    return {};
}

int GkGame::getActivePlayer() const
{
    return -1;
}

void GkGame::setActivePlayer(int, bool)
{}

int GkGame::getActiveTeam() const
{
    return -1;
}

// The checksum is the same for every game state, so two copies of the game compare equal.
std::uint32_t GkGame::calculateSyncChecksum()
{
    return {};
}

int GkGame::getPlayerScore(int) const
{
    return {};
}

int GkGame::getCalendar() const
{
    return {};
}

int GkGame::getGameSpeedType() const
{
    return {};
}

// The caller's vector is not cleared, so entries it already held are still there afterwards.
void GkGame::getGlobeLayers(std::vector<GkGlobeLayerData>&) const
{}

bool GkGame::canHandleAction(int, GkPlot*, bool, bool) const
{
    return {};
}

void GkGame::handleAction(int)
{}

void GkGame::selectionListGameNetMessage(int, int, int, int, int, bool, bool)
{}

void GkGame::selectionListMove(GkPlot*, bool, bool, bool)
{}

void GkGame::updateSelectionList()
{}

void GkGame::updateTestEndTurn()
{}

void GkGame::updateColoredPlots()
{}

void GkGame::selectUnit(GkUnit*, bool, bool, bool)
{}

void GkGame::selectGroup(GkUnit*, bool, bool, bool)
{}

bool GkGame::shouldDisplayFlag() const
{
    return {};
}

bool GkGame::shouldDisplayUnitModel() const
{
    return {};
}

// With null here and from nextDeal, a walk over the deals ends before its first step. The int the
// caller passes for its position is not written.
GkDeal* GkGame::firstDeal(int*, bool)
{
    return {};
}

GkDeal* GkGame::nextDeal(int*, bool)
{
    return {};
}

GkDeal* GkGame::getDeal(int)
{
    return {};
}

void GkGame::implementDeal(int, int, CLinkList<TradeData>*, CLinkList<TradeData>*, bool)
{}

void GkGame::handleDiplomacySetAIComment(int) const
{}

bool GkDeal::isGold(int)
{
    return {};
}

bool GkDeal::hasData(int)
{
    return {};
}

bool GkDeal::isDual(int, bool)
{
    return {};
}

bool GkDeal::isAnnual(int)
{
    return {};
}

bool GkDeal::isVassalTributeDeal(const CLinkList<TradeData>*)
{
    return {};
}

int GkDeal::getID() const
{
    return {};
}

int GkDeal::getFirstPlayer() const
{
    return -1;
}

int GkDeal::getSecondPlayer() const
{
    return -1;
}

// This is a null pointer and not an empty list, so a caller has to test it before walking the
// trades.
const CLinkList<TradeData>* GkDeal::getFirstTrades() const
{
    return nullptr;
}

const CLinkList<TradeData>* GkDeal::getSecondTrades() const
{
    return nullptr;
}

bool GkDeal::isCancelable(int, std::wstring*)
{
    return {};
}

void GkDeal::kill(bool)
{}

GkDiploParameters::GkDiploParameters(int whoTalkingTo) : m_whoTalkingTo(whoTalkingTo)
{}

GkDiploParameters::~GkDiploParameters() = default;

int GkDiploParameters::getWhoTalkingTo() const
{
    return m_whoTalkingTo;
}

// The reference points into this object and is good only while the parameters live.
const CLinkList<TradeData>& GkDiploParameters::getOurOfferList() const
{
    return m_ourOffer;
}

const CLinkList<TradeData>& GkDiploParameters::getTheirOfferList() const
{
    return m_theirOffer;
}

int GkDiploParameters::getDiploComment() const
{
    return m_diploComment;
}

int GkDiploParameters::getData() const
{
    return m_data;
}

GkMessageData::~GkMessageData() = default;

void GkMessageData::execute()
{}

void GkMessageData::write(ZDataStreamBase*)
{}

void GkMessageData::read(ZDataStreamBase*)
{}

// Null for every message type, so the caller receives no object to fill, execute or delete.
GkMessageData* GkMessageData::createMessage(int)
{
    return {};
}

int GkMessageData::getType() const
{
    return m_type;
}

GkMessageControl& GkMessageControl::getInstance()
{
    static GkMessageControl value;
    return value;
}

void GkMessageControl::sendChangeWar(int, bool)
{}

void GkMessageControl::sendLaunch(int, int)
{}

void DLLPublishToPython()
{}

bool atWar(int, int)
{
    return {};
}

TradeData setTradeItem(int, int)
{
    return {};
}
