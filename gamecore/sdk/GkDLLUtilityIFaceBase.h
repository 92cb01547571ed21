/*
 * Gathers the services the game core needs from its host into one abstract class without data, so
 * whatever state the calls share lives in the implementing object. The slots run in groups:
 * getters for the narrower interfaces, memory, network and messages, diplomacy, sound, caches,
 * texts, input, and files. Many calls form pairs, such as create and destroy, allocate and free,
 * or begin and end, and what one half hands out goes back through the other. Players, options and
 * symbols often travel as plain int, so the compiler does not catch a mix-up between them.
 */
#pragma once
// The root interface: the object handed to GkGlobals::setDLLIFace. The game core reaches every other
// engine interface through its getters and calls everything by slot, so the declaration order below is
// the contract (the trailing numbers are the slots). No destructor is virtual: the game core never
// deletes an interface.
#include "CLinkList.h"
#include "GkForward.h"
#include "GkTypes.h"
#include "GkWString.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Each slot is pure virtual, so an implementation must define them all before it can be
// instantiated. A new slot leaves the existing numbers alone only when added after 166; one
// inserted before slot 13, for example, would move the whole allocator and all that follows.
class GkDLLUtilityIFaceBase
{
public:
    // The getters return plain pointers that the caller borrows and must not delete.
    virtual GkDLLEntityIFaceBase* getEntityIFace() = 0;           // 0
    virtual GkDLLInterfaceIFaceBase* getInterfaceIFace() = 0;     // 1
    virtual GkDLLEngineIFaceBase* getEngineIFace() = 0;           // 2
    virtual GkDLLIniParserIFaceBase* getIniParserIFace() = 0;     // 3
    virtual GkDLLSymbolIFaceBase* getSymbolIFace() = 0;           // 4
    virtual GkDLLFeatureIFaceBase* getFeatureIFace() = 0;         // 5
    virtual GkDLLRouteIFaceBase* getRouteIFace() = 0;             // 6
    virtual GkDLLPlotBuilderIFaceBase* getPlotBuilderIFace() = 0; // 7
    // Sits after the plot builder, so the symbol family is not contiguous: symbols 4, features 5,
    // routes 6, rivers 8.
    virtual GkDLLRiverIFaceBase* getRiverIFace() = 0;             // 8
    virtual GkDLLZAStarIFaceBase* getZAStarIFace() = 0;           // 9
    virtual GkDLLXmlIFaceBase* getXMLIFace() = 0;                 // 10
    virtual GkDLLFlagEntityIFaceBase* getFlagEntityIFace() = 0;   // 11
    virtual GkDLLPythonIFaceBase* getPythonIFace() = 0;           // 12

    // The game core's allocator: the one heap both sides use. Sizes are 64-bit.
    virtual void freeMemory(void* block) = 0;                          // 13
    // Blocks go back by the route they came: slot 16 pairs with this one, 15 with 13, and 18 with
    // 17. The pointers are void*, so these calls cannot run constructors or destructors; the
    // caller must do that around them.
    virtual void freeMemoryArray(void* block) = 0;                     // 14
    virtual void* allocateMemory(std::size_t size) = 0;                // 15
    virtual void* allocateMemoryArray(std::size_t size) = 0;           // 16
    virtual void freeMemoryBlock(void* block) = 0;                     // 17
    virtual void* allocateMemoryBlock(std::size_t size) = 0;           // 18
    // Returns a pointer because resizing may move the block. Continue with the result, and treat
    // copies of the old address as stale.
    virtual void* reallocateMemory(void* block, std::size_t size) = 0; // 19
    // Takes only the address, so it can answer only for blocks this allocator handed out.
    virtual std::size_t memoryBlockSize(void* block) = 0;              // 20

