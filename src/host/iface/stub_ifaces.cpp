/*
 * Gives the methods of six interface classes (utility, interface, engine, entity, XML and Python)
 * bodies that do no work of their own. A named method passes a fixed label to noisyStub and
 * returns its result; a reservedN method goes through silentZero, silentFalse or silentNothing,
 * which receive no label. The parameters are unnamed and never read, so references and pointers
 * meant for output stay as the caller left them. The methods keep no state and do not call one
 * another, so they need no order of calls.
 */
#include "host/iface/stub_ifaces.hpp"

#include "host/iface/stub_support.hpp"

namespace vrn::host::stubs {

// Shows the pattern of the labelled methods: the template argument equals the declared return
// type, and the text is the base class name plus the method name. The compiler does not tie the
// text to the method, so a renamed slot needs its label changed by hand.
GkDLLEntityIFaceBase* UtilityIFace::getEntityIFace()
{
    return noisyStub<GkDLLEntityIFaceBase*>("GkDLLUtilityIFaceBase::getEntityIFace");
}

// Nothing here refers to the InterfaceIFace class defined further down; the pointer is whatever
// noisyStub yields for this type, so test it before use.
GkDLLInterfaceIFaceBase* UtilityIFace::getInterfaceIFace()
{
    return noisyStub<GkDLLInterfaceIFaceBase*>("GkDLLUtilityIFaceBase::getInterfaceIFace");
}

GkDLLEngineIFaceBase* UtilityIFace::getEngineIFace()
{
    return noisyStub<GkDLLEngineIFaceBase*>("GkDLLUtilityIFaceBase::getEngineIFace");
}

GkDLLIniParserIFaceBase* UtilityIFace::getIniParserIFace()
{
    return noisyStub<GkDLLIniParserIFaceBase*>("GkDLLUtilityIFaceBase::getIniParserIFace");
}

// The forwardSymbolSlot functions ask the root for this interface on each call and test it for
// null. If this object is the root, a null result here makes them do nothing, and makes
// forwardSymbolSlot6 answer false.
GkDLLSymbolIFaceBase* UtilityIFace::getSymbolIFace()
{
    return noisyStub<GkDLLSymbolIFaceBase*>("GkDLLUtilityIFaceBase::getSymbolIFace");
}

GkDLLFeatureIFaceBase* UtilityIFace::getFeatureIFace()
{
    return noisyStub<GkDLLFeatureIFaceBase*>("GkDLLUtilityIFaceBase::getFeatureIFace");
}

// The forwardRouteSlot functions depend on this getter in the same way as the symbol forwarders do
// on getSymbolIFace.
GkDLLRouteIFaceBase* UtilityIFace::getRouteIFace()
{
    return noisyStub<GkDLLRouteIFaceBase*>("GkDLLUtilityIFaceBase::getRouteIFace");
}

GkDLLPlotBuilderIFaceBase* UtilityIFace::getPlotBuilderIFace()
{
    return noisyStub<GkDLLPlotBuilderIFaceBase*>("GkDLLUtilityIFaceBase::getPlotBuilderIFace");
}

GkDLLRiverIFaceBase* UtilityIFace::getRiverIFace()
{
    return noisyStub<GkDLLRiverIFaceBase*>("GkDLLUtilityIFaceBase::getRiverIFace");
}

GkDLLZAStarIFaceBase* UtilityIFace::getZAStarIFace()
{
    return noisyStub<GkDLLZAStarIFaceBase*>("GkDLLUtilityIFaceBase::getZAStarIFace");
}

GkDLLXmlIFaceBase* UtilityIFace::getXMLIFace()
{
    return noisyStub<GkDLLXmlIFaceBase*>("GkDLLUtilityIFaceBase::getXMLIFace");
}

GkDLLFlagEntityIFaceBase* UtilityIFace::getFlagEntityIFace()
{
    return noisyStub<GkDLLFlagEntityIFaceBase*>("GkDLLUtilityIFaceBase::getFlagEntityIFace");
}

GkDLLPythonIFaceBase* UtilityIFace::getPythonIFace()
{
    return noisyStub<GkDLLPythonIFaceBase*>("GkDLLUtilityIFaceBase::getPythonIFace");
}

// The vector keeps its elements, because the reference is not used. Returning a call of type void
// is legal in a void function and lets these bodies share one shape with those that return a
// value.
void UtilityIFace::clearVector(std::vector<int>&)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::clearVector");
}

// The three overloads pass the same label, so the text does not tell which element type the caller
// had.
void UtilityIFace::clearVector(std::vector<std::uint8_t>&)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::clearVector");
}

void UtilityIFace::clearVector(std::vector<float>&)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::clearVector");
}

// The argument does not reach noisyStub: asking for 0 and asking for 7 make exactly the same call.
int UtilityIFace::getAssignedNetworkID(int)
{
    return noisyStub<int>("GkDLLUtilityIFaceBase::getAssignedNetworkID");
}

bool UtilityIFace::isConnected(int)
{
    return noisyStub<bool>("GkDLLUtilityIFaceBase::isConnected");
}

// Does not consult Multiplayer::active, so nothing here keeps this answer in step with the session
// object.
bool UtilityIFace::isGameActive()
{
    return noisyStub<bool>("GkDLLUtilityIFaceBase::isGameActive");
}

int UtilityIFace::GetLocalNetworkID()
{
    return noisyStub<int>("GkDLLUtilityIFaceBase::GetLocalNetworkID");
}

// Neither this counter nor the one in GetOptionsOOS is tied to the id passed in, so comparing the
// results for two ids says nothing about the ids.
int UtilityIFace::GetSyncOOS(int)
{
    return noisyStub<int>("GkDLLUtilityIFaceBase::GetSyncOOS");
}

int UtilityIFace::GetOptionsOOS(int)
{
    return noisyStub<int>("GkDLLUtilityIFaceBase::GetOptionsOOS");
}

int UtilityIFace::GetLastPing(int)
{
    return noisyStub<int>("GkDLLUtilityIFaceBase::GetLastPing");
}

bool UtilityIFace::IsModem()
{
    return noisyStub<bool>("GkDLLUtilityIFaceBase::IsModem");
}

// Stores nothing, so the value given here has no influence on what IsModem answers afterwards.
void UtilityIFace::SetModem(bool)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::SetModem");
}

void UtilityIFace::AcceptBuddy(const char*, int)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::AcceptBuddy");
}

void UtilityIFace::RejectBuddy(const char*, int)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::RejectBuddy");
}

void UtilityIFace::messageControlLog(const char*)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::messageControlLog");
}

int UtilityIFace::getChtLvl()
{
    return noisyStub<int>("GkDLLUtilityIFaceBase::getChtLvl");
}

// The level is dropped, not clamped or checked: a negative or huge value is accepted just like 0,
// and getChtLvl does not follow it.
void UtilityIFace::setChtLvl(int)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::setChtLvl");
}

bool UtilityIFace::GetWorldBuilderMode()
{
    return noisyStub<bool>("GkDLLUtilityIFaceBase::GetWorldBuilderMode");
}

int UtilityIFace::getCurrentLanguage()
{
    return noisyStub<int>("GkDLLUtilityIFaceBase::getCurrentLanguage");
}

// No language is remembered and no text is reloaded. Code that sets a language and then reads
// getCurrentLanguage must not expect to get its own value back.
void UtilityIFace::setCurrentLanguage(int)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::setCurrentLanguage");
}

bool UtilityIFace::isModularXMLLoading()
{
    return noisyStub<bool>("GkDLLUtilityIFaceBase::isModularXMLLoading");
}

bool UtilityIFace::IsKeelboxHost()
{
    return noisyStub<bool>("GkDLLUtilityIFaceBase::IsKeelboxHost");
}

// Returned by value, so the caller owns its copy and may keep it after this object has gone.
std::string UtilityIFace::GetKeelboxSmtpHost()
{
    return noisyStub<std::string>("GkDLLUtilityIFaceBase::GetKeelboxSmtpHost");
}

// The login and the password are wide strings, while the host and the e-mail address are narrow.
// The template argument has to follow, since std::string does not convert to std::wstring.
std::wstring UtilityIFace::GetKeelboxSmtpLogin()
{
    return noisyStub<std::wstring>("GkDLLUtilityIFaceBase::GetKeelboxSmtpLogin");
}

std::wstring UtilityIFace::GetKeelboxSmtpPassword()
{
    return noisyStub<std::wstring>("GkDLLUtilityIFaceBase::GetKeelboxSmtpPassword");
}

std::string UtilityIFace::GetKeelboxEmail()
{
    return noisyStub<std::string>("GkDLLUtilityIFaceBase::GetKeelboxEmail");
}

// The message is neither read, stored nor freed here, so ownership of the pointed-to object does
// not move with this call.
void UtilityIFace::sendMessageData(GkMessageData*)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::sendMessageData");
}

void UtilityIFace::sendPlayerInfo(PlayerTypes)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::sendPlayerInfo");
}

void UtilityIFace::sendGameInfo(const std::wstring&, const std::wstring&)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::sendGameInfo");
}

void UtilityIFace::sendPlayerOption(int, bool)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::sendPlayerOption");
}

// The text comes by const reference and is not kept, so a temporary string may be passed.
void UtilityIFace::sendChat(const std::wstring&, int, int)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::sendChat");
}

void UtilityIFace::sendPause(int)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::sendPause");
}

void UtilityIFace::sendMPRetire()
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::sendMPRetire");
}

