/*
 * Builds the root object, ties its parts together and answers the requests that need little or no
 * work. The constructor gives the user interface callbacks into this object and a pointer to its
 * sounds, so those parts reach each other without going through the game core. After that the
 * slots here mostly return a member's address, a flag or a fixed value. The network, profiler and
 * cache requests do no real work: they have constant answers or empty bodies.
 */
#include "iface/utility.hpp"

#include "texts/game_text.hpp"

#include <system_error>

namespace vrn::iface {

// Members are built in the order the class declares them, not the order of this list. Sounds needs
// audioTables before it, and entities takes the address of interface, so moving those declarations
// can hand a constructor an object that does not exist yet. The resolver, python and xml objects
// are only pointed to and must outlive this root.
Utility::Utility(const assets::AssetResolver& resolver, PythonHostLink& python, Xml& xml,
                 std::filesystem::path logs)
    : resolver(&resolver), python(&python), xml(&xml), audioTables(resolver), sounds(resolver, audioTables),
      diplomacy(*this), entities(&interface), logFiles_(std::move(logs))
{
    // This step can throw, and the destructor does not run for an object whose constructor threw.
    // It therefore comes before setGameTextCore, or a failed start would leave a pointer to a dead
    // coreText_ installed.
    if (!logFiles_.folder().empty()) {
        std::error_code error;
        // A folder that already exists is not an error here, so repeated runs can share one logs
        // path.
        std::filesystem::create_directories(logFiles_.folder(), error);
        if (error)
            throw std::filesystem::filesystem_error("create_directories", logFiles_.folder(), error);
    }
    textStore.setTagExpander(texts::expandGameTextTags);
    setGameTextCore(&coreText_);
    // The callbacks capture this, which stays valid because the class can be neither copied nor
    // moved and interface is its own member.
    interface.pendingDiplomacyTest = [this] { return diplomacyPending(); };
    interface.diplomacyHandler = [this](GkDiploParameters* parameters, PlayerTypes player) {
        queueDiplomacy(parameters, player);
    };
    interface.sounds = &sounds;
}

// Game messages still queued are left alone: only the queue's storage is released.
Utility::~Utility()
{
    // The destructor body runs before the members are destroyed, so coreText_ is still whole when
    // it is withdrawn.
    removeGameTextCore(&coreText_);
}

// This and the getters below hand out pointers that the caller must not delete. Most point to
// members and die with this root; the XML and Python ones are the objects given to the
// constructor.
GkDLLEntityIFaceBase* Utility::getEntityIFace()
{
    return &entities;
}

GkDLLInterfaceIFaceBase* Utility::getInterfaceIFace()
{
    return &interface;
}

GkDLLEngineIFaceBase* Utility::getEngineIFace()
{
    return &engine;
}

GkDLLIniParserIFaceBase* Utility::getIniParserIFace()
{
    return &iniParser;
}

GkDLLSymbolIFaceBase* Utility::getSymbolIFace()
{
    return &symbol;
}

GkDLLFeatureIFaceBase* Utility::getFeatureIFace()
{
    return &feature;
}

GkDLLRouteIFaceBase* Utility::getRouteIFace()
{
    return &route;
}

GkDLLPlotBuilderIFaceBase* Utility::getPlotBuilderIFace()
{
    return &plotBuilder;
}

GkDLLRiverIFaceBase* Utility::getRiverIFace()
{
    return &river;
}

GkDLLZAStarIFaceBase* Utility::getZAStarIFace()
{
    return &pathFinder;
}

GkDLLXmlIFaceBase* Utility::getXMLIFace()
{
    return xml;
}

GkDLLFlagEntityIFaceBase* Utility::getFlagEntityIFace()
{
    return &flagEntity;
}

GkDLLPythonIFaceBase* Utility::getPythonIFace()
{
    return python;
}

// Vectors the engine filled are released on the engine's side of the boundary.
void Utility::clearVector(std::vector<int>& values)
{
    // Swapping with an empty temporary frees the buffer as well: 1000 ints leave size 0 and no
    // storage, where clear() would keep the capacity.
    std::vector<int>().swap(values);
}

void Utility::clearVector(std::vector<std::uint8_t>& values)
{
    std::vector<std::uint8_t>().swap(values);
}

void Utility::clearVector(std::vector<float>& values)
{
    std::vector<float>().swap(values);
}

// Every player gets -1, the same value GetLocalNetworkID answers.
int Utility::getAssignedNetworkID(int)
{
    return -1;
}

bool Utility::isConnected(int)
{
    return false;
}

bool Utility::isGameActive()
{
    return gameActive;
}

int Utility::GetLocalNetworkID()
{
    return -1;
}

int Utility::getChtLvl()
{
    return 0;
}

bool Utility::GetWorldBuilderMode()
{
    // The flag lives in the user interface alone, so there is no second copy here to keep in step.
    return interface.worldBuilder;
}

int Utility::getCurrentLanguage()
{
    return language_;
}

void Utility::setCurrentLanguage(int value)
{
    language_ = value;
}

bool Utility::isModularXMLLoading()
{
    return false;
}

bool Utility::IsKeelboxHost()
{
    return false;
}

int Utility::getMillisecsPerTurn()
{
    return 1000;
}

// The same length as getMillisecsPerTurn, but as a separate constant: change both together.
float Utility::getSecsPerTurn()
{
    return 1.0f;
}

int Utility::getTurnsPerMinute()
{
    const int millisecondsPerTurn = getMillisecsPerTurn();
    // A minute has 60000 milliseconds, so 1000 per turn gives 60 turns. The test avoids a division
    // by zero if the turn length ever becomes 0.
    return millisecondsPerTurn != 0 ? 60000 / millisecondsPerTurn : 0;
}

void Utility::openSlot(PlayerTypes)
{}

bool Utility::getTransferredMap()
{
    return false;
}

void Utility::stripSpecialCharacters(std::string&)
{}

void Utility::initGlobals()
{}

void Utility::uninitGlobals()
{}

void Utility::callUpdater()
{}

bool Utility::GetDone()
{
    // SetDone stores this flag and also runs doneHandler; writing the member directly skips the
    // handler.
    return done;
}

bool Utility::GetAutorun()
{
    return false;
}

void Utility::updateDiplomacyAttitude(bool)
{}

bool Utility::isMPDiplomacy()
{
    return false;
}

bool Utility::isMPDiplomacyScreenUp()
{
    return false;
}

void Utility::endMPDiplomacy()
{}

bool Utility::getAudioDisabled()
{
    return false;
}

// This and the other cache creators below ignore the file name and return null, so no cache object
// ever comes from this root.
GkCacheObject* Utility::createGlobalTextCacheObject(const char*)
{
    return nullptr;
}

GkCacheObject* Utility::createGlobalDefinesCacheObject(const char*)
{
    return nullptr;
}

GkCacheObject* Utility::createTechInfoCacheObject(const char*)
{
    return nullptr;
}

GkCacheObject* Utility::createBuildingInfoCacheObject(const char*)
{
    return nullptr;
}

GkCacheObject* Utility::createUnitInfoCacheObject(const char*)
{
    return nullptr;
}

GkCacheObject* Utility::createLeaderHeadInfoCacheObject(const char*)
{
    return nullptr;
}

GkCacheObject* Utility::createCivilizationInfoCacheObject(const char*)
{
    return nullptr;
}

GkCacheObject* Utility::createPromotionInfoCacheObject(const char*)
{
    return nullptr;
}

GkCacheObject* Utility::createDiplomacyInfoCacheObject(const char*)
{
    return nullptr;
}

GkCacheObject* Utility::createEventInfoCacheObject(const char*)
{
    return nullptr;
}

GkCacheObject* Utility::createEventTriggerInfoCacheObject(const char*)
{
    return nullptr;
}

GkCacheObject* Utility::createCivicInfoCacheObject(const char*)
{
    return nullptr;
}

GkCacheObject* Utility::createHandicapInfoCacheObject(const char*)
{
    return nullptr;
}

GkCacheObject* Utility::createBonusInfoCacheObject(const char*)
{
    return nullptr;
}

GkCacheObject* Utility::createImprovementInfoCacheObject(const char*)
{
    return nullptr;
}

bool Utility::cacheRead(GkCacheObject&, const char*)
{
    return false;
}

bool Utility::cacheWrite(GkCacheObject&)
{
    // Answers true without storing anything; a later cacheRead still answers false.
    return true;
}

void Utility::destroyCache(GkCacheObject*& cache)
{
    // Nothing is deleted, since the creators hand out only null. The parameter is a reference, so
    // it is the caller's own pointer that is reset.
    cache = nullptr;
}

bool Utility::fileManagerEnabled()
{
    return true;
}

void Utility::logMemState(const char*)
{}

bool Utility::altKey()
{
    // The alt, shift and control answers come from flags that start false; the three lock keys
    // answer false whatever the keyboard's state.
    return altDown;
}

bool Utility::shiftKey()
{
    return shiftDown;
}

bool Utility::ctrlKey()
{
    return ctrlDown;
}

bool Utility::scrollLock()
{
    return false;
}

bool Utility::capsLock()
{
    return false;
}

bool Utility::numLock()
{
    return false;
}

void Utility::ProfilerBegin()
{}

void Utility::ProfilerEnd()
{}

void Utility::BeginSample(void*)
{}

void Utility::EndSample(void*)
{}

bool Utility::isGameInitializing()
{
    return gameInitializing;
}

int Utility::getFirstBadConnection()
{
    return -1;
}

int Utility::getConnState(PlayerTypes)
{
    return 0;
}

bool Utility::ChangeINIKeyValue(const char*, const char*, const char*)
{
    return false;
}

void Utility::reportStatistics()
{}

} // namespace vrn::iface
