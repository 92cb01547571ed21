// The game core's user-interface interface, and the owner of the user-interface state that the game core,
// the game loop, the map window, the scripts and the screens share: look-at and mouse plots, the unit
// and city selections, the dirty bits, modes, the end-turn prompt, the exit request, the world builder,
// and the popup queue with the popup being shown.
#pragma once

#include "audio/sound_requests.hpp"
#include "gamecore/sdk/CLinkList.h"
#include "gamecore/sdk/GkScreens.h"
#include "iface/stub_ifaces.hpp"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vrn::iface {

class Interface : public stubs::InterfaceIFace
{
public:
    struct PlotXY
    {
        std::int32_t x = -1;
        std::int32_t y = -1;
    };

    // One element of a popup.
    struct PopupItem
    {
        // 0 text, 1 button, 2 radio button, 3 check box, 4 empty, 5 art, 6 edit field.
        std::uint8_t kind = 0;
        std::wstring text;
        std::wstring text2;
        std::string art;
        std::int32_t itemId = -1;
        std::int32_t group = 0;
        std::uint8_t category = 0;
        std::int32_t data1 = -1;
        std::int32_t data2 = -1;
        bool option = false;
        std::int32_t widgetType = 35;
        bool checked = false;
    };

    // One popup, of the game core (with its info) or of the scripts. The game core holds it only as the
    // handle it passes back to the describing slots.
    struct Popup : GkPopup
    {
        Popup() = default;
        Popup(Popup&&) = default;
        Popup& operator=(Popup&&) = default;
        ~Popup() = default;

        std::unique_ptr<GkPopupInfo> info;
        std::int32_t id = -1;
        std::int32_t player = -1;
        std::wstring text;
        std::vector<PopupItem> items;
        bool launched = false;
        bool okButton = false;
        bool done = false;
        std::string style;
        std::uint64_t serial = 0;
    };

    struct PopupQueueEntry
    {
        std::unique_ptr<GkPopupInfo> info;
        std::int32_t player = -1;
        std::unique_ptr<Popup> scriptPopup;
        bool immediate = false;
    };

    // What the user answered.
    struct PopupAnswer
    {
        std::int32_t button = 0;
        std::map<std::pair<std::uint8_t, std::int32_t>, std::int32_t> radio;
        std::map<std::int32_t, std::int32_t> checkBoxes;
        std::map<std::int32_t, std::wstring> edits;
    };

    static constexpr int dirtyBitCount = 35;
    static constexpr std::uint64_t allDirtyBits = (std::uint64_t{1} << dirtyBitCount) - 1;
    // Groups above this get no place in the answer record the game core receives.
    static constexpr std::int32_t maxPopupGroup = 1023;

    Interface() = default;
    Interface(const Interface&) = delete;
    Interface& operator=(const Interface&) = delete;
    ~Interface() = default;

    // Slots.
    void lookAtSelectionPlot() override;
    bool canHandleAction(int action, GkPlot* plot, bool testVisible) override;
    bool canDoInterfaceMode(int mode, GkSelectionGroup* group) override;
    GkPlot* getSelectionPlot() override;
    GkUnit* getVisibleUnitOnPlot(GkPlot* plot, int index) override;
    GkUnit* getSelectionUnit(int position) override;
    GkUnit* getHeadSelectedUnit() override;
    void selectUnit(GkUnit* unit, bool clear, bool toggle, bool sound) override;
    void selectGroup(GkUnit* unit, bool shift, bool ctrl, bool alt) override;
    void selectPlotUnits(GkPlot* plot) override;
    bool removeFromSelection(GkUnit* unit) override;
    bool selectionMirrorsGroup() override;
    bool canSelectionStartMission() override;
    bool isPopupShown() override;
    bool hasPendingPopups() override;
    bool isPopupBusy() override;
    GkUnit* getLastSelectedUnit() override;
    void setLastSelectedUnit(GkUnit* unit) override;
    GkPlot* getMouseOverPlot() override;
    void playSoundIdAt(int script, int kind, const GkPoint3& point) override;
    void playSoundScriptAt(const char* script, const GkPoint3& point) override;
    void clearPopupQueue() override;
    GkSelectionGroup* getSelectionGroup() override;
    void clearSelectionList() override;
    void insertIntoSelection(GkUnit* unit, bool clear, bool toggle, bool wholeGroup, bool sound) override;
    int getSymbolID(int symbol) override;
    CLLNode<IDInfo>* deleteSelectionNode(CLLNode<IDInfo>* node) override;
    CLLNode<IDInfo>* nextSelectionNode(CLLNode<IDInfo>* node) override;
    int getSelectionLength() override;
    CLLNode<IDInfo>* headSelectionNode() override;
    void selectCity(GkCity* city) override;
    void addSelectedCity(GkCity* city, bool toggle) override;
    void clearSelectedCities() override;
    bool isCitySelected(GkCity* city) override;
    GkCity* getHeadSelectedCity() override;
    bool isCitySelection() override;
    CLLNode<IDInfo>* nextCitySelectionNode(CLLNode<IDInfo>* node) override;
    CLLNode<IDInfo>* headCitySelectionNode() override;
    void addPopup(GkPopupInfo* info, PlayerTypes player, bool immediate, bool front) override;
    void collectShownPopupInfo(std::list<GkPopupInfo*>& infos) override;
    int getSelectionCountdown() override;
    void setSelectionCountdown(int value) override;
    void changeSelectionCountdown(int change) override;
    int getCounterA() override;
    void setCounterA(int value) override;
    void changeCounterA(int change) override;
    void addDiplomacy(GkDiploParameters* parameters, PlayerTypes player) override;
    bool isDirty(int bit) override;
    void setDirty(int bit, bool on) override;
    void makeAllDirty() override;
    void lookAtPoint(const GkPoint3& point) override;
    bool isBareMap() override;
    bool toggleBareMap() override;
    bool isYieldView() override;
    bool toggleYieldView() override;
    bool isCityScreenUp() override;
    bool getEndTurnPrompt() override;
    void setInterfaceMode(int mode) override;
    int getInterfaceMode() override;
    int getShowInterface() override;
    GkPlot* getPlot() override;
    void setEndTurnPrompt(bool prompt) override;
    bool getFlagB() override;
    void setFlagB(bool value) override;
    bool getFlagC() override;
    void setFlagC(bool value) override;
    void lookAtCity(int cityId) override;
    void requestTurnLogToggle() override;
    void requestTurnLogShow() override;
    void requestTurnLogRefresh(PlayerTypes player) override;
    bool isExitRequested() override;
    void requestExit(const char* saveToLoad) override;
    void setWorldBuilder(bool on) override;
    void setPopupText(GkPopup* popup, const std::wstring& text) override;
    void addPopupKind0Item(GkPopup* popup, const std::wstring& text, int unusedA, int unusedB,
                           const std::wstring& text2) override;
    void setPopupOkButton(GkPopup* popup, bool okButton) override;
    void setPopupStyle(GkPopup* popup, const char* style) override;
    void addPopupKind5Item(GkPopup* popup, const char* art, int unusedA, int unusedB,
                           const std::wstring& text2) override;
    void addPopupKind4Item(GkPopup* popup) override;
    void addPopupButton(GkPopup* popup, const std::wstring& text, const char* art, int id, int widgetType,
                        int data1, int data2, bool option) override;
    void addPopupEditBox(GkPopup* popup, const std::wstring& text, int unused, const std::wstring& text2,
                         int group) override;
    void addPopupRadioButtons(GkPopup* popup, int count, int group) override;
    void setPopupRadioButtonText(GkPopup* popup, int index, const std::wstring& text, int group,
                                 const std::wstring& text2) override;
    void addPopupCheckBoxes(GkPopup* popup, int count, int group) override;
    void setPopupCheckBoxText(GkPopup* popup, int index, const std::wstring& text, int group,
                              const std::wstring& text2) override;
    void setPopupCheckBoxState(GkPopup* popup, int index, bool state, int group) override;
    void markPopupDone(GkPopup* popup) override;
    bool isPopupDone(GkPopup* popup) override;
    bool alwaysTrue() override;