void UtilityIFace::sendToggleTradeMessage(PlayerTypes, int, int, int, bool, bool)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::sendToggleTradeMessage");
}

void UtilityIFace::sendClearTableMessage(PlayerTypes)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::sendClearTableMessage");
}

// The two lists are not walked or copied. They need to live just as long as the call itself, and
// an empty list is treated no differently from a filled one.
void UtilityIFace::sendImplementDealMessage(PlayerTypes, const CLinkList<TradeData>&,
                                            const CLinkList<TradeData>&)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::sendImplementDealMessage");
}

void UtilityIFace::sendContactCiv(int, PlayerTypes)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::sendContactCiv");
}

void UtilityIFace::sendOffer()
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::sendOffer");
}

void UtilityIFace::sendDiploEvent(PlayerTypes, int, int, int)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::sendDiploEvent");
}

void UtilityIFace::sendRenegotiate(PlayerTypes)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::sendRenegotiate");
}

void UtilityIFace::sendRenegotiateThisItem(PlayerTypes, int, int)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::sendRenegotiateThisItem");
}

void UtilityIFace::sendExitTrade()
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::sendExitTrade");
}

void UtilityIFace::sendKillDeal(int, bool)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::sendKillDeal");
}

// Takes the parameters by raw pointer but does not take them over; sendPopup treats its popup
// record the same way.
void UtilityIFace::sendDiplomacy(PlayerTypes, GkDiploParameters*)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::sendDiplomacy");
}

void UtilityIFace::sendPopup(PlayerTypes, GkPopupInfo*)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::sendPopup");
}

int UtilityIFace::getMillisecsPerTurn()
{
    return noisyStub<int>("GkDLLUtilityIFaceBase::getMillisecsPerTurn");
}

float UtilityIFace::getSecsPerTurn()
{
    return noisyStub<float>("GkDLLUtilityIFaceBase::getSecsPerTurn");
}

int UtilityIFace::getTurnsPerSecond()
{
    return noisyStub<int>("GkDLLUtilityIFaceBase::getTurnsPerSecond");
}

int UtilityIFace::getTurnsPerMinute()
{
    return noisyStub<int>("GkDLLUtilityIFaceBase::getTurnsPerMinute");
}

void UtilityIFace::openSlot(PlayerTypes)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::openSlot");
}

void UtilityIFace::closeSlot(PlayerTypes)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::closeSlot");
}

std::wstring UtilityIFace::getMapScriptName()
{
    return noisyStub<std::wstring>("GkDLLUtilityIFaceBase::getMapScriptName");
}

bool UtilityIFace::getTransferredMap()
{
    return noisyStub<bool>("GkDLLUtilityIFaceBase::getTransferredMap");
}

// The name is not inspected, so null, an empty string and a full path lead to the same call.
bool UtilityIFace::isDescFileName(const char*)
{
    return noisyStub<bool>("GkDLLUtilityIFaceBase::isDescFileName");
}

bool UtilityIFace::isWBMapScript()
{
    return noisyStub<bool>("GkDLLUtilityIFaceBase::isWBMapScript");
}

bool UtilityIFace::isWBMapNoPlayers()
{
    return noisyStub<bool>("GkDLLUtilityIFaceBase::isWBMapNoPlayers");
}

// No file lookup happens here; the bool says nothing about the name passed in.
bool UtilityIFace::pythonMapExists(const char*)
{
    return noisyStub<bool>("GkDLLUtilityIFaceBase::pythonMapExists");
}

// The string is both input and output and comes back with exactly the characters it had, so a
// caller must not treat it as already stripped.
void UtilityIFace::stripSpecialCharacters(std::string&)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::stripSpecialCharacters");
}

// Sets nothing up, which leaves uninitGlobals nothing to undo. Within these bodies the two may be
// called repeatedly or in either order.
void UtilityIFace::initGlobals()
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::initGlobals");
}

void UtilityIFace::uninitGlobals()
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::uninitGlobals");
}

void UtilityIFace::callUpdater()
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::callUpdater");
}

// The pointer to the buffer and the pointer to its size are both left unwritten, so the caller's
// pair still describes the same bytes afterwards. The bool is the one thing that comes back.
bool UtilityIFace::Uncompress(std::uint8_t**, std::uint64_t*, std::uint64_t, int)
{
    return noisyStub<bool>("GkDLLUtilityIFaceBase::Uncompress");
}

// As in Uncompress, the buffer is not replaced and the size is not updated, so the old pointer
// stays valid for the caller to release.
bool UtilityIFace::Compress(std::uint8_t**, std::uint64_t*, int)
{
    return noisyStub<bool>("GkDLLUtilityIFaceBase::Compress");
}

void UtilityIFace::NiTextOut(const char*)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::NiTextOut");
}

// On Windows, windows.h defines MessageBox as a macro for MessageBoxA or MessageBoxW. If the macro
// is visible here but was not at the declaration, this definition gets another name and no longer
// matches. The label is a string literal and is not affected.
void UtilityIFace::MessageBox(const char*, const char*)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::MessageBox");
}

// The flag is not kept, so a loop that waits for GetDone is not ended by calling this.
void UtilityIFace::SetDone(bool)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::SetDone");
}

bool UtilityIFace::GetDone()
{
    return noisyStub<bool>("GkDLLUtilityIFaceBase::GetDone");
}

bool UtilityIFace::GetAutorun()
{
    return noisyStub<bool>("GkDLLUtilityIFaceBase::GetAutorun");
}

// Records no running conversation: isDiplomacy and getDiplomacyPlayer make independent calls and
// do not reflect the player given here. The parameters object is not taken over.
void UtilityIFace::beginDiplomacy(GkDiploParameters*, PlayerTypes)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::beginDiplomacy");
}

void UtilityIFace::endDiplomacy()
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::endDiplomacy");
}

bool UtilityIFace::isDiplomacy()
{
    return noisyStub<bool>("GkDLLUtilityIFaceBase::isDiplomacy");
}

int UtilityIFace::getDiplomacyPlayer()
{
    return noisyStub<int>("GkDLLUtilityIFaceBase::getDiplomacyPlayer");
}

void UtilityIFace::updateDiplomacyAttitude(bool)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::updateDiplomacyAttitude");
}

bool UtilityIFace::isMPDiplomacy()
{
    return noisyStub<bool>("GkDLLUtilityIFaceBase::isMPDiplomacy");
}

bool UtilityIFace::isMPDiplomacyScreenUp()
{
    return noisyStub<bool>("GkDLLUtilityIFaceBase::isMPDiplomacyScreenUp");
}

int UtilityIFace::getMPDiplomacyPlayer()
{
    return noisyStub<int>("GkDLLUtilityIFaceBase::getMPDiplomacyPlayer");
}

// The multiplayer variant is separate from beginDiplomacy, down to its own queries. Neither pair
// of begin and end methods changes what the other pair reports.
void UtilityIFace::beginMPDiplomacy(PlayerTypes, bool, bool)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::beginMPDiplomacy");
}

void UtilityIFace::endMPDiplomacy()
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::endMPDiplomacy");
}

bool UtilityIFace::getAudioDisabled()
{
    return noisyStub<bool>("GkDLLUtilityIFaceBase::getAudioDisabled");
}

// Does not use AudioTables. Sounds::play, by contrast, finds its index through scriptIndex and
// treats a negative result as not found.
int UtilityIFace::getAudioTagIndex(const char*, int)
{
    return noisyStub<int>("GkDLLUtilityIFaceBase::getAudioTagIndex");
}

// Puts nothing into the Sounds queue, so the index given here does not reach takeRequests.
void UtilityIFace::DoSound(int)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::DoSound");
}

// The point is not turned into a Sounds position either; index and place are both dropped.
void UtilityIFace::Do3DSound(int, const GkPoint3&)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::Do3DSound");
}

ZDataStreamBase* UtilityIFace::createFileStream()
{
    return noisyStub<ZDataStreamBase*>("GkDLLUtilityIFaceBase::createFileStream");
}

// The pointer comes by reference but is not reset here. A caller that tests it for null to learn
// whether the stream is gone will still find its old value.
void UtilityIFace::destroyDataStream(ZDataStreamBase*&)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::destroyDataStream");
}

// This creator and those after it, down to createImprovementInfoCacheObject, differ just in their
// labels. The name is not read and no cache file is opened, so a wrong name is not noticed here.
GkCacheObject* UtilityIFace::createGlobalTextCacheObject(const char*)
{
    return noisyStub<GkCacheObject*>("GkDLLUtilityIFaceBase::createGlobalTextCacheObject");
}

GkCacheObject* UtilityIFace::createGlobalDefinesCacheObject(const char*)
{
    return noisyStub<GkCacheObject*>("GkDLLUtilityIFaceBase::createGlobalDefinesCacheObject");
}

GkCacheObject* UtilityIFace::createTechInfoCacheObject(const char*)
{
    return noisyStub<GkCacheObject*>("GkDLLUtilityIFaceBase::createTechInfoCacheObject");
}

GkCacheObject* UtilityIFace::createBuildingInfoCacheObject(const char*)
{
    return noisyStub<GkCacheObject*>("GkDLLUtilityIFaceBase::createBuildingInfoCacheObject");
}

GkCacheObject* UtilityIFace::createUnitInfoCacheObject(const char*)
{
    return noisyStub<GkCacheObject*>("GkDLLUtilityIFaceBase::createUnitInfoCacheObject");
}

