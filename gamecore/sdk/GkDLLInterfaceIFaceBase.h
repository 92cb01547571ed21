/*
 * Declares the abstract table through which the game core reads and changes the engine's user
 * interface. One group of slots handles the unit and city selections, partly through linked-list
 * nodes whose layout comes from CLinkList.h; others post messages, mark parts of the screen dirty,
 * move the view and query modes. A popup takes two steps: the core queues a GkPopupInfo with
 * addPopup, and later describes the GkPopup through the slots from 122 on while launchButtonPopup
 * runs. The class holds no state of its own, so selections, modes and popups are reached only by
 * calling it.
 */
#pragma once
// The user-interface interface (root slot 1): selections, dirty bits, popups, event messages, the
// minimap and the requests the game core makes of the screens. Declaration order is slot order (the
// trailing numbers); the reservedN slots are ones the engine answers silently.
#include "CLinkList.h"
#include "GkForward.h"
#include "GkTypes.h"

#include <cstdint>
#include <list>
#include <string>

// The table has 148 entries, 0 to 147, or 1184 bytes with 8-byte pointers, and each call picks its
// entry by position. A new declaration in the middle would shift every later one, so an unused
// slot is kept as a reserved one instead of being deleted. Strings and lists cross this boundary
// as standard library objects, which requires both sides to share the same library layout and
// heap.
class GkDLLInterfaceIFaceBase
{
public:
    virtual void lookAtSelectionPlot() = 0;                                         // 0
    virtual bool canHandleAction(int action, GkPlot* plot, bool testVisible) = 0;   // 1
    virtual bool canDoInterfaceMode(int mode, GkSelectionGroup* group) = 0;         // 2
    // A reserved slot with a non-void return type still has to give back a value of that type, so
    // the type is part of the agreement even though the slot has no meaningful name.
    virtual int reserved3() = 0;                                                    // 3
    virtual GkPlot* getSelectionPlot() = 0;                                         // 4
    virtual GkUnit* getVisibleUnitOnPlot(GkPlot* plot, int index) = 0;              // 5
    virtual GkUnit* getSelectionUnit(int position) = 0;                             // 6
    virtual GkUnit* getHeadSelectedUnit() = 0;                                      // 7
    // The three flags are adjacent bools, so the compiler accepts them in any order. Check their
    // positions at each call: clear, toggle, sound.
    virtual void selectUnit(GkUnit* unit, bool clear, bool toggle, bool sound) = 0; // 8
    // These flags stand for modifier keys, not for the clear, toggle and sound choices of
    // selectUnit, so arguments cannot be carried over from one call to the other.
    virtual void selectGroup(GkUnit* unit, bool shift, bool ctrl, bool alt) = 0;    // 9
    virtual void selectPlotUnits(GkPlot* plot) = 0;                                 // 10
    virtual bool removeFromSelection(GkUnit* unit) = 0;                             // 11
    virtual void reserved12() = 0;                                                  // 12
    virtual bool selectionMirrorsGroup() = 0;                                       // 13
    virtual bool canSelectionStartMission() = 0;                                    // 14
    virtual void reserved15() = 0;                                                  // 15
    virtual bool isPopupShown() = 0;                                                // 16
    virtual bool hasPendingPopups() = 0;                                            // 17
    virtual bool isPopupBusy() = 0;                                                 // 18
    virtual GkUnit* getLastSelectedUnit() = 0;                                      // 19
    virtual void setLastSelectedUnit(GkUnit* unit) = 0;                             // 20
    virtual void reserved21() = 0;                                                  // 21
    virtual GkPlot* getMouseOverPlot() = 0;                                         // 22
    virtual GkPlot* getSingleMoveGotoPlot() = 0;                                    // 23
    virtual int reserved24() = 0;                                                   // 24
    virtual void playSoundIdAt(int script, int kind, const GkPoint3& point) = 0;    // 25
    virtual void playSoundScriptAt(const char* script, const GkPoint3& point) = 0;  // 26
    virtual void clearPopupQueue() = 0;                                             // 27
    virtual GkSelectionGroup* getSelectionGroup() = 0;                              // 28
    virtual void clearSelectionList() = 0;                                          // 29
    // The flags begin like those of selectUnit, but wholeGroup comes before sound. Arguments
    // copied from a selectUnit call would put the sound choice in the wholeGroup position, and
    // only the missing fifth argument makes the compiler object.
    virtual void insertIntoSelection(GkUnit* unit, bool clear, bool toggle, bool wholeGroup,
                                     bool sound) = 0;                          // 30
    virtual void reserved31() = 0;                                             // 31
    virtual void reserved32() = 0;                                             // 32
    // Both the argument and the result are plain ints, so nothing in the types keeps a symbol
    // number apart from the ID returned for it. Passing a result back in would compile.
    virtual int getSymbolID(int symbol) = 0;                                   // 33
    // The signature matches CLinkList::deleteNode, which frees the node and returns the one after
    // it. A loop that deletes while walking should go on from the returned node and not touch the
    // one it passed in.
    virtual CLLNode<IDInfo>* deleteSelectionNode(CLLNode<IDInfo>* node) = 0;   // 34
    virtual CLLNode<IDInfo>* nextSelectionNode(CLLNode<IDInfo>* node) = 0;     // 35
    virtual int getSelectionLength() = 0;                                      // 36
    // A walk over the selected units starts here and advances with nextSelectionNode. The nodes
    // carry IDInfo values, not unit pointers, so each has to be resolved to a unit by the caller.
    virtual CLLNode<IDInfo>* headSelectionNode() = 0;                          // 37
    virtual void selectCity(GkCity* city) = 0;                                 // 38
    virtual void reserved39() = 0;                                             // 39
    // This takes a toggle flag, while selectCity takes the city alone. The list built up here is
    // read with headCitySelectionNode and nextCitySelectionNode, apart from the unit selection's
    // own pair.
    virtual void addSelectedCity(GkCity* city, bool toggle) = 0;               // 40
    virtual void clearSelectedCities() = 0;                                    // 41
    virtual bool isCitySelected(GkCity* city) = 0;                             // 42
    virtual GkCity* getHeadSelectedCity() = 0;                                 // 43
    virtual bool isCitySelection() = 0;                                        // 44
    virtual CLLNode<IDInfo>* nextCitySelectionNode(CLLNode<IDInfo>* node) = 0; // 45
    virtual CLLNode<IDInfo>* headCitySelectionNode() = 0;                      // 46
    // Twelve arguments, with several neighbours of the same type: x stands before y, and the
    // off-screen arrow flag before the on-screen one. Swapping either pair compiles without
    // complaint. The text is a wide string, while sound and icon are narrow character pointers.
    virtual void addMessage(PlayerTypes player, bool force, int length, const std::wstring& text,
                            const char* sound, int type, const char* icon, ColorTypes color, int x, int y,
                            bool showOffScreenArrows, bool showOnScreenArrows) = 0;               // 47
    // Slots 48 and 49 take the same two arguments and differ only in which entry is called, so
    // exchanging their declarations would compile and silently exchange the two kinds.
    virtual void addKind5Message(PlayerTypes player, const std::wstring& text) = 0;               // 48
    virtual void addKind6Message(PlayerTypes player, const std::wstring& text) = 0;               // 49
    virtual void showMessage(const GkTalkingHeadMessage& message) = 0;                            // 50
    virtual void reserved51() = 0;                                                                // 51
    virtual void clearEventMessages() = 0;                                                        // 52
    // The popup is addressed to a player, and the two flags at the end are adjacent bools:
    // immediate first, then front. The info is passed by pointer, so the call itself makes no copy
    // of it.
    virtual void addPopup(GkPopupInfo* info, PlayerTypes player, bool immediate, bool front) = 0; // 53
    // The infos appended here stay the engine's: the game core reads them and never frees them.
    virtual void collectShownPopupInfo(std::list<GkPopupInfo*>& infos) = 0;           // 54
    virtual int getSelectionCountdown() = 0;                                          // 55
    virtual void setSelectionCountdown(int value) = 0;                                // 56
    // This takes a difference where setSelectionCountdown takes the value itself: going from 3 to
    // 2 means passing -1 here but 2 there. changeCounterA and setCounterA are split in the same
    // way.
    virtual void changeSelectionCountdown(int change) = 0;                            // 57
    virtual int getCounterA() = 0;                                                    // 58
    virtual void setCounterA(int value) = 0;                                          // 59
    virtual void changeCounterA(int change) = 0;                                      // 60
    virtual bool isCombatFocus() = 0;                                                 // 61
    virtual void reserved62() = 0;                                                    // 62
    virtual void addDiplomacy(GkDiploParameters* parameters, PlayerTypes player) = 0; // 63
    // Reading and writing use the same bit number, and setDirty can also clear it by passing
    // false. makeAllDirty takes no argument, so it cannot be limited to some of the bits.
    virtual bool isDirty(int bit) = 0;                                                // 64
    virtual void setDirty(int bit, bool on) = 0;                                      // 65
    virtual void makeAllDirty() = 0;                                                  // 66
    virtual bool reserved67() = 0;                                                    // 67
    virtual void reserved68() = 0;                                                    // 68
    virtual void lookAtPoint(const GkPoint3& point) = 0;                              // 69
    virtual void reserved70() = 0;                                                    // 70
    virtual void reserved71() = 0;                                                    // 71
    virtual bool reserved72() = 0;                                                    // 72
    virtual bool reserved73() = 0;                                                    // 73
    virtual bool isBareMap() = 0;                                                     // 74
    // Like toggleYieldView, this takes no wanted state. Two calls in a row ask for two flips, so
    // code that needs a definite state should read isBareMap first.
    virtual bool toggleBareMap() = 0;                                                 // 75
    virtual bool isYieldView() = 0;                                                   // 76
    virtual bool toggleYieldView() = 0;                                               // 77
    virtual bool reserved78() = 0;                                                    // 78
    virtual void reserved79() = 0;                                                    // 79
    virtual bool isScoresMinimized() = 0;                                             // 80
    virtual void reserved81() = 0;                                                    // 81
    virtual bool isNetStatsVisible() = 0;                                             // 82
    virtual int reserved83() = 0;                                                     // 83
    virtual bool isCityScreenUp() = 0;                                                // 84
    virtual bool getEndTurnPrompt() = 0;                                              // 85
    // The mode is a plain int, as in getInterfaceMode and canDoInterfaceMode. Before switching,
    // canDoInterfaceMode can be asked about the same number together with a selection group.
    virtual void setInterfaceMode(int mode) = 0;                                      // 86
    virtual int getInterfaceMode() = 0;                                               // 87
    virtual int getShowInterface() = 0;                                               // 88
    virtual GkPlot* getPlot() = 0;                                                    // 89
    virtual void reserved90() = 0;                                                    // 90
    virtual bool isFlashing(PlayerTypes player) = 0;                                  // 91
    virtual void reserved92() = 0;                                                    // 92
    virtual bool isDiplomacyLocked() = 0;                                             // 93
    virtual void reserved94() = 0;                                                    // 94
    // A bare byte pointer comes back. Its type carries neither a length nor an owner, so the
    // caller must know both from elsewhere and cannot learn them from this call.
    virtual std::uint8_t* buildMinimap() = 0;                                         // 95
    virtual void setEndTurnPrompt(bool prompt) = 0;                                   // 96
    virtual bool getFlagB() = 0;                                                      // 97
    virtual void setFlagB(bool value) = 0;                                            // 98
    virtual bool getFlagC() = 0;                                                      // 99
    virtual void setFlagC(bool value) = 0;                                            // 100
    // Only the city's id is passed, with neither a player nor a pointer, unlike selectCity and the
    // other city slots, which take a GkCity.
    virtual void lookAtCity(int cityId) = 0;                                          // 101
    virtual void requestTurnLogToggle() = 0;                                          // 102
    virtual void requestTurnLogShow() = 0;                                            // 103
    // Of the three turn log requests only this one names a player; the toggle and show requests
    // carry no arguments.
    virtual void requestTurnLogRefresh(PlayerTypes player) = 0;                       // 104
    virtual int reserved105() = 0;                                                    // 105
    virtual void reserved106() = 0;                                                   // 106
    virtual int getPlotListOffset() = 0;                                              // 107
    virtual void reserved108() = 0;                                                   // 108
    virtual void reserved109() = 0;                                                   // 109
    virtual void reserved110() = 0;                                                   // 110
    virtual void reserved111() = 0;                                                   // 111
    virtual bool isClockAlarmOn() = 0;                                                // 112
    virtual void reserved113() = 0;                                                   // 113
    virtual bool isExitRequested() = 0;                                               // 114
    // The request and its state are separate slots: this call returns nothing, and isExitRequested
    // is the one to ask afterwards. The save is named by a narrow character pointer, which must
    // stay valid at least for the length of the call.
    virtual void requestExit(const char* saveToLoad) = 0;                             // 115
    virtual void setWorldBuilder(bool on) = 0;                                        // 116
    // The justification and font values are asked of the engine through these slots and are not
    // constants in this header. Code that needs one should call for it and not write a number of
    // its own.
    virtual int getFontLeftJustify() = 0;                                             // 117
    virtual int getFontRightJustify() = 0;                                            // 118
    virtual int getFontCenterJustify() = 0;                                           // 119
    virtual int getFontCenterVertically() = 0;                                        // 120
    virtual int getFontAdditive() = 0;                                                // 121