    // Vectors that the engine filled are released by the engine.
    virtual void clearVector(std::vector<int>& values) = 0;          // 21
    // The three element types match the vectors the Python interface fills: int from its slot 6,
    // bytes from slot 7 and float from slot 4. Calling std::vector::clear instead would drop the
    // elements but keep the buffer, leaving it to be freed later by the vector's destructor.
    virtual void clearVector(std::vector<std::uint8_t>& values) = 0; // 22
    virtual void clearVector(std::vector<float>& values) = 0;        // 23

    // Translates a player into the network id that isConnected, GetSyncOOS, GetOptionsOOS and
    // GetLastPing expect. For player 3, the ping is GetLastPing(getAssignedNetworkID(3)); passing
    // 3 directly also compiles but asks about network id 3.
    virtual int getAssignedNetworkID(int player) = 0;       // 24
    virtual bool isConnected(int networkId) = 0;            // 25
    virtual bool isGameActive() = 0;                        // 26
    virtual int GetLocalNetworkID() = 0;                    // 27
    virtual int GetSyncOOS(int networkId) = 0;              // 28
    virtual int GetOptionsOOS(int networkId) = 0;           // 29
    virtual int GetLastPing(int networkId) = 0;             // 30
    virtual bool IsModem() = 0;                             // 31
    virtual void SetModem(bool modem) = 0;                  // 32
    virtual void AcceptBuddy(const char* name, int id) = 0; // 33
    virtual void RejectBuddy(const char* name, int id) = 0; // 34
    virtual void messageControlLog(const char* text) = 0;   // 35
    virtual int getChtLvl() = 0;                            // 36
    virtual void setChtLvl(int level) = 0;                  // 37
    virtual bool GetWorldBuilderMode() = 0;                 // 38
    virtual int getCurrentLanguage() = 0;                   // 39
    virtual void setCurrentLanguage(int language) = 0;      // 40
    virtual bool isModularXMLLoading() = 0;                 // 41
    virtual bool IsKeelboxHost() = 0;                       // 42
    // This group mixes narrow and wide strings: slots 43 and 46 return std::string, 44 and 45
    // std::wstring. Combining them needs an explicit conversion.
    virtual std::string GetKeelboxSmtpHost() = 0;           // 43
    virtual std::wstring GetKeelboxSmtpLogin() = 0;         // 44
    virtual std::wstring GetKeelboxSmtpPassword() = 0;      // 45
    virtual std::string GetKeelboxEmail() = 0;              // 46

    virtual void sendMessageData(GkMessageData* message) = 0;                                  // 47
    virtual void sendPlayerInfo(PlayerTypes player) = 0;                                       // 48
    virtual void sendGameInfo(const std::wstring& gameName, const std::wstring& password) = 0; // 49
    virtual void sendPlayerOption(int option, bool value) = 0;                                 // 50
    virtual void sendChat(const std::wstring& text, int targetType, int target) = 0;           // 51
    virtual void sendPause(int pausePlayer) = 0;                                               // 52
    virtual void sendMPRetire() = 0;                                                           // 53
    // The trailing flags are both bool, as are several int arguments before them, so swapped
    // arguments compile without complaint; check their order at each call.
    virtual void sendToggleTradeMessage(PlayerTypes other, int itemType, int data, int widget, bool aiOffer,
                                        bool needToCalculate) = 0; // 54
    virtual void sendClearTableMessage(PlayerTypes other) = 0;     // 55
    // Both lists have the same type, so only their position tells the two sides of the deal apart.
    // They are const references, and the caller keeps ownership of its lists.
    virtual void sendImplementDealMessage(PlayerTypes other, const CLinkList<TradeData>& ourItems,
                                          const CLinkList<TradeData>& theirItems) = 0;      // 56
    virtual void sendContactCiv(int contactType, PlayerTypes player) = 0;                   // 57
    virtual void sendOffer() = 0;                                                           // 58
    virtual void sendDiploEvent(PlayerTypes toPlayer, int event, int data1, int data2) = 0; // 59
    virtual void sendRenegotiate(PlayerTypes other) = 0;                                    // 60
    // Names an item by the same itemType and data pair as sendToggleTradeMessage.
    virtual void sendRenegotiateThisItem(PlayerTypes other, int itemType, int data) = 0;    // 61
    virtual void sendExitTrade() = 0;                                                       // 62
    virtual void sendKillDeal(int dealId, bool fromDiplomacy) = 0;                          // 63
    // Takes the player first and the parameters second, the reverse of beginDiplomacy.
    virtual void sendDiplomacy(PlayerTypes player, GkDiploParameters* parameters) = 0;      // 64
    virtual void sendPopup(PlayerTypes player, GkPopupInfo* info) = 0;                      // 65