GkCacheObject* UtilityIFace::createLeaderHeadInfoCacheObject(const char*)
{
    return noisyStub<GkCacheObject*>("GkDLLUtilityIFaceBase::createLeaderHeadInfoCacheObject");
}

GkCacheObject* UtilityIFace::createCivilizationInfoCacheObject(const char*)
{
    return noisyStub<GkCacheObject*>("GkDLLUtilityIFaceBase::createCivilizationInfoCacheObject");
}

GkCacheObject* UtilityIFace::createPromotionInfoCacheObject(const char*)
{
    return noisyStub<GkCacheObject*>("GkDLLUtilityIFaceBase::createPromotionInfoCacheObject");
}

GkCacheObject* UtilityIFace::createDiplomacyInfoCacheObject(const char*)
{
    return noisyStub<GkCacheObject*>("GkDLLUtilityIFaceBase::createDiplomacyInfoCacheObject");
}

GkCacheObject* UtilityIFace::createEventInfoCacheObject(const char*)
{
    return noisyStub<GkCacheObject*>("GkDLLUtilityIFaceBase::createEventInfoCacheObject");
}

GkCacheObject* UtilityIFace::createEventTriggerInfoCacheObject(const char*)
{
    return noisyStub<GkCacheObject*>("GkDLLUtilityIFaceBase::createEventTriggerInfoCacheObject");
}

GkCacheObject* UtilityIFace::createCivicInfoCacheObject(const char*)
{
    return noisyStub<GkCacheObject*>("GkDLLUtilityIFaceBase::createCivicInfoCacheObject");
}

GkCacheObject* UtilityIFace::createHandicapInfoCacheObject(const char*)
{
    return noisyStub<GkCacheObject*>("GkDLLUtilityIFaceBase::createHandicapInfoCacheObject");
}

GkCacheObject* UtilityIFace::createBonusInfoCacheObject(const char*)
{
    return noisyStub<GkCacheObject*>("GkDLLUtilityIFaceBase::createBonusInfoCacheObject");
}

GkCacheObject* UtilityIFace::createImprovementInfoCacheObject(const char*)
{
    return noisyStub<GkCacheObject*>("GkDLLUtilityIFaceBase::createImprovementInfoCacheObject");
}

// Needs an object, not a pointer, so a result of one of the creators above has to be tested for
// null before it is dereferenced for this call. The object's contents are not changed.
bool UtilityIFace::cacheRead(GkCacheObject&, const char*)
{
    return noisyStub<bool>("GkDLLUtilityIFaceBase::cacheRead");
}

// Writes nothing to disk. Judge success by the returned bool and not by the fact that the call
// came back.
bool UtilityIFace::cacheWrite(GkCacheObject&)
{
    return noisyStub<bool>("GkDLLUtilityIFaceBase::cacheWrite");
}

// Takes a reference to the pointer, yet leaves both the pointer and the object behind it as they
// were, like destroyDataStream.
void UtilityIFace::destroyCache(GkCacheObject*&)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::destroyCache");
}

bool UtilityIFace::fileManagerEnabled()
{
    return noisyStub<bool>("GkDLLUtilityIFaceBase::fileManagerEnabled");
}

// Neither the first text nor the second is passed on. What noisyStub receives is the method's
// label, so the caller's message cannot be recovered from it.
void UtilityIFace::logMsg(const char*, const char*, bool, bool)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::logMsg");
}

void UtilityIFace::logMemState(const char*)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::logMemState");
}

int UtilityIFace::getSymbolID(int)
{
    return noisyStub<int>("GkDLLUtilityIFaceBase::getSymbolID");
}

// Keeps no table from one number to the other, so a following getSymbolID with the same first
// argument does not look up the value set here.
void UtilityIFace::setSymbolID(int, int)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::setSymbolID");
}

// The key is not searched for and the arguments are not substituted. The result is noisyStub's
// wide string and cannot contain the key, because the key is not passed along.
std::wstring UtilityIFace::getText(const std::wstring&, const GkTextArgs&)
{
    return noisyStub<std::wstring>("GkDLLUtilityIFaceBase::getText");
}

std::wstring UtilityIFace::getObjectText(const std::wstring&, unsigned)
{
    return noisyStub<std::wstring>("GkDLLUtilityIFaceBase::getObjectText");
}

// Registers none of the strings, so getText behaves the same for this key before and after. The
// pointers are not kept and may refer to temporary buffers.
void UtilityIFace::addText(const char*, const wchar_t*, const wchar_t*, const wchar_t*)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::addText");
}

int UtilityIFace::getNumForms(const std::wstring&)
{
    return noisyStub<int>("GkDLLUtilityIFaceBase::getNumForms");
}

int UtilityIFace::getWorldSize()
{
    return noisyStub<int>("GkDLLUtilityIFaceBase::getWorldSize");
}

int UtilityIFace::getFrameCounter()
{
    return noisyStub<int>("GkDLLUtilityIFaceBase::getFrameCounter");
}

// No keyboard state is polled here or in the five key queries that follow. Each makes a separate
// call, so they do not form one consistent snapshot of the keys.
bool UtilityIFace::altKey()
{
    return noisyStub<bool>("GkDLLUtilityIFaceBase::altKey");
}

bool UtilityIFace::shiftKey()
{
    return noisyStub<bool>("GkDLLUtilityIFaceBase::shiftKey");
}

bool UtilityIFace::ctrlKey()
{
    return noisyStub<bool>("GkDLLUtilityIFaceBase::ctrlKey");
}

bool UtilityIFace::scrollLock()
{
    return noisyStub<bool>("GkDLLUtilityIFaceBase::scrollLock");
}

bool UtilityIFace::capsLock()
{
    return noisyStub<bool>("GkDLLUtilityIFaceBase::capsLock");
}

bool UtilityIFace::numLock()
{
    return noisyStub<bool>("GkDLLUtilityIFaceBase::numLock");
}

void UtilityIFace::ProfilerBegin()
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::ProfilerBegin");
}

void UtilityIFace::ProfilerEnd()
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::ProfilerEnd");
}

// The sample is an opaque pointer that is neither dereferenced nor remembered, so within these
// bodies a BeginSample without a matching EndSample leaves nothing open.
void UtilityIFace::BeginSample(void*)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::BeginSample");
}

void UtilityIFace::EndSample(void*)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::EndSample");
}

bool UtilityIFace::isGameInitializing()
{
    return noisyStub<bool>("GkDLLUtilityIFaceBase::isGameInitializing");
}

// The list is neither cleared nor extended: one that holds two names on entry holds the same two
// on return. Start with an empty list if its size is to mean the number of files found.
void UtilityIFace::enumerateFiles(std::vector<std::string>&, const char*)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::enumerateFiles");
}

void UtilityIFace::enumerateModuleFiles(std::vector<std::string>&, const char*)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::enumerateModuleFiles");
}

// Returns nothing, so the caller gets no sign of whether a save was made.
void UtilityIFace::SaveGame(SaveGameTypes)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::SaveGame");
}

void UtilityIFace::LoadGame()
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::LoadGame");
}

// The count and the list are not linked, because the list is not filled here. Bound a loop by the
// list's own size, not by the returned int.
int UtilityIFace::loadReplays(std::vector<std::string>&)
{
    return noisyStub<int>("GkDLLUtilityIFaceBase::loadReplays");
}

void UtilityIFace::QuickSave()
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::QuickSave");
}

void UtilityIFace::QuickLoad()
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::QuickLoad");
}

void UtilityIFace::sendPbemTurn(PlayerTypes)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::sendPbemTurn");
}

// Returns void despite its name, so there is no password for the caller to read from this call.
void UtilityIFace::getPassword(PlayerTypes)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::getPassword");
}

bool UtilityIFace::getGraphicOption(int)
{
    return noisyStub<bool>("GkDLLUtilityIFaceBase::getGraphicOption");
}

bool UtilityIFace::getPlayerOption(int)
{
    return noisyStub<bool>("GkDLLUtilityIFaceBase::getPlayerOption");
}

int UtilityIFace::getMainMenu()
{
    return noisyStub<int>("GkDLLUtilityIFaceBase::getMainMenu");
}

bool UtilityIFace::isZMPMgrHost()
{
    return noisyStub<bool>("GkDLLUtilityIFaceBase::isZMPMgrHost");
}

bool UtilityIFace::isZMPMgrPublic()
{
    return noisyStub<bool>("GkDLLUtilityIFaceBase::isZMPMgrPublic");
}

void UtilityIFace::handleRetirement(PlayerTypes)
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::handleRetirement");
}

int UtilityIFace::getFirstBadConnection()
{
    return noisyStub<int>("GkDLLUtilityIFaceBase::getFirstBadConnection");
}

int UtilityIFace::getConnState(PlayerTypes)
{
    return noisyStub<int>("GkDLLUtilityIFaceBase::getConnState");
}

// Section, key and value are not checked or written; the strings may even be null without being
// dereferenced here.
bool UtilityIFace::ChangeINIKeyValue(const char*, const char*, const char*)
{
    return noisyStub<bool>("GkDLLUtilityIFaceBase::ChangeINIKeyValue");
}

// No digest is computed from the argument. Test the returned pointer before building a std::string
// from it, because constructing one from null is undefined behaviour.
const char* UtilityIFace::md5String(const char*)
{
    return noisyStub<const char*>("GkDLLUtilityIFaceBase::md5String");
}

