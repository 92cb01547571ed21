#pragma once
// The root interface: the object the game core receives at start-up and through which it reaches every
// other engine interface. It owns all of them and answers the game core's direct requests: memory,
// options, keys, files, texts, symbols, logs, save and load requests, sounds, diplomacy and the actions
// that travel as game commands in a multiplayer game.
//
// The game core calls every slot on the thread that runs it. What the main thread reads while a game-core
// job may run has its own guard: the engine's and the entities' locks, the user interface's state, and
// the graphic-option bytes, which are single atomic bytes.
#include "assets/asset_resolver.hpp"
#include "audio/audio_tables.hpp"
#include "audio/sounds.hpp"
#include "diplomacy/diplomacy_session.hpp"
#include "iface/engine.hpp"
#include "iface/engine_memory.hpp"
#include "iface/entities.hpp"
#include "iface/game_interface.hpp"
#include "iface/game_text_core.hpp"
#include "iface/python_host_link.hpp"
#include "iface/stub_ifaces.hpp"
#include "iface/xml_interface.hpp"
#include "logs/log_files.hpp"
#include "pathfind/path_finder.hpp"
#include "texts/text_store.hpp"

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vrn::iface {

class Utility : public EngineMemory
{
public:
    // Graphic-option overrides: 0 none, 1 off, 2 on.
    static constexpr size_t graphicOptionCount = 64;

    // `logs` empty: no log files. Creates the logs folder; throws std::filesystem::filesystem_error.
    // Texts formatted from then on ask the game core about their tags: build the root once the game
    // core's functions are bound.
    Utility(const assets::AssetResolver& resolver, PythonHostLink& python, Xml& xml,
            std::filesystem::path logs);
    ~Utility();
    Utility(const Utility&) = delete;
    Utility& operator=(const Utility&) = delete;

    // Host-side operations.
    // Keeps the mod path, and the mod folder's own name (the path ends in a separator).
    void setModName(std::string modPath);
    // Takes the player's option values, which slot 155 answers from then on; -1 empties the snapshot.
    void snapshotPlayerOptions(int player);
    // Executes and deletes the queued game messages, in order.
    void runQueuedMessages();
    void logBytes(const std::string& file, std::string_view bytes) { logFiles_.logBytes(file, bytes); }

    // Slots.
    GkDLLEntityIFaceBase* getEntityIFace() override;
    GkDLLInterfaceIFaceBase* getInterfaceIFace() override;
    GkDLLEngineIFaceBase* getEngineIFace() override;
    GkDLLIniParserIFaceBase* getIniParserIFace() override;
    GkDLLSymbolIFaceBase* getSymbolIFace() override;
    GkDLLFeatureIFaceBase* getFeatureIFace() override;
    GkDLLRouteIFaceBase* getRouteIFace() override;
    GkDLLPlotBuilderIFaceBase* getPlotBuilderIFace() override;
    GkDLLRiverIFaceBase* getRiverIFace() override;
    GkDLLZAStarIFaceBase* getZAStarIFace() override;
    GkDLLXmlIFaceBase* getXMLIFace() override;
    GkDLLFlagEntityIFaceBase* getFlagEntityIFace() override;
    GkDLLPythonIFaceBase* getPythonIFace() override;
    void clearVector(std::vector<int>& values) override;
    void clearVector(std::vector<std::uint8_t>& values) override;
    void clearVector(std::vector<float>& values) override;
    int getAssignedNetworkID(int player) override;
    bool isConnected(int networkId) override;
    bool isGameActive() override;
    int GetLocalNetworkID() override;
    void messageControlLog(const char* text) override;
    int getChtLvl() override;
    bool GetWorldBuilderMode() override;
    int getCurrentLanguage() override;
    void setCurrentLanguage(int value) override;
    bool isModularXMLLoading() override;
    bool IsKeelboxHost() override;
    void sendMessageData(GkMessageData* message) override;
    void sendPlayerOption(int option, bool value) override;
    void sendImplementDealMessage(PlayerTypes other, const CLinkList<TradeData>& ourItems,
                                  const CLinkList<TradeData>& theirItems) override;
    void sendDiploEvent(PlayerTypes toPlayer, int event, int data1, int data2) override;
    void sendKillDeal(int dealId, bool fromDiplomacy) override;
    int getMillisecsPerTurn() override;
    float getSecsPerTurn() override;
    int getTurnsPerMinute() override;
    void openSlot(PlayerTypes player) override;
    std::wstring getMapScriptName() override;
    bool getTransferredMap() override;
    bool isDescFileName(const char* name) override;
    bool pythonMapExists(const char* name) override;
    void stripSpecialCharacters(std::string& text) override;
    void initGlobals() override;
    void uninitGlobals() override;
    void callUpdater() override;
    void NiTextOut(const char* text) override;
    void MessageBox(const char* text, const char* caption) override;
    void SetDone(bool value) override;
    bool GetDone() override;
    bool GetAutorun() override;
    void beginDiplomacy(GkDiploParameters* parameters, PlayerTypes player) override;
    void endDiplomacy() override;
    bool isDiplomacy() override;
    int getDiplomacyPlayer() override;
    void updateDiplomacyAttitude(bool force) override;
    bool isMPDiplomacy() override;
    bool isMPDiplomacyScreenUp() override;
    void endMPDiplomacy() override;
    bool getAudioDisabled() override;
    int getAudioTagIndex(const char* name, int type) override;
    void DoSound(int script) override;
    void Do3DSound(int script, const GkPoint3& point) override;
    GkCacheObject* createGlobalTextCacheObject(const char* fileName) override;
    GkCacheObject* createGlobalDefinesCacheObject(const char* fileName) override;
    GkCacheObject* createTechInfoCacheObject(const char* fileName) override;
    GkCacheObject* createBuildingInfoCacheObject(const char* fileName) override;
    GkCacheObject* createUnitInfoCacheObject(const char* fileName) override;
    GkCacheObject* createLeaderHeadInfoCacheObject(const char* fileName) override;
    GkCacheObject* createCivilizationInfoCacheObject(const char* fileName) override;
    GkCacheObject* createPromotionInfoCacheObject(const char* fileName) override;
    GkCacheObject* createDiplomacyInfoCacheObject(const char* fileName) override;
    GkCacheObject* createEventInfoCacheObject(const char* fileName) override;
    GkCacheObject* createEventTriggerInfoCacheObject(const char* fileName) override;
    GkCacheObject* createCivicInfoCacheObject(const char* fileName) override;
    GkCacheObject* createHandicapInfoCacheObject(const char* fileName) override;
    GkCacheObject* createBonusInfoCacheObject(const char* fileName) override;
    GkCacheObject* createImprovementInfoCacheObject(const char* fileName) override;
    bool cacheRead(GkCacheObject& cache, const char* sourceFile) override;
    bool cacheWrite(GkCacheObject& cache) override;
    void destroyCache(GkCacheObject*& cache) override;
    bool fileManagerEnabled() override;
    void logMsg(const char* file, const char* text, bool console, bool timestamp) override;
    void logMemState(const char* message) override;
    int getSymbolID(int symbol) override;
    void setSymbolID(int symbol, int id) override;
    std::wstring getText(const std::wstring& key, const GkTextArgs& args) override;
    std::wstring getObjectText(const std::wstring& key, unsigned form) override;
    void addText(const char* key, const wchar_t* text, const wchar_t* gender, const wchar_t* plural) override;
    int getNumForms(const std::wstring& key) override;
    bool altKey() override;
    bool shiftKey() override;
    bool ctrlKey() override;
    bool scrollLock() override;
    bool capsLock() override;
    bool numLock() override;
    void ProfilerBegin() override;
    void ProfilerEnd() override;
    void BeginSample(void* sample) override;
    void EndSample(void* sample) override;
    bool isGameInitializing() override;
    void enumerateFiles(std::vector<std::string>& files, const char* pattern) override;
    void SaveGame(SaveGameTypes type) override;
    void LoadGame() override;
    void QuickSave() override;
    void QuickLoad() override;
    bool getGraphicOption(int option) override;
    bool getPlayerOption(int option) override;
    int getFirstBadConnection() override;
    int getConnState(PlayerTypes player) override;
    bool ChangeINIKeyValue(const char* group, const char* key, const char* value) override;
    const char* getModName(bool fullPath) override;
    void reportStatistics() override;

    // State, in construction order.
    std::function<void(SaveGameTypes)> saveGameHandler;
    std::function<void()> quickSaveHandler;
    std::function<void()> quickLoadHandler;
    std::function<void()> loadGameHandler;
    std::function<void()> doneHandler;
    bool done = false;
    const assets::AssetResolver* resolver;
    PythonHostLink* python;
    Xml* xml;
    texts::TextStore textStore;
    std::vector<GkMessageData*> queuedMessages;
    std::vector<std::uint8_t> playerOptions;
    std::array<std::atomic<std::uint8_t>, graphicOptionCount> graphicOptions{};
    audio::AudioTables audioTables;
    audio::Sounds sounds;
    bool gameActive = false;
    bool gameInitializing = false;
    bool shiftDown = false;
    bool ctrlDown = false;
    bool altDown = false;
    GameInterface interface;
    diplomacy::DiplomacySession diplomacy;
    Entities entities;
    Engine engine;
    stubs::IniParserIFace iniParser;
    stubs::SymbolIFace symbol;
    stubs::FeatureIFace feature;
    stubs::RouteIFace route;
    stubs::PlotBuilderIFace plotBuilder;
    stubs::RiverIFace river;
    pathfind::PathFinder pathFinder;
    stubs::FlagEntityIFace flagEntity;

private:
    // The diplomacy hooks the user interface asks.
    bool diplomacyPending();
    void queueDiplomacy(GkDiploParameters* parameters, PlayerTypes player);

    logs::LogFiles logFiles_; // the logs folder and its open files
    std::string modName_;
    std::string modFolderName_;
    std::int32_t language_ = 0;
    // The game core's answers to colour, player and calendar tags, installed while this root lives.
    GameCoreText coreText_{*this};
};

} // namespace vrn::iface