    virtual int getMillisecsPerTurn() = 0;                      // 66
    // A float because turns can be shorter than a second: 250 ms is 0.25 s, which an int would cut
    // to 0. The same pace is 4 turns per second, or 240 per minute, for the two int slots below.
    virtual float getSecsPerTurn() = 0;                         // 67
    virtual int getTurnsPerSecond() = 0;                        // 68
    virtual int getTurnsPerMinute() = 0;                        // 69
    virtual void openSlot(PlayerTypes player) = 0;              // 70
    virtual void closeSlot(PlayerTypes player) = 0;             // 71
    virtual std::wstring getMapScriptName() = 0;                // 72
    virtual bool getTransferredMap() = 0;                       // 73
    virtual bool isDescFileName(const char* name) = 0;          // 74
    virtual bool isWBMapScript() = 0;                           // 75
    virtual bool isWBMapNoPlayers() = 0;                        // 76
    virtual bool pythonMapExists(const char* name) = 0;         // 77
    // Works in place; pass a copy if the original text is still needed.
    virtual void stripSpecialCharacters(std::string& text) = 0; // 78
    virtual void initGlobals() = 0;                             // 79
    virtual void uninitGlobals() = 0;                           // 80
    virtual void callUpdater() = 0;                             // 81
    // The buffer is allocated through slots 15-20; sizes are 64-bit.
    virtual bool Uncompress(std::uint8_t** buffer, std::uint64_t* size, std::uint64_t maxSize,
                            int offset) = 0;                                           // 82
    // Both the buffer pointer and the size are passed by address because either may be replaced.
    // Read them again after the call, since an earlier copy of the buffer address may refer to a
    // freed block. There is no maxSize as in Uncompress, whose output can be far larger than its
    // input.
    virtual bool Compress(std::uint8_t** buffer, std::uint64_t* size, int offset) = 0; // 83
    virtual void NiTextOut(const char* text) = 0;                                      // 84
    // The Windows headers define MessageBox as a macro. Code that includes them before this header
    // sees the member as MessageBoxA or MessageBoxW, so implementer and callers must agree on the
    // name; the slot stays 85.
    virtual void MessageBox(const char* text, const char* caption) = 0;                // 85
    virtual void SetDone(bool done) = 0;                                               // 86
    virtual bool GetDone() = 0;                                                        // 87
    virtual bool GetAutorun() = 0;                                                     // 88

    // Slots 89 to 93 and the MP slots 94 to 98 are separate sets, each with its own begin, end and
    // query calls. Close a session with the end call of the set that opened it.
    virtual void beginDiplomacy(GkDiploParameters* parameters, PlayerTypes player) = 0;        // 89
    virtual void endDiplomacy() = 0;                                                           // 90
    virtual bool isDiplomacy() = 0;                                                            // 91
    // Returns a plain int, whereas beginDiplomacy takes PlayerTypes.
    virtual int getDiplomacyPlayer() = 0;                                                      // 92
    virtual void updateDiplomacyAttitude(bool force) = 0;                                      // 93
    virtual bool isMPDiplomacy() = 0;                                                          // 94
    // A different question from isMPDiplomacy, with its own answer; one must not stand in for the
    // other.
    virtual bool isMPDiplomacyScreenUp() = 0;                                                  // 95
    virtual int getMPDiplomacyPlayer() = 0;                                                    // 96
    virtual void beginMPDiplomacy(PlayerTypes other, bool renegotiate, bool simultaneous) = 0; // 97
    virtual void endMPDiplomacy() = 0;                                                         // 98