// The flag does not choose between two forms of the name: true and false lead to the same call.
const char* UtilityIFace::getModName(bool)
{
    return noisyStub<const char*>("GkDLLUtilityIFaceBase::getModName");
}

bool UtilityIFace::hasSkippedSaveChecksum()
{
    return noisyStub<bool>("GkDLLUtilityIFaceBase::hasSkippedSaveChecksum");
}

void UtilityIFace::reportStatistics()
{
    return noisyStub<void>("GkDLLUtilityIFaceBase::reportStatistics");
}

// From here on the labels carry the GkDLLInterfaceIFaceBase prefix. The prefix is typed out in
// each body, so a body copied between classes needs it changed.
void InterfaceIFace::lookAtSelectionPlot()
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::lookAtSelectionPlot");
}

// The plot is not dereferenced, so null is accepted here, and the answer does not depend on the
// action number.
bool InterfaceIFace::canHandleAction(int, GkPlot*, bool)
{
    return noisyStub<bool>("GkDLLInterfaceIFaceBase::canHandleAction");
}

bool InterfaceIFace::canDoInterfaceMode(int, GkSelectionGroup*)
{
    return noisyStub<bool>("GkDLLInterfaceIFaceBase::canDoInterfaceMode");
}

// The number is the method's position in its class, counted from zero: lookAtSelectionPlot is 0,
// canHandleAction 1, canDoInterfaceMode 2 and this one 3. Inserting a method earlier in the class
// would put the later numbers out of step.
int InterfaceIFace::reserved3()
{
    return silentZero();
}

GkPlot* InterfaceIFace::getSelectionPlot()
{
    return noisyStub<GkPlot*>("GkDLLInterfaceIFaceBase::getSelectionPlot");
}

// The index is not compared with the number of units on the plot, so an index past the end is not
// caught here.
GkUnit* InterfaceIFace::getVisibleUnitOnPlot(GkPlot*, int)
{
    return noisyStub<GkUnit*>("GkDLLInterfaceIFaceBase::getVisibleUnitOnPlot");
}

GkUnit* InterfaceIFace::getSelectionUnit(int)
{
    return noisyStub<GkUnit*>("GkDLLInterfaceIFaceBase::getSelectionUnit");
}

GkUnit* InterfaceIFace::getHeadSelectedUnit()
{
    return noisyStub<GkUnit*>("GkDLLInterfaceIFaceBase::getHeadSelectedUnit");
}

// The three flags are all plain bools, so swapping two of them still compiles, and this body gives
// no hint of it.
void InterfaceIFace::selectUnit(GkUnit*, bool, bool, bool)
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::selectUnit");
}

void InterfaceIFace::selectGroup(GkUnit*, bool, bool, bool)
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::selectGroup");
}

void InterfaceIFace::selectPlotUnits(GkPlot*)
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::selectPlotUnits");
}

bool InterfaceIFace::removeFromSelection(GkUnit*)
{
    return noisyStub<bool>("GkDLLInterfaceIFaceBase::removeFromSelection");
}

// The silent helper for void slots is called as a plain statement. It gets no label, so this call
// cannot be told from one to another void reserved slot.
void InterfaceIFace::reserved12()
{
    silentNothing();
}

// Compares nothing itself, so it does not react to selectUnit, selectGroup or clearSelectionList.
bool InterfaceIFace::selectionMirrorsGroup()
{
    return noisyStub<bool>("GkDLLInterfaceIFaceBase::selectionMirrorsGroup");
}

bool InterfaceIFace::canSelectionStartMission()
{
    return noisyStub<bool>("GkDLLInterfaceIFaceBase::canSelectionStartMission");
}

void InterfaceIFace::reserved15()
{
    silentNothing();
}

bool InterfaceIFace::isPopupShown()
{
    return noisyStub<bool>("GkDLLInterfaceIFaceBase::isPopupShown");
}

bool InterfaceIFace::hasPendingPopups()
{
    return noisyStub<bool>("GkDLLInterfaceIFaceBase::hasPendingPopups");
}

bool InterfaceIFace::isPopupBusy()
{
    return noisyStub<bool>("GkDLLInterfaceIFaceBase::isPopupBusy");
}

GkUnit* InterfaceIFace::getLastSelectedUnit()
{
    return noisyStub<GkUnit*>("GkDLLInterfaceIFaceBase::getLastSelectedUnit");
}

// Keeps no pointer, so destroying the unit later leaves nothing dangling here, and
// getLastSelectedUnit does not return it.
void InterfaceIFace::setLastSelectedUnit(GkUnit*)
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::setLastSelectedUnit");
}

void InterfaceIFace::reserved21()
{
    silentNothing();
}

GkPlot* InterfaceIFace::getMouseOverPlot()
{
    return noisyStub<GkPlot*>("GkDLLInterfaceIFaceBase::getMouseOverPlot");
}

GkPlot* InterfaceIFace::getSingleMoveGotoPlot()
{
    return noisyStub<GkPlot*>("GkDLLInterfaceIFaceBase::getSingleMoveGotoPlot");
}

int InterfaceIFace::reserved24()
{
    return silentZero();
}

// Takes two ints in front of the point; since both have the same type, the compiler cannot catch
// an exchange of the two.
void InterfaceIFace::playSoundIdAt(int, int, const GkPoint3&)
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::playSoundIdAt");
}

// Does not go through Sounds::play, so neither the 2D nor the 3D table is searched for this name.
void InterfaceIFace::playSoundScriptAt(const char*, const GkPoint3&)
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::playSoundScriptAt");
}

void InterfaceIFace::clearPopupQueue()
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::clearPopupQueue");
}

GkSelectionGroup* InterfaceIFace::getSelectionGroup()
{
    return noisyStub<GkSelectionGroup*>("GkDLLInterfaceIFaceBase::getSelectionGroup");
}

void InterfaceIFace::clearSelectionList()
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::clearSelectionList");
}

// One flag more than selectUnit and selectGroup take: four bools after the unit instead of three.
void InterfaceIFace::insertIntoSelection(GkUnit*, bool, bool, bool, bool)
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::insertIntoSelection");
}

void InterfaceIFace::reserved31()
{
    silentNothing();
}

void InterfaceIFace::reserved32()
{
    silentNothing();
}

// A second method of this name besides the one in UtilityIFace. The labels differ in the class
// part, which is what tells the two apart.
int InterfaceIFace::getSymbolID(int)
{
    return noisyStub<int>("GkDLLInterfaceIFaceBase::getSymbolID");
}

// Unlinks and frees nothing. A loop that advances with the returned node is moved on by
// noisyStub's pointer, not by the list that the node belongs to.
CLLNode<IDInfo>* InterfaceIFace::deleteSelectionNode(CLLNode<IDInfo>*)
{
    return noisyStub<CLLNode<IDInfo>*>("GkDLLInterfaceIFaceBase::deleteSelectionNode");
}

// Does not follow the link inside the node, so passing a valid node is no guarantee of reaching
// its neighbour. Test the result before using it.
CLLNode<IDInfo>* InterfaceIFace::nextSelectionNode(CLLNode<IDInfo>*)
{
    return noisyStub<CLLNode<IDInfo>*>("GkDLLInterfaceIFaceBase::nextSelectionNode");
}

// Not counted from headSelectionNode and nextSelectionNode, so do not assume that a walk over the
// nodes takes this many steps.
int InterfaceIFace::getSelectionLength()
{
    return noisyStub<int>("GkDLLInterfaceIFaceBase::getSelectionLength");
}

CLLNode<IDInfo>* InterfaceIFace::headSelectionNode()
{
    return noisyStub<CLLNode<IDInfo>*>("GkDLLInterfaceIFaceBase::headSelectionNode");
}

void InterfaceIFace::selectCity(GkCity*)
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::selectCity");
}

void InterfaceIFace::reserved39()
{
    silentNothing();
}

// No set of cities is kept here. Adding a city and then asking isCitySelected, or calling
// clearSelectedCities in between, are unrelated calls.
void InterfaceIFace::addSelectedCity(GkCity*, bool)
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::addSelectedCity");
}

void InterfaceIFace::clearSelectedCities()
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::clearSelectedCities");
}

bool InterfaceIFace::isCitySelected(GkCity*)
{
    return noisyStub<bool>("GkDLLInterfaceIFaceBase::isCitySelected");
}

GkCity* InterfaceIFace::getHeadSelectedCity()
{
    return noisyStub<GkCity*>("GkDLLInterfaceIFaceBase::getHeadSelectedCity");
}

bool InterfaceIFace::isCitySelection()
{
    return noisyStub<bool>("GkDLLInterfaceIFaceBase::isCitySelection");
}

CLLNode<IDInfo>* InterfaceIFace::nextCitySelectionNode(CLLNode<IDInfo>*)
{
    return noisyStub<CLLNode<IDInfo>*>("GkDLLInterfaceIFaceBase::nextCitySelectionNode");
}

CLLNode<IDInfo>* InterfaceIFace::headCitySelectionNode()
{
    return noisyStub<CLLNode<IDInfo>*>("GkDLLInterfaceIFaceBase::headCitySelectionNode");
}

// Among the twelve parameters are several neighbouring ints and bools, which convert to each other
// silently. A call with two of them exchanged compiles and behaves the same here, so check
// argument order against the declaration.
void InterfaceIFace::addMessage(PlayerTypes, bool, int, const std::wstring&, const char*, int, const char*,
                                ColorTypes, int, int, bool, bool)
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::addMessage");
}