    // Host-side operations.
    bool isUnitSelected(GkUnit* unit);
    void playUnitActionSound(GkUnit* unit, bool action);
    void setMousePlot(std::int32_t x, std::int32_t y) { mousePlot_.store(PlotXY{x, y}); }
    PlotXY mousePlotXY() const { return mousePlot_.load(); }
    // Popups.
    void queueScriptPopup(Popup&& popup, bool front);
    void showNextPopup(std::int32_t player);
    void handlePopupAnswer(std::int32_t buttonItem, const std::vector<std::int32_t>& radioItems,
                           const std::vector<std::int32_t>& checkItems,
                           const std::vector<std::pair<std::int32_t, std::wstring>>& editTexts);
    void closeCurrentPopup();

    // State, in the order the rest of the engine knows it. The game core writes through its slots on the
    // thread that runs it; what the main thread reads or writes while a game-core job may run is atomic.
    PlotXY lookAtPlot;
    std::function<void(const Popup&, const PopupAnswer&)> popupAnsweredCallback;
    std::function<bool()> screensModalUp;
    std::function<bool()> pendingDiplomacyTest;
    std::function<void(GkDiploParameters*, PlayerTypes)> diplomacyHandler;
    std::atomic<bool> leftButtonDown{false};
    std::atomic<bool> rightButtonDown{false};
    std::atomic<bool> mouseOverMap{false};
    audio::SoundRequests* sounds = nullptr;
    std::function<void(const std::string&)> exitHandler;
    // Runs a function of the game's screens module (GkScreensInterface) without arguments; false with
    // the error's text when it fails. Installed by the Python host.
    std::function<bool(const char* function, std::string& error)> callScreensFunction;
    std::atomic<std::int32_t> turnLogRequest{0};
    std::atomic<GkPlot*> mouseOverPlot{nullptr};
    std::deque<PopupQueueEntry> popupQueue;
    std::unique_ptr<Popup> currentPopup;
    bool popupLaunching = false;
    std::atomic<std::uint64_t> dirtyBits{0};
    std::atomic<std::int32_t> showInterface{0};
    bool worldBuilder = false;
    std::int32_t savedShowInterface = 0;
    std::vector<IDInfo> citiesToRefresh;
    bool cityScreenUp = false;

private:
    void markSelectionDirty();
    void refreshCityScreen(bool wasUp);
    static Popup* popupOf(GkPopup* popup);

    // The state that only the slots and the operations above reach.
    // x and y together in one atomic, so a reader never sees half of a move.
    std::atomic<PlotXY> mousePlot_{PlotXY{}};
    std::atomic<bool> yieldView_{false};
    std::atomic<bool> bareMap_{false};
    std::atomic<bool> exitRequested_{false};
    CLinkList<IDInfo> unitSelection_;
    GkUnit* lastSelectedUnit_ = nullptr;
    std::atomic<bool> endTurnPrompt_{false};
    bool flagB_ = false;
    bool flagC_ = false;
    std::int32_t counterA_ = 0;
    std::int32_t selectionCountdown_ = 0;
    std::uint64_t popupSerial_ = 0;
    std::atomic<std::int32_t> interfaceMode_{0};
    CLinkList<IDInfo> citySelection_;
};

} // namespace vrn::iface