    virtual bool getAudioDisabled() = 0;                           // 99
    // DoSound and Do3DSound accept a number rather than a name, so a tag has to be resolved first.
    virtual int getAudioTagIndex(const char* name, int type) = 0;  // 100
    virtual void DoSound(int script) = 0;                          // 101
    virtual void Do3DSound(int script, const GkPoint3& point) = 0; // 102

    virtual ZDataStreamBase* createFileStream() = 0;              // 103
    // Streams from createFileStream come back here rather than to delete. The reference parameter
    // requires the caller's own ZDataStreamBase* variable.
    virtual void destroyDataStream(ZDataStreamBase*& stream) = 0; // 104

    // Slots 105 to 119 all return the same base type. The kind of cache is fixed solely by which
    // slot created it, so a call to the wrong one still compiles.
    virtual GkCacheObject* createGlobalTextCacheObject(const char* fileName) = 0;       // 105
    virtual GkCacheObject* createGlobalDefinesCacheObject(const char* fileName) = 0;    // 106
    virtual GkCacheObject* createTechInfoCacheObject(const char* fileName) = 0;         // 107
    virtual GkCacheObject* createBuildingInfoCacheObject(const char* fileName) = 0;     // 108
    virtual GkCacheObject* createUnitInfoCacheObject(const char* fileName) = 0;         // 109
    virtual GkCacheObject* createLeaderHeadInfoCacheObject(const char* fileName) = 0;   // 110
    virtual GkCacheObject* createCivilizationInfoCacheObject(const char* fileName) = 0; // 111
    virtual GkCacheObject* createPromotionInfoCacheObject(const char* fileName) = 0;    // 112
    virtual GkCacheObject* createDiplomacyInfoCacheObject(const char* fileName) = 0;    // 113
    virtual GkCacheObject* createEventInfoCacheObject(const char* fileName) = 0;        // 114
    virtual GkCacheObject* createEventTriggerInfoCacheObject(const char* fileName) = 0; // 115
    virtual GkCacheObject* createCivicInfoCacheObject(const char* fileName) = 0;        // 116
    virtual GkCacheObject* createHandicapInfoCacheObject(const char* fileName) = 0;     // 117
    virtual GkCacheObject* createBonusInfoCacheObject(const char* fileName) = 0;        // 118
    virtual GkCacheObject* createImprovementInfoCacheObject(const char* fileName) = 0;  // 119
    // Takes a reference, so a pointer from a create slot must be checked for null before it is
    // dereferenced here. The bool result is the caller's cue whether the cached data can be used
    // or the source has to be loaded.
    virtual bool cacheRead(GkCacheObject& cache, const char* sourceFile) = 0;           // 120
    // Has no file argument: where the data goes must follow from the cache object, which received
    // its file name at creation.
    virtual bool cacheWrite(GkCacheObject& cache) = 0;                                  // 121
    // Ends the life of an object from slots 105 to 119, after any cacheRead or cacheWrite on it.
    virtual void destroyCache(GkCacheObject*& cache) = 0;                               // 122
    virtual bool fileManagerEnabled() = 0;                                              // 123

    // The two flags are adjacent bools: console comes first, then timestamp.
    virtual void logMsg(const char* file, const char* text, bool console, bool timestamp) = 0; // 124
    virtual void logMemState(const char* message) = 0;                                         // 125
    virtual int getSymbolID(int symbol) = 0;                                                   // 126
    virtual void setSymbolID(int symbol, int id) = 0;                                          // 127

    // Texts by key; the arguments are typed instead of a C variable argument list.
    virtual std::wstring getText(const std::wstring& key, const GkTextArgs& args) = 0; // 128
    // The form is unsigned while getNumForms returns int, so a loop that compares the two needs a
    // cast to avoid mixing signed and unsigned values.
    virtual std::wstring getObjectText(const std::wstring& key, unsigned form) = 0;    // 129
    // The key is narrow here but wide in getText, getObjectText and getNumForms. A text added
    // under a key must be looked up with the same key converted to a wide string.
    virtual void addText(const char* key, const wchar_t* text, const wchar_t* gender,
                         const wchar_t* plural) = 0;      // 130
    virtual int getNumForms(const std::wstring& key) = 0; // 131