// Has the same signature as addKind6Message; the label is what separates the two.
void InterfaceIFace::addKind5Message(PlayerTypes, const std::wstring&)
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::addKind5Message");
}

void InterfaceIFace::addKind6Message(PlayerTypes, const std::wstring&)
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::addKind6Message");
}

void InterfaceIFace::showMessage(const GkTalkingHeadMessage&)
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::showMessage");
}

void InterfaceIFace::reserved51()
{
    silentNothing();
}

void InterfaceIFace::clearEventMessages()
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::clearEventMessages");
}

// The record is neither queued nor freed here. The pointer stays the caller's concern after the
// call returns.
void InterfaceIFace::addPopup(GkPopupInfo*, PlayerTypes, bool, bool)
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::addPopup");
}

// Adds nothing to the list and removes nothing from it, so pointers that were already in it are
// still there and are not shown popups.
void InterfaceIFace::collectShownPopupInfo(std::list<GkPopupInfo*>&)
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::collectShownPopupInfo");
}

int InterfaceIFace::getSelectionCountdown()
{
    return noisyStub<int>("GkDLLInterfaceIFaceBase::getSelectionCountdown");
}

// Holds no countdown: setting 5 and then changing by -1 leaves no 4 behind for
// getSelectionCountdown to return. The CounterA trio below is just as independent.
void InterfaceIFace::setSelectionCountdown(int)
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::setSelectionCountdown");
}

void InterfaceIFace::changeSelectionCountdown(int)
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::changeSelectionCountdown");
}

int InterfaceIFace::getCounterA()
{
    return noisyStub<int>("GkDLLInterfaceIFaceBase::getCounterA");
}

void InterfaceIFace::setCounterA(int)
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::setCounterA");
}

void InterfaceIFace::changeCounterA(int)
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::changeCounterA");
}

bool InterfaceIFace::isCombatFocus()
{
    return noisyStub<bool>("GkDLLInterfaceIFaceBase::isCombatFocus");
}

void InterfaceIFace::reserved62()
{
    silentNothing();
}

void InterfaceIFace::addDiplomacy(GkDiploParameters*, PlayerTypes)
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::addDiplomacy");
}

bool InterfaceIFace::isDirty(int)
{
    return noisyStub<bool>("GkDLLInterfaceIFaceBase::isDirty");
}

// The number of the dirty item is not range-checked because it is not used. No bit is set or
// cleared, and isDirty does not follow.
void InterfaceIFace::setDirty(int, bool)
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::setDirty");
}

// Touches none of the items that setDirty names one at a time, so the two ways of marking have the
// same lack of effect on isDirty.
void InterfaceIFace::makeAllDirty()
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::makeAllDirty");
}

// The helper follows the return type: silentFalse for bool, silentZero for int and silentNothing
// for void. Change both together if the slot's type changes.
bool InterfaceIFace::reserved67()
{
    return silentFalse();
}

void InterfaceIFace::reserved68()
{
    silentNothing();
}

void InterfaceIFace::lookAtPoint(const GkPoint3&)
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::lookAtPoint");
}

void InterfaceIFace::reserved70()
{
    silentNothing();
}

void InterfaceIFace::reserved71()
{
    silentNothing();
}

bool InterfaceIFace::reserved72()
{
    return silentFalse();
}

bool InterfaceIFace::reserved73()
{
    return silentFalse();
}

bool InterfaceIFace::isBareMap()
{
    return noisyStub<bool>("GkDLLInterfaceIFaceBase::isBareMap");
}

// Flips nothing that is stored here. Two calls in a row make the same request twice, so do not
// count on opposite answers, nor on isBareMap following along.
bool InterfaceIFace::toggleBareMap()
{
    return noisyStub<bool>("GkDLLInterfaceIFaceBase::toggleBareMap");
}

bool InterfaceIFace::isYieldView()
{
    return noisyStub<bool>("GkDLLInterfaceIFaceBase::isYieldView");
}

bool InterfaceIFace::toggleYieldView()
{
    return noisyStub<bool>("GkDLLInterfaceIFaceBase::toggleYieldView");
}

bool InterfaceIFace::reserved78()
{
    return silentFalse();
}

void InterfaceIFace::reserved79()
{
    silentNothing();
}

bool InterfaceIFace::isScoresMinimized()
{
    return noisyStub<bool>("GkDLLInterfaceIFaceBase::isScoresMinimized");
}

void InterfaceIFace::reserved81()
{
    silentNothing();
}

bool InterfaceIFace::isNetStatsVisible()
{
    return noisyStub<bool>("GkDLLInterfaceIFaceBase::isNetStatsVisible");
}

int InterfaceIFace::reserved83()
{
    return silentZero();
}

bool InterfaceIFace::isCityScreenUp()
{
    return noisyStub<bool>("GkDLLInterfaceIFaceBase::isCityScreenUp");
}

bool InterfaceIFace::getEndTurnPrompt()
{
    return noisyStub<bool>("GkDLLInterfaceIFaceBase::getEndTurnPrompt");
}

// The mode is not kept, so getInterfaceMode does not return it, and values outside the range of
// modes are not rejected.
void InterfaceIFace::setInterfaceMode(int)
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::setInterfaceMode");
}

int InterfaceIFace::getInterfaceMode()
{
    return noisyStub<int>("GkDLLInterfaceIFaceBase::getInterfaceMode");
}

int InterfaceIFace::getShowInterface()
{
    return noisyStub<int>("GkDLLInterfaceIFaceBase::getShowInterface");
}

GkPlot* InterfaceIFace::getPlot()
{
    return noisyStub<GkPlot*>("GkDLLInterfaceIFaceBase::getPlot");
}

void InterfaceIFace::reserved90()
{
    silentNothing();
}

// The player number is not used as an index, so a negative one does no harm in this body.
bool InterfaceIFace::isFlashing(PlayerTypes)
{
    return noisyStub<bool>("GkDLLInterfaceIFaceBase::isFlashing");
}

void InterfaceIFace::reserved92()
{
    silentNothing();
}

bool InterfaceIFace::isDiplomacyLocked()
{
    return noisyStub<bool>("GkDLLInterfaceIFaceBase::isDiplomacyLocked");
}

void InterfaceIFace::reserved94()
{
    silentNothing();
}

// The return type is a bare byte pointer: it carries neither a length nor a hint about who frees
// the memory. Test it for null before reading pixels.
std::uint8_t* InterfaceIFace::buildMinimap()
{
    return noisyStub<std::uint8_t*>("GkDLLInterfaceIFaceBase::buildMinimap");
}

void InterfaceIFace::setEndTurnPrompt(bool)
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::setEndTurnPrompt");
}

bool InterfaceIFace::getFlagB()
{
    return noisyStub<bool>("GkDLLInterfaceIFaceBase::getFlagB");
}

void InterfaceIFace::setFlagB(bool)
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::setFlagB");
}

bool InterfaceIFace::getFlagC()
{
    return noisyStub<bool>("GkDLLInterfaceIFaceBase::getFlagC");
}

void InterfaceIFace::setFlagC(bool)
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::setFlagC");
}

// The city is given by number and not by pointer, unlike in selectCity and isCitySelected.
void InterfaceIFace::lookAtCity(int)
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::lookAtCity");
}

void InterfaceIFace::requestTurnLogToggle()
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::requestTurnLogToggle");
}

void InterfaceIFace::requestTurnLogShow()
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::requestTurnLogShow");
}

// Takes a player, unlike the toggle and show requests above, but the player does not change the
// call that is made.
void InterfaceIFace::requestTurnLogRefresh(PlayerTypes)
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::requestTurnLogRefresh");
}

int InterfaceIFace::reserved105()
{
    return silentZero();
}

void InterfaceIFace::reserved106()
{
    silentNothing();
}

int InterfaceIFace::getPlotListOffset()
{
    return noisyStub<int>("GkDLLInterfaceIFaceBase::getPlotListOffset");
}

void InterfaceIFace::reserved108()
{
    silentNothing();
}

void InterfaceIFace::reserved109()
{
    silentNothing();
}

void InterfaceIFace::reserved110()
{
    silentNothing();
}

void InterfaceIFace::reserved111()
{
    silentNothing();
}

bool InterfaceIFace::isClockAlarmOn()
{
    return noisyStub<bool>("GkDLLInterfaceIFaceBase::isClockAlarmOn");
}

void InterfaceIFace::reserved113()
{
    silentNothing();
}

bool InterfaceIFace::isExitRequested()
{
    return noisyStub<bool>("GkDLLInterfaceIFaceBase::isExitRequested");
}

// Raises no flag for isExitRequested to report, and the text is not passed on.
void InterfaceIFace::requestExit(const char*)
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::requestExit");
}

void InterfaceIFace::setWorldBuilder(bool)
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::setWorldBuilder");
}

// The five font getters return plain ints from the same helper and differ just in the label.
// Nothing here makes their values distinct, so code that combines them as flags must not rely on
// that.
int InterfaceIFace::getFontLeftJustify()
{
    return noisyStub<int>("GkDLLInterfaceIFaceBase::getFontLeftJustify");
}

int InterfaceIFace::getFontRightJustify()
{
    return noisyStub<int>("GkDLLInterfaceIFaceBase::getFontRightJustify");
}

int InterfaceIFace::getFontCenterJustify()
{
    return noisyStub<int>("GkDLLInterfaceIFaceBase::getFontCenterJustify");
}