    // Describing a popup while GkDLLButtonPopup::launchButtonPopup runs; the popup is the engine's.
    virtual void setPopupText(GkPopup* popup, const std::wstring& text) = 0; // 122
    // The two unused ints keep their places in the argument list. Both sides are compiled against
    // this signature, so dropping them on one side alone would make text2 arrive in the wrong
    // position.
    virtual void addPopupKind0Item(GkPopup* popup, const std::wstring& text, int unusedA, int unusedB,
                                   const std::wstring& text2) = 0;     // 123
    virtual void setPopupOkButton(GkPopup* popup, bool okButton) = 0;  // 124
    virtual void reserved125() = 0;                                    // 125
    virtual void setPopupStyle(GkPopup* popup, const char* style) = 0; // 126
    // The second argument is a narrow art pointer where slot 123 takes a wide string; the rest of
    // the list is the same, unused ints included.
    virtual void addPopupKind5Item(GkPopup* popup, const char* art, int unusedA, int unusedB,
                                   const std::wstring& text2) = 0; // 127
    virtual void addPopupKind4Item(GkPopup* popup) = 0;            // 128
    // Four plain ints stand side by side: id, widgetType, data1, data2. A swapped pair compiles,
    // so their order has to be checked by hand at each call.
    virtual void addPopupButton(GkPopup* popup, const std::wstring& text, const char* art, int id,
                                int widgetType, int data1, int data2, bool option) = 0; // 129
    virtual void addPopupEditBox(GkPopup* popup, const std::wstring& text, int unused,
                                 const std::wstring& text2, int group) = 0;      // 130
    virtual void reserved131() = 0;                                              // 131
    // This call gives only the number of buttons and their group; the labels follow through
    // setPopupRadioButtonText, one index at a time with the same group. A group of three labelled
    // buttons thus takes four calls.
    virtual void addPopupRadioButtons(GkPopup* popup, int count, int group) = 0; // 132
    virtual void setPopupRadioButtonText(GkPopup* popup, int index, const std::wstring& text, int group,
                                         const std::wstring& text2) = 0;       // 133
    // Check boxes follow the same pattern as radio buttons, with a state slot in addition: make
    // the group first, then set text and state by index, repeating the group number each time.
    virtual void addPopupCheckBoxes(GkPopup* popup, int count, int group) = 0; // 134
    virtual void setPopupCheckBoxText(GkPopup* popup, int index, const std::wstring& text, int group,
                                      const std::wstring& text2) = 0;                         // 135
    // The state comes before the group here, while in slot 135 the text stands in that place.
    // Since bool and int convert to each other, exchanging the last two arguments compiles and
    // addresses another group.
    virtual void setPopupCheckBoxState(GkPopup* popup, int index, bool state, int group) = 0; // 136
    // Marking takes no flag, so this slot cannot undo the mark; isPopupDone reads the state of the
    // same popup.
    virtual void markPopupDone(GkPopup* popup) = 0;                                           // 137
    virtual bool isPopupDone(GkPopup* popup) = 0;                                             // 138
    virtual void reserved139() = 0;                                                           // 139
    virtual bool alwaysTrue() = 0;                                                            // 140
    virtual bool reserved141() = 0;                                                           // 141
    virtual void reserved142() = 0;                                                           // 142
    virtual bool isSpaceshipScreenUp() = 0;                                                   // 143
    virtual bool isDebugMenuCreated() = 0;                                                    // 144
    virtual void reserved145() = 0;                                                           // 145
    virtual void reserved146() = 0;                                                           // 146
    virtual void reserved147() = 0;                                                           // 147

protected:
    // Construction, copying and destruction are open to derived classes alone. The core can hold a
    // pointer to the interface but cannot copy the object through it or delete it.
    GkDLLInterfaceIFaceBase() = default;
    GkDLLInterfaceIFaceBase(const GkDLLInterfaceIFaceBase&) = default;
    GkDLLInterfaceIFaceBase& operator=(const GkDLLInterfaceIFaceBase&) = default;
    ~GkDLLInterfaceIFaceBase() = default;
};

// The popup the engine shows; the game core only passes it back to the describing slots.
class GkPopup
{
protected:
    // With both of these protected, code that receives a GkPopup pointer can neither make a popup
    // of this type nor delete one. It can only hand the pointer on.
    GkPopup() = default;
    ~GkPopup() = default;
};