    virtual int getWorldSize() = 0;    // 132
    virtual int getFrameCounter() = 0; // 133
    // The key queries take no event, so their answer is not tied to a particular key press being
    // handled.
    virtual bool altKey() = 0;         // 134
    virtual bool shiftKey() = 0;       // 135
    virtual bool ctrlKey() = 0;        // 136
    virtual bool scrollLock() = 0;     // 137
    virtual bool capsLock() = 0;       // 138
    virtual bool numLock() = 0;        // 139

    virtual void ProfilerBegin() = 0;           // 140
    virtual void ProfilerEnd() = 0;             // 141
    // The sample is an untyped pointer, so the compiler cannot check what is passed. Give
    // EndSample the same pointer, and make sure early returns between the two calls still reach
    // it.
    virtual void BeginSample(void* sample) = 0; // 142
    virtual void EndSample(void* sample) = 0;   // 143
    virtual bool isGameInitializing() = 0;      // 144

    // Results arrive through the vector and there is no success flag. Start with an empty vector
    // so that its size reflects this call alone.
    virtual void enumerateFiles(std::vector<std::string>& files, const char* pattern) = 0;       // 145
    virtual void enumerateModuleFiles(std::vector<std::string>& files, const char* pattern) = 0; // 146
    virtual void SaveGame(SaveGameTypes type) = 0;                                               // 147
    virtual void LoadGame() = 0;                                                                 // 148
    virtual int loadReplays(std::vector<std::string>& fileNames) = 0;                            // 149
    virtual void QuickSave() = 0;                                                                // 150
    virtual void QuickLoad() = 0;                                                                // 151
    virtual void sendPbemTurn(PlayerTypes player) = 0;                                           // 152
    // Returns nothing, so the caller receives no password from this call.
    virtual void getPassword(PlayerTypes player) = 0;                                            // 153
    virtual bool getGraphicOption(int option) = 0;                                               // 154
    // Has no player argument, just like sendPlayerOption, so it cannot be used to ask about a
    // chosen player.
    virtual bool getPlayerOption(int option) = 0;                                                // 155
    virtual int getMainMenu() = 0;                                                               // 156
    virtual bool isZMPMgrHost() = 0;                                                             // 157
    virtual bool isZMPMgrPublic() = 0;                                                           // 158
    virtual void handleRetirement(PlayerTypes player) = 0;                                       // 159
    virtual int getFirstBadConnection() = 0;                                                     // 160
    // Takes the player directly, unlike isConnected, which needs the id from getAssignedNetworkID.
    virtual int getConnState(PlayerTypes player) = 0;                                            // 161
    virtual bool ChangeINIKeyValue(const char* group, const char* key, const char* value) = 0;   // 162
    // The result is a bare pointer, so the storage belongs to the engine. Copy the text before
    // calling again if it must last; do not free it. The same holds for getModName.
    virtual const char* md5String(const char* text) = 0;                                         // 163
    virtual const char* getModName(bool fullPath) = 0;                                           // 164
    virtual bool hasSkippedSaveChecksum() = 0;                                                   // 165
    virtual void reportStatistics() = 0;                                                         // 166

protected:
    GkDLLUtilityIFaceBase() = default;
    GkDLLUtilityIFaceBase(const GkDLLUtilityIFaceBase&) = default;
    GkDLLUtilityIFaceBase& operator=(const GkDLLUtilityIFaceBase&) = default;
    // Being protected, it turns an attempt to delete the root object through this type into a
    // compile error. The protected copy operations likewise stop outside code from copying or
    // assigning through a base reference, while derived classes can still use them.
    ~GkDLLUtilityIFaceBase() = default;
};