int InterfaceIFace::getFontCenterVertically()
{
    return noisyStub<int>("GkDLLInterfaceIFaceBase::getFontCenterVertically");
}

int InterfaceIFace::getFontAdditive()
{
    return noisyStub<int>("GkDLLInterfaceIFaceBase::getFontAdditive");
}

// This and the popup builders below do not dereference the popup, so no item is added to it and
// the order in which it is built does not matter to these bodies.
void InterfaceIFace::setPopupText(GkPopup*, const std::wstring&)
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::setPopupText");
}

void InterfaceIFace::addPopupKind0Item(GkPopup*, const std::wstring&, int, int, const std::wstring&)
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::addPopupKind0Item");
}

void InterfaceIFace::setPopupOkButton(GkPopup*, bool)
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::setPopupOkButton");
}

void InterfaceIFace::reserved125()
{
    silentNothing();
}

void InterfaceIFace::setPopupStyle(GkPopup*, const char*)
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::setPopupStyle");
}

void InterfaceIFace::addPopupKind5Item(GkPopup*, const char*, int, int, const std::wstring&)
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::addPopupKind5Item");
}

void InterfaceIFace::addPopupKind4Item(GkPopup*)
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::addPopupKind4Item");
}

// Ends in four ints and a bool, so a dropped or extra number may shift the rest without a type
// error.
void InterfaceIFace::addPopupButton(GkPopup*, const std::wstring&, const char*, int, int, int, int, bool)
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::addPopupButton");
}

void InterfaceIFace::addPopupEditBox(GkPopup*, const std::wstring&, int, const std::wstring&, int)
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::addPopupEditBox");
}

void InterfaceIFace::reserved131()
{
    silentNothing();
}

// Creates no group, so setPopupRadioButtonText has no count against which to check its button
// index.
void InterfaceIFace::addPopupRadioButtons(GkPopup*, int, int)
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::addPopupRadioButtons");
}

void InterfaceIFace::setPopupRadioButtonText(GkPopup*, int, const std::wstring&, int, const std::wstring&)
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::setPopupRadioButtonText");
}

void InterfaceIFace::addPopupCheckBoxes(GkPopup*, int, int)
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::addPopupCheckBoxes");
}

void InterfaceIFace::setPopupCheckBoxText(GkPopup*, int, const std::wstring&, int, const std::wstring&)
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::setPopupCheckBoxText");
}

// Takes a bool between two ints. Since int and bool convert both ways, an exchanged pair is not
// reported by the compiler.
void InterfaceIFace::setPopupCheckBoxState(GkPopup*, int, bool, int)
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::setPopupCheckBoxState");
}

// Sets no mark on the popup; isPopupDone makes its own call and does not see this one.
void InterfaceIFace::markPopupDone(GkPopup*)
{
    return noisyStub<void>("GkDLLInterfaceIFaceBase::markPopupDone");
}

bool InterfaceIFace::isPopupDone(GkPopup*)
{
    return noisyStub<bool>("GkDLLInterfaceIFaceBase::isPopupDone");
}

void InterfaceIFace::reserved139()
{
    silentNothing();
}

// The name is no promise: there is no literal true here, and the value comes from noisyStub<bool>
// like that of the other labelled bool methods.
bool InterfaceIFace::alwaysTrue()
{
    return noisyStub<bool>("GkDLLInterfaceIFaceBase::alwaysTrue");
}

bool InterfaceIFace::reserved141()
{
    return silentFalse();
}

void InterfaceIFace::reserved142()
{
    silentNothing();
}

bool InterfaceIFace::isSpaceshipScreenUp()
{
    return noisyStub<bool>("GkDLLInterfaceIFaceBase::isSpaceshipScreenUp");
}

bool InterfaceIFace::isDebugMenuCreated()
{
    return noisyStub<bool>("GkDLLInterfaceIFaceBase::isDebugMenuCreated");
}

void InterfaceIFace::reserved145()
{
    silentNothing();
}

void InterfaceIFace::reserved146()
{
    silentNothing();
}

// The last slot of the class. Counting from zero, position 147 means 148 methods.
void InterfaceIFace::reserved147()
{
    silentNothing();
}

// The position count starts again at zero for this class, so reserved2 here and reserved2 of
// another class are different slots.
void EngineIFace::reserved0()
{
    silentNothing();
}

bool EngineIFace::isCameraLocked()
{
    return noisyStub<bool>("GkDLLEngineIFaceBase::isCameraLocked");
}

void EngineIFace::reserved2()
{
    silentNothing();
}

void EngineIFace::autoSave(bool)
{
    return noisyStub<void>("GkDLLEngineIFaceBase::autoSave");
}

void EngineIFace::reserved4()
{
    silentNothing();
}

void EngineIFace::reserved5()
{
    silentNothing();
}

void EngineIFace::reserved6()
{
    silentNothing();
}

void EngineIFace::reserved7()
{
    silentNothing();
}

// The vector is not resized or filled. Check its size before indexing, since an empty one is still
// empty after the call.
bool EngineIFace::GetLandscapePlotTerrainData(int, int, std::vector<int>&)
{
    return noisyStub<bool>("GkDLLEngineIFaceBase::GetLandscapePlotTerrainData");
}

bool EngineIFace::GetLandscapePlotHeightData(int, int, std::vector<float>&)
{
    return noisyStub<bool>("GkDLLEngineIFaceBase::GetLandscapePlotHeightData");
}

int EngineIFace::getLoadType()
{
    return noisyStub<int>("GkDLLEngineIFaceBase::getLoadType");
}

void EngineIFace::reserved11()
{
    silentNothing();
}

void EngineIFace::reserved12()
{
    silentNothing();
}

float EngineIFace::GetUpdateRate()
{
    return noisyStub<float>("GkDLLEngineIFaceBase::GetUpdateRate");
}

// The rate is not stored, so GetUpdateRate does not return it. The bool is not the result of a
// range check on the rate.
bool EngineIFace::SetUpdateRate(float)
{
    return noisyStub<bool>("GkDLLEngineIFaceBase::SetUpdateRate");
}

void EngineIFace::toggleGlobeView()
{
    return noisyStub<void>("GkDLLEngineIFaceBase::toggleGlobeView");
}

bool EngineIFace::isGlobeViewUp()
{
    return noisyStub<bool>("GkDLLEngineIFaceBase::isGlobeViewUp");
}

bool EngineIFace::toggleResourceIcons()
{
    return noisyStub<bool>("GkDLLEngineIFaceBase::toggleResourceIcons");
}

bool EngineIFace::toggleUnitIcons()
{
    return noisyStub<bool>("GkDLLEngineIFaceBase::toggleUnitIcons");
}

// Has no link to toggleResourceIcons: a state set here is not what the toggle would start from.
void EngineIFace::setResourceIcons(bool)
{
    return noisyStub<void>("GkDLLEngineIFaceBase::setResourceIcons");
}

void EngineIFace::reserved20()
{
    silentNothing();
}

void EngineIFace::reserved21()
{
    silentNothing();
}

void EngineIFace::reserved22()
{
    silentNothing();
}

void EngineIFace::reserved23()
{
    silentNothing();
}

void EngineIFace::reserved24()
{
    silentNothing();
}

void EngineIFace::reserved25()
{
    silentNothing();
}

void EngineIFace::reserved26()
{
    silentNothing();
}

bool EngineIFace::GetFlying()
{
    return noisyStub<bool>("GkDLLEngineIFaceBase::GetFlying");
}

bool EngineIFace::GetMouseFlying()
{
    return noisyStub<bool>("GkDLLEngineIFaceBase::GetMouseFlying");
}

bool EngineIFace::GetSatelliteMode()
{
    return noisyStub<bool>("GkDLLEngineIFaceBase::GetSatelliteMode");
}

bool EngineIFace::GetOrthoCamera()
{
    return noisyStub<bool>("GkDLLEngineIFaceBase::GetOrthoCamera");
}

// Returns an int and not a bool, so whether zero means success or failure cannot be read off this
// method.
int EngineIFace::InitGraphics()
{
    return noisyStub<int>("GkDLLEngineIFaceBase::InitGraphics");
}

// Neither float is written. Give both variables a value before the call, because reading an
// uninitialised local afterwards is undefined behaviour.
void EngineIFace::getWorldExtent(float*, float*)
{
    return noisyStub<void>("GkDLLEngineIFaceBase::getWorldExtent");
}

// Leaves its two floats untouched as well, so a variable reused after getWorldExtent still holds
// what it held before that call.
void EngineIFace::getMapExtent(float*, float*)
{
    return noisyStub<void>("GkDLLEngineIFaceBase::getMapExtent");
}

// The cell sizes are ints, while the spacings below are floats; mind the conversion when the two
// are combined.
int EngineIFace::GetGameCellSizeX()
{
    return noisyStub<int>("GkDLLEngineIFaceBase::GetGameCellSizeX");
}

int EngineIFace::GetGameCellSizeY()
{
    return noisyStub<int>("GkDLLEngineIFaceBase::GetGameCellSizeY");
}

float EngineIFace::GetPointZSpacing()
{
    return noisyStub<float>("GkDLLEngineIFaceBase::GetPointZSpacing");
}

// Not derived from GetPointXSpacing or GetPointYSpacing. Each of the three makes its own call, so
// nothing here ensures that they agree.
float EngineIFace::GetPointXYSpacing()
{
    return noisyStub<float>("GkDLLEngineIFaceBase::GetPointXYSpacing");
}

float EngineIFace::GetPointXSpacing()
{
    return noisyStub<float>("GkDLLEngineIFaceBase::GetPointXSpacing");
}

float EngineIFace::GetPointYSpacing()
{
    return noisyStub<float>("GkDLLEngineIFaceBase::GetPointYSpacing");
}

// Goes through noisyStub<float> like the spacing getters; the body contains no literal 0.
float EngineIFace::getZeroValue()
{
    return noisyStub<float>("GkDLLEngineIFaceBase::getZeroValue");
}

void EngineIFace::reserved41()
{
    silentNothing();
}

void EngineIFace::reserved42()
{
    silentNothing();
}

void EngineIFace::reserved43()
{
    silentNothing();
}

void EngineIFace::reserved44()
{
    silentNothing();
}

void EngineIFace::reserved45()
{
    silentNothing();
}

void EngineIFace::reserved46()
{
    silentNothing();
}

void EngineIFace::reserved47()
{
    silentNothing();
}

void EngineIFace::reserved48()
{
    silentNothing();
}

bool EngineIFace::isGridShown()
{
    return noisyStub<bool>("GkDLLEngineIFaceBase::isGridShown");
}

void EngineIFace::setGridShown(bool)
{
    return noisyStub<void>("GkDLLEngineIFaceBase::setGridShown");
}

// Remembers no plot, so clearColoredPlots has nothing from this method to remove. The colour is
// not kept by reference either, so a temporary is fine.
void EngineIFace::addColoredPlot(int, int, const GkColor&, int, int)
{
    return noisyStub<void>("GkDLLEngineIFaceBase::addColoredPlot");
}

void EngineIFace::clearColoredPlots(int)
{
    return noisyStub<void>("GkDLLEngineIFaceBase::clearColoredPlots");
}

// Fills in no border and is unconnected with clearAreaBorderPlots; coordinates off the map are not
// rejected.
void EngineIFace::fillAreaBorderPlot(int, int, const GkColor&, int)
{
    return noisyStub<void>("GkDLLEngineIFaceBase::fillAreaBorderPlot");
}

void EngineIFace::clearAreaBorderPlots(int)
{
    return noisyStub<void>("GkDLLEngineIFaceBase::clearAreaBorderPlots");
}

bool EngineIFace::requestOverlayRefresh()
{
    return noisyStub<bool>("GkDLLEngineIFaceBase::requestOverlayRefresh");
}

// The caption pointer is not kept, so the text may be released as soon as the call returns.
void EngineIFace::addLandmark(GkPlot*, const wchar_t*)
{
    return noisyStub<void>("GkDLLEngineIFaceBase::addLandmark");
}

void EngineIFace::queuePlotEffect(int, const GkPoint3&, float)
{
    return noisyStub<void>("GkDLLEngineIFaceBase::queuePlotEffect");
}

void EngineIFace::reserved58()
{
    silentNothing();
}

void EngineIFace::clearPlotSigns()
{
    return noisyStub<void>("GkDLLEngineIFaceBase::clearPlotSigns");
}

// The point is an output that is not written here. Test the returned plot first, and do not read
// the point as a hit position on the strength of the call alone.
GkPlot* EngineIFace::pickPlot(int, int, GkPoint3&)
{
    return noisyStub<GkPlot*>("GkDLLEngineIFaceBase::pickPlot");
}

void EngineIFace::reserved61()
{
    silentNothing();
}

bool EngineIFace::IsDirty()
{
    return noisyStub<bool>("GkDLLEngineIFaceBase::IsDirty");
}

void EngineIFace::reserved63()
{
    silentNothing();
}

int EngineIFace::PopFogOfWar()
{
    return noisyStub<int>("GkDLLEngineIFaceBase::PopFogOfWar");
}

void EngineIFace::reserved65()
{
    silentNothing();
}

void EngineIFace::reserved66()
{
    silentNothing();
}

void EngineIFace::reserved67()
{
    silentNothing();
}

// Shares its label with the overload below that takes a plot, so the text does not say whether one
// plot or the whole scene was meant.
void EngineIFace::bumpSceneRevision()
{
    return noisyStub<void>("GkDLLEngineIFaceBase::bumpSceneRevision");
}

void EngineIFace::bumpSceneRevision(GkPlot*)
{
    return noisyStub<void>("GkDLLEngineIFaceBase::bumpSceneRevision");
}

// Position 70 from zero, which makes 71 methods in this class.
void EngineIFace::reserved70()
{
    silentNothing();
}

void EntityIFace::reserved0()
{
    silentNothing();
}

void EntityIFace::reserved1()
{
    silentNothing();
}

void EntityIFace::reserved2()
{
    silentNothing();
}

// The one reserved slot of this class with parameters: forwardEntitySlot3 passes an entity and a
// flag to slot 3, so the signature has to accept both. They are ignored, and the call stays
// silent.
void EntityIFace::reserved3(GkEntity*, bool)
{
    silentNothing();
}

void EntityIFace::reserved4()
{
    silentNothing();
}

// Writes no id into the entity, so whatever id field it has keeps its earlier content.
void EntityIFace::initEntityId(GkEntity*)
{
    return noisyStub<void>("GkDLLEntityIFaceBase::initEntityId");
}

// Sits at position 6, the slot that forwardEntitySlot6 passes its call to. The handle is not
// cleared through the pointer, so the caller still holds the same 64-bit value afterwards.
void EntityIFace::removeEntity(std::uint64_t*, bool)
{
    return noisyStub<void>("GkDLLEntityIFaceBase::removeEntity");
}

void EntityIFace::reserved7()
{
    silentNothing();
}

void EntityIFace::reserved8()
{
    silentNothing();
}

bool EntityIFace::isEntitySelected(GkUnit*)
{
    return noisyStub<bool>("GkDLLEntityIFaceBase::isEntitySelected");
}

void EntityIFace::reserved10()
{
    silentNothing();
}

void EntityIFace::reserved11()
{
    silentNothing();
}

void EntityIFace::reserved12()
{
    silentNothing();
}

void EntityIFace::setEntityEvent(GkUnit*, int)
{
    return noisyStub<void>("GkDLLEntityIFaceBase::setEntityEvent");
}

void EntityIFace::reserved14()
{
    silentNothing();
}

void EntityIFace::reserved15()
{
    silentNothing();
}

void EntityIFace::reserved16()
{
    silentNothing();
}

void EntityIFace::reserved17()
{
    silentNothing();
}

// The definition is not copied or kept, so it may live on the caller's stack.
void EntityIFace::addMission(GkMissionDefinition*)
{
    return noisyStub<void>("GkDLLEntityIFaceBase::addMission");
}

void EntityIFace::reserved19()
{
    silentNothing();
}

void EntityIFace::reserved20()
{
    silentNothing();
}

void EntityIFace::reserved21()
{
    silentNothing();
}

void EntityIFace::reserved22()
{
    silentNothing();
}

void EntityIFace::reserved23()
{
    silentNothing();
}

void EntityIFace::reserved24()
{
    silentNothing();
}

// The last entity slot and the one reserved slot here that returns a value, hence silentFalse
// where the others use silentNothing.
bool EntityIFace::reserved25()
{
    return silentFalse();
}

// The other methods of this class take the handle as their first argument and do not dereference
// it, so a null result from here passes through them without a crash.
GkXmlHandle* XmlIFace::createHandle()
{
    return noisyStub<GkXmlHandle*>("GkDLLXmlIFaceBase::createHandle");
}

// Takes the address of the handle pointer but does not reset it; the caller should clear its own
// copy if it tests that later.
void XmlIFace::destroyHandle(GkXmlHandle**)
{
    return noisyStub<void>("GkDLLXmlIFaceBase::destroyHandle");
}

// Expects a void**, and a pointer to some other pointer type does not convert to that implicitly,
// so the variable has to be declared as void*.
void XmlIFace::destroyPlaceholder(void**)
{
    return noisyStub<void>("GkDLLXmlIFaceBase::destroyPlaceholder");
}

void* XmlIFace::createPlaceholder()
{
    return noisyStub<void*>("GkDLLXmlIFaceBase::createPlaceholder");
}

bool XmlIFace::load(GkXmlHandle*, const char*)
{
    return noisyStub<bool>("GkDLLXmlIFaceBase::load");
}

// Puts nothing into the buffer, not even a terminating zero. Initialise the buffer before the call
// if it will be read as a string.
bool XmlIFace::writeEmptyText(GkXmlHandle*, char*, std::size_t)
{
    return noisyStub<bool>("GkDLLXmlIFaceBase::writeEmptyText");
}

// No position inside the handle moves, here or in the sibling, child and parent steps that follow.
// A loop that runs while such a step answers true depends wholly on noisyStub's bool to end.
bool XmlIFace::moveToPath(GkXmlHandle*, const char*)
{
    return noisyStub<bool>("GkDLLXmlIFaceBase::moveToPath");
}

bool XmlIFace::moveToFirstNamedSibling(GkXmlHandle*, const char*)
{
    return noisyStub<bool>("GkDLLXmlIFaceBase::moveToFirstNamedSibling");
}

bool XmlIFace::moveToNextNamedSibling(GkXmlHandle*, const char*)
{
    return noisyStub<bool>("GkDLLXmlIFaceBase::moveToNextNamedSibling");
}

bool XmlIFace::moveToNextSibling(GkXmlHandle*)
{
    return noisyStub<bool>("GkDLLXmlIFaceBase::moveToNextSibling");
}

bool XmlIFace::moveToPreviousSibling(GkXmlHandle*)
{
    return noisyStub<bool>("GkDLLXmlIFaceBase::moveToPreviousSibling");
}

bool XmlIFace::moveToFirstChild(GkXmlHandle*)
{
    return noisyStub<bool>("GkDLLXmlIFaceBase::moveToFirstChild");
}

bool XmlIFace::moveToNamedChild(GkXmlHandle*, const char*)
{
    return noisyStub<bool>("GkDLLXmlIFaceBase::moveToNamedChild");
}

bool XmlIFace::moveToParent(GkXmlHandle*)
{
    return noisyStub<bool>("GkDLLXmlIFaceBase::moveToParent");
}

// Inserts no node, so the InsertedNode methods further down have nothing from this call to work
// on.
bool XmlIFace::AddChildNode(GkXmlHandle*, const char*)
{
    return noisyStub<bool>("GkDLLXmlIFaceBase::AddChildNode");
}

bool XmlIFace::AddSiblingNodeBefore(GkXmlHandle*, const char*)
{
    return noisyStub<bool>("GkDLLXmlIFaceBase::AddSiblingNodeBefore");
}

bool XmlIFace::AddSiblingNodeAfter(GkXmlHandle*, const char*)
{
    return noisyStub<bool>("GkDLLXmlIFaceBase::AddSiblingNodeAfter");
}

// No document is written to the named file; the returned bool is the caller's one source of
// information.
bool XmlIFace::WriteXml(GkXmlHandle*, const char*)
{
    return noisyStub<bool>("GkDLLXmlIFaceBase::WriteXml");
}

bool XmlIFace::SetInsertedNodeAttribute(GkXmlHandle*, const char*, const char*)
{
    return noisyStub<bool>("GkDLLXmlIFaceBase::SetInsertedNodeAttribute");
}

// Not measured from a node's text. Allow for zero or an unexpected value before using it to size a
// buffer for copyText.
int XmlIFace::textSize(GkXmlHandle*)
{
    return noisyStub<int>("GkDLLXmlIFaceBase::textSize");
}

// The buffer keeps its old contents and the size is not looked at, so a size of 0 is no special
// case here.
bool XmlIFace::copyText(GkXmlHandle*, char*, std::size_t)
{
    return noisyStub<bool>("GkDLLXmlIFaceBase::copyText");
}

// Writes through an int pointer despite the name, so the parameter has no room to mark a value as
// unsigned. Here the int is left unchanged.
bool XmlIFace::textAsUnsigned(GkXmlHandle*, int*)
{
    return noisyStub<bool>("GkDLLXmlIFaceBase::textAsUnsigned");
}

bool XmlIFace::textAsFloat(GkXmlHandle*, float*)
{
    return noisyStub<bool>("GkDLLXmlIFaceBase::textAsFloat");
}

bool XmlIFace::textAsInt(GkXmlHandle*, int*)
{
    return noisyStub<bool>("GkDLLXmlIFaceBase::textAsInt");
}

// Gives two bools: the returned one, and one behind the pointer, which is not set. Do not mistake
// the first for the node's value.
bool XmlIFace::textAsBool(GkXmlHandle*, bool*)
{
    return noisyStub<bool>("GkDLLXmlIFaceBase::textAsBool");
}

bool XmlIFace::copyWideText(GkXmlHandle*, wchar_t*, std::size_t)
{
    return noisyStub<bool>("GkDLLXmlIFaceBase::copyWideText");
}

// Has the same signature as copyText and differs from it in the label alone.
bool XmlIFace::copyTextSecondSlot(GkXmlHandle*, char*, std::size_t)
{
    return noisyStub<bool>("GkDLLXmlIFaceBase::copyTextSecondSlot");
}

// Takes the string by pointer, and null is not dereferenced here. An existing string keeps its
// text and is not emptied.
bool XmlIFace::textAsWideString(GkXmlHandle*, std::wstring*)
{
    return noisyStub<bool>("GkDLLXmlIFaceBase::textAsWideString");
}

bool XmlIFace::textAsString(GkXmlHandle*, std::string*)
{
    return noisyStub<bool>("GkDLLXmlIFaceBase::textAsString");
}

int XmlIFace::GetInsertedNodeTextSize(GkXmlHandle*)
{
    return noisyStub<int>("GkDLLXmlIFaceBase::GetInsertedNodeTextSize");
}

bool XmlIFace::GetInsertedNodeText(GkXmlHandle*, char*, std::size_t)
{
    return noisyStub<bool>("GkDLLXmlIFaceBase::GetInsertedNodeText");
}

bool XmlIFace::SetInsertedNodeText(GkXmlHandle*, const char*)
{
    return noisyStub<bool>("GkDLLXmlIFaceBase::SetInsertedNodeText");
}

bool XmlIFace::copyDataType(GkXmlHandle*, char*, std::size_t)
{
    return noisyStub<bool>("GkDLLXmlIFaceBase::copyDataType");
}

bool XmlIFace::GetLastInsertedNodeType(GkXmlHandle*, char*, std::size_t)
{
    return noisyStub<bool>("GkDLLXmlIFaceBase::GetLastInsertedNodeType");
}

bool XmlIFace::isNodeKindTwo(GkXmlHandle*)
{
    return noisyStub<bool>("GkDLLXmlIFaceBase::isNodeKindTwo");
}

// This count and the three after it are not made by walking nodes, so they need not match the
// number of successful moveTo steps.
int XmlIFace::countPathNodes(GkXmlHandle*, const char*)
{
    return noisyStub<int>("GkDLLXmlIFaceBase::countPathNodes");
}

int XmlIFace::countNamedChildren(GkXmlHandle*, const char*)
{
    return noisyStub<int>("GkDLLXmlIFaceBase::countNamedChildren");
}

int XmlIFace::countOtherSiblings(GkXmlHandle*)
{
    return noisyStub<int>("GkDLLXmlIFaceBase::countOtherSiblings");
}

int XmlIFace::countChildren(GkXmlHandle*)
{
    return noisyStub<int>("GkDLLXmlIFaceBase::countChildren");
}

bool XmlIFace::copyName(GkXmlHandle*, char*, std::size_t)
{
    return noisyStub<bool>("GkDLLXmlIFaceBase::copyName");
}

// The last two slots are silent and follow copyName at position 39, which gives 42 methods in this
// class.
bool XmlIFace::reserved40()
{
    return silentFalse();
}

void XmlIFace::reserved41()
{
    silentNothing();
}

bool PythonIFace::isInitialized()
{
    return noisyStub<bool>("GkDLLPythonIFaceBase::isInitialized");
}

const char* PythonIFace::storedName()
{
    return noisyStub<const char*>("GkDLLPythonIFaceBase::storedName");
}

// The array of objects is not read and the reference counts of its elements are not changed. Test
// the result for null before handing it to the call methods.
PyObject* PythonIFace::makeArgumentTuple(PyObject**, int)
{
    return noisyStub<PyObject*>("GkDLLPythonIFaceBase::makeArgumentTuple");
}

bool PythonIFace::moduleExists(const char*, bool)
{
    return noisyStub<bool>("GkDLLPythonIFaceBase::moduleExists");
}

// Runs no Python function, so the result vector is not filled. The reference count of the argument
// object is left alone: a caller that owned a reference before the call still owns it.
bool PythonIFace::callFloatList(const char*, const char*, PyObject*, std::vector<float>*)
{
    return noisyStub<bool>("GkDLLPythonIFaceBase::callFloatList");
}

// Writes neither to the array nor through the last int pointer; set that int to 0 beforehand if it
// will be used as a loop bound.
bool PythonIFace::callIntArray(const char*, const char*, PyObject*, int*, std::size_t, int*)
{
    return noisyStub<bool>("GkDLLPythonIFaceBase::callIntArray");
}

bool PythonIFace::callIntList(const char*, const char*, PyObject*, std::vector<int>*)
{
    return noisyStub<bool>("GkDLLPythonIFaceBase::callIntList");
}

bool PythonIFace::callBytes(const char*, const char*, PyObject*, std::vector<std::uint8_t>*)
{
    return noisyStub<bool>("GkDLLPythonIFaceBase::callBytes");
}

bool PythonIFace::callWideString(const char*, const char*, PyObject*, std::wstring*)
{
    return noisyStub<bool>("GkDLLPythonIFaceBase::callWideString");
}

bool PythonIFace::callString(const char*, const char*, PyObject*, std::string*)
{
    return noisyStub<bool>("GkDLLPythonIFaceBase::callString");
}

// The result goes through an int pointer although the name says long, so a caller must not pass
// the address of a wider variable.
bool PythonIFace::callLong(const char*, const char*, PyObject*, int*)
{
    return noisyStub<bool>("GkDLLPythonIFaceBase::callLong");
}

// Has no result parameter, so the bool is all that a caller can learn from it.
bool PythonIFace::call(const char*, const char*, PyObject*)
{
    return noisyStub<bool>("GkDLLPythonIFaceBase::call");
}

// Takes a plain int in place of an argument object, so the caller has no tuple to build or release
// for it.
bool PythonIFace::callWithInt(const char*, const char*, int, int*)
{
    return noisyStub<bool>("GkDLLPythonIFaceBase::callWithInt");
}

bool PythonIFace::defaultImplAllowed()
{
    return noisyStub<bool>("GkDLLPythonIFaceBase::defaultImplAllowed");
}

} // namespace vrn::host::stubs
