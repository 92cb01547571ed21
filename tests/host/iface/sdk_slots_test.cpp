// Slot positions of the game-core interfaces and of the core's classes that the engine calls by table
// position: both sides are built from the same headers, so a slot's position is its declaration order,
// and each must sit where the game core expects it.
#include "gamecore/sdk/GkGameCore.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <set>

namespace {

// A pointer to a virtual member holds 1 + the function's byte offset in the table.
template <typename MemberPointer> int slotOf(MemberPointer member)
{
    // Holds the layout the next lines rely on: two pointer-sized words, the function word first
    // and the adjustment of this second, as in the Itanium C++ ABI on x86. A compiler with
    // one-word member pointers stops here at build time instead of letting the copy below read a
    // different layout.
    static_assert(sizeof(MemberPointer) == 2 * sizeof(void*));
    // Starts at zero, which is also how this ABI stores a null member pointer. That is why the
    // table offset is stored plus one: the virtual function in slot 0 becomes 1 and stays distinct
    // from null.
    std::uintptr_t raw = 0;
    // Copies just the first word, since sizeof raw is one pointer while member is two. A member
    // pointer cannot be cast to an integer, so its bytes are copied instead; the second word takes
    // no part in the slot number.
    std::memcpy(&raw, &member, sizeof raw);
    // Table offsets are multiples of the pointer size, so a virtual member leaves remainder 1.
    // With 8-byte pointers slot 13 is stored as 13 * 8 + 1 = 105, and 105 % 8 is 1. A non-virtual
    // member holds a code address instead, which normally has an even value and fails here. The
    // failure is not fatal: a number is still returned, and the row it lands in will most likely
    // fail as well.
    EXPECT_EQ(raw % sizeof(void*), 1u) << "not a virtual function";
    // Takes off the added 1 and divides the byte offset by the size of a table entry: 105 gives
    // 104 / 8 = 13. The result is narrowed to int so that it can sit in a braced SlotRow beside a
    // plain literal without a narrowing error.
    return static_cast<int>((raw - 1) / sizeof(void*));
}

// One checked table position. Tests fill it by braces in the order expected, actual, so the two
// fields must keep this order; both are int, and swapping them would still compile while turning
// each failure message around.
struct SlotRow
{
    // The position the game core calls, written by hand as a literal. It must never be computed
    // from the headers, or the row would compare the declaration order with itself and could not
    // fail.
    int expected;
    // The position this build's headers give, worked out by slotOf while the array is being
    // filled. A complaint about a non-virtual member therefore appears before any comparison of
    // that test runs.
    int actual;
};

// Checks one interface's rows in two ways: each method sits where its row says, and the expected
// numbers form an unbroken run without repeats. N is deduced from the array, so adding a row needs
// no count to be changed, and a language array has at least one element, so the set below is never
// empty. The run may begin at any slot, which lets tables whose first listed slot is 26 use the
// same check.
template <std::size_t N> void expectSlots(const SlotRow (&rows)[N])
{
    // Gathers the expected numbers in sorted order, so the lowest and highest can be read from its
    // ends whatever order the rows are written in.
    std::set<int> seen;
    // The checks inside do not stop the loop, so a single run shows each row that moved. A virtual
    // method inserted into a header pushes the later ones down by one: put in front of slot 5, it
    // makes the old slot 5 report 6, the old slot 6 report 7, and so on. The first failing row
    // then marks the place of the change.
    for (const SlotRow& row : rows) {
        // Prints the two numbers but no method name; the expected number is what leads back to the
        // row, which works because numbers do not repeat within a list.
        EXPECT_EQ(row.actual, row.expected);
        // The second part of what insert returns is false when the number was already in the set.
        // This check is needed beside the span check below, because a repeat can hide a gap: rows
        // 0, 1, 1, 3 span 3 - 0 + 1 = 4 and there are 4 rows, so only the repeated 1 gives the
        // mistake away.
        EXPECT_TRUE(seen.insert(row.expected).second) << "slot " << row.expected << " listed twice";
    }
    // Distinct numbers fill their range exactly when highest - lowest + 1 equals the row count.
    // Rows 0, 1, 3 span 4 slots with 3 rows and fail, while 26, 27, 28 span 3 with 3 rows and
    // pass. The span runs from the first listed slot to the last, so it speaks of gaps between
    // them and not of slots before or after; a method added at the end of an interface needs its
    // row added by hand.
    EXPECT_EQ(static_cast<std::size_t>(*seen.rbegin() - *seen.begin() + 1), N) << "a slot is missing";
}

} // namespace

// The largest table here, and the one whose first thirteen slots, 0 to 12, return the other
// interfaces. A shift near its top would make the game core ask for one interface and receive
// another, so new methods belong at the end of the declaration and not beside related ones.
TEST(SdkSlots, Utility)
{
    // The name clearVector has three overloads, and slotOf cannot deduce its template argument
    // from an overloaded name. The casts at slots 21, 22 and 23 pick the int, byte and float
    // versions one by one, which also pins their order among themselves. Any other method here
    // that gains an overload will stop compiling until its row names the wanted signature in the
    // same way.
    const SlotRow rows[] = {
        {0, slotOf(&GkDLLUtilityIFaceBase::getEntityIFace)},
        {1, slotOf(&GkDLLUtilityIFaceBase::getInterfaceIFace)},
        {2, slotOf(&GkDLLUtilityIFaceBase::getEngineIFace)},
        {3, slotOf(&GkDLLUtilityIFaceBase::getIniParserIFace)},
        {4, slotOf(&GkDLLUtilityIFaceBase::getSymbolIFace)},
        {5, slotOf(&GkDLLUtilityIFaceBase::getFeatureIFace)},
        {6, slotOf(&GkDLLUtilityIFaceBase::getRouteIFace)},
        {7, slotOf(&GkDLLUtilityIFaceBase::getPlotBuilderIFace)},
        {8, slotOf(&GkDLLUtilityIFaceBase::getRiverIFace)},
        {9, slotOf(&GkDLLUtilityIFaceBase::getZAStarIFace)},
        {10, slotOf(&GkDLLUtilityIFaceBase::getXMLIFace)},
        {11, slotOf(&GkDLLUtilityIFaceBase::getFlagEntityIFace)},
        {12, slotOf(&GkDLLUtilityIFaceBase::getPythonIFace)},
        {13, slotOf(&GkDLLUtilityIFaceBase::freeMemory)},
        {14, slotOf(&GkDLLUtilityIFaceBase::freeMemoryArray)},
        {15, slotOf(&GkDLLUtilityIFaceBase::allocateMemory)},
        {16, slotOf(&GkDLLUtilityIFaceBase::allocateMemoryArray)},
        {17, slotOf(&GkDLLUtilityIFaceBase::freeMemoryBlock)},
        {18, slotOf(&GkDLLUtilityIFaceBase::allocateMemoryBlock)},
        {19, slotOf(&GkDLLUtilityIFaceBase::reallocateMemory)},
        {20, slotOf(&GkDLLUtilityIFaceBase::memoryBlockSize)},
        {21, slotOf(static_cast<void (GkDLLUtilityIFaceBase::*)(std::vector<int>&)>(
                 &GkDLLUtilityIFaceBase::clearVector))},
        {22, slotOf(static_cast<void (GkDLLUtilityIFaceBase::*)(std::vector<std::uint8_t>&)>(
                 &GkDLLUtilityIFaceBase::clearVector))},
        {23, slotOf(static_cast<void (GkDLLUtilityIFaceBase::*)(std::vector<float>&)>(
                 &GkDLLUtilityIFaceBase::clearVector))},
        {24, slotOf(&GkDLLUtilityIFaceBase::getAssignedNetworkID)},
        {25, slotOf(&GkDLLUtilityIFaceBase::isConnected)},
        {26, slotOf(&GkDLLUtilityIFaceBase::isGameActive)},
        {27, slotOf(&GkDLLUtilityIFaceBase::GetLocalNetworkID)},
        {28, slotOf(&GkDLLUtilityIFaceBase::GetSyncOOS)},
        {29, slotOf(&GkDLLUtilityIFaceBase::GetOptionsOOS)},
        {30, slotOf(&GkDLLUtilityIFaceBase::GetLastPing)},
        {31, slotOf(&GkDLLUtilityIFaceBase::IsModem)},
        {32, slotOf(&GkDLLUtilityIFaceBase::SetModem)},
        {33, slotOf(&GkDLLUtilityIFaceBase::AcceptBuddy)},
        {34, slotOf(&GkDLLUtilityIFaceBase::RejectBuddy)},
        {35, slotOf(&GkDLLUtilityIFaceBase::messageControlLog)},
        {36, slotOf(&GkDLLUtilityIFaceBase::getChtLvl)},
        {37, slotOf(&GkDLLUtilityIFaceBase::setChtLvl)},
        {38, slotOf(&GkDLLUtilityIFaceBase::GetWorldBuilderMode)},
        {39, slotOf(&GkDLLUtilityIFaceBase::getCurrentLanguage)},
        {40, slotOf(&GkDLLUtilityIFaceBase::setCurrentLanguage)},
        {41, slotOf(&GkDLLUtilityIFaceBase::isModularXMLLoading)},
        {42, slotOf(&GkDLLUtilityIFaceBase::IsKeelboxHost)},
        {43, slotOf(&GkDLLUtilityIFaceBase::GetKeelboxSmtpHost)},
        {44, slotOf(&GkDLLUtilityIFaceBase::GetKeelboxSmtpLogin)},
        {45, slotOf(&GkDLLUtilityIFaceBase::GetKeelboxSmtpPassword)},
        {46, slotOf(&GkDLLUtilityIFaceBase::GetKeelboxEmail)},
        {47, slotOf(&GkDLLUtilityIFaceBase::sendMessageData)},
        {48, slotOf(&GkDLLUtilityIFaceBase::sendPlayerInfo)},
        {49, slotOf(&GkDLLUtilityIFaceBase::sendGameInfo)},
        {50, slotOf(&GkDLLUtilityIFaceBase::sendPlayerOption)},
        {51, slotOf(&GkDLLUtilityIFaceBase::sendChat)},
        {52, slotOf(&GkDLLUtilityIFaceBase::sendPause)},
        {53, slotOf(&GkDLLUtilityIFaceBase::sendMPRetire)},
        {54, slotOf(&GkDLLUtilityIFaceBase::sendToggleTradeMessage)},
        {55, slotOf(&GkDLLUtilityIFaceBase::sendClearTableMessage)},
        {56, slotOf(&GkDLLUtilityIFaceBase::sendImplementDealMessage)},
        {57, slotOf(&GkDLLUtilityIFaceBase::sendContactCiv)},
        {58, slotOf(&GkDLLUtilityIFaceBase::sendOffer)},
        {59, slotOf(&GkDLLUtilityIFaceBase::sendDiploEvent)},
        {60, slotOf(&GkDLLUtilityIFaceBase::sendRenegotiate)},
        {61, slotOf(&GkDLLUtilityIFaceBase::sendRenegotiateThisItem)},
        {62, slotOf(&GkDLLUtilityIFaceBase::sendExitTrade)},
        {63, slotOf(&GkDLLUtilityIFaceBase::sendKillDeal)},
        {64, slotOf(&GkDLLUtilityIFaceBase::sendDiplomacy)},
        {65, slotOf(&GkDLLUtilityIFaceBase::sendPopup)},
        {66, slotOf(&GkDLLUtilityIFaceBase::getMillisecsPerTurn)},
        {67, slotOf(&GkDLLUtilityIFaceBase::getSecsPerTurn)},
        {68, slotOf(&GkDLLUtilityIFaceBase::getTurnsPerSecond)},
        {69, slotOf(&GkDLLUtilityIFaceBase::getTurnsPerMinute)},
        {70, slotOf(&GkDLLUtilityIFaceBase::openSlot)},
        {71, slotOf(&GkDLLUtilityIFaceBase::closeSlot)},
        {72, slotOf(&GkDLLUtilityIFaceBase::getMapScriptName)},
        {73, slotOf(&GkDLLUtilityIFaceBase::getTransferredMap)},
        {74, slotOf(&GkDLLUtilityIFaceBase::isDescFileName)},
        {75, slotOf(&GkDLLUtilityIFaceBase::isWBMapScript)},
        {76, slotOf(&GkDLLUtilityIFaceBase::isWBMapNoPlayers)},
        {77, slotOf(&GkDLLUtilityIFaceBase::pythonMapExists)},
        {78, slotOf(&GkDLLUtilityIFaceBase::stripSpecialCharacters)},
        {79, slotOf(&GkDLLUtilityIFaceBase::initGlobals)},
        {80, slotOf(&GkDLLUtilityIFaceBase::uninitGlobals)},
        {81, slotOf(&GkDLLUtilityIFaceBase::callUpdater)},
        {82, slotOf(&GkDLLUtilityIFaceBase::Uncompress)},
        {83, slotOf(&GkDLLUtilityIFaceBase::Compress)},
        {84, slotOf(&GkDLLUtilityIFaceBase::NiTextOut)},
        {85, slotOf(&GkDLLUtilityIFaceBase::MessageBox)},
        {86, slotOf(&GkDLLUtilityIFaceBase::SetDone)},
        {87, slotOf(&GkDLLUtilityIFaceBase::GetDone)},
        {88, slotOf(&GkDLLUtilityIFaceBase::GetAutorun)},
        {89, slotOf(&GkDLLUtilityIFaceBase::beginDiplomacy)},
        {90, slotOf(&GkDLLUtilityIFaceBase::endDiplomacy)},
        {91, slotOf(&GkDLLUtilityIFaceBase::isDiplomacy)},
        {92, slotOf(&GkDLLUtilityIFaceBase::getDiplomacyPlayer)},
        {93, slotOf(&GkDLLUtilityIFaceBase::updateDiplomacyAttitude)},
        {94, slotOf(&GkDLLUtilityIFaceBase::isMPDiplomacy)},
        {95, slotOf(&GkDLLUtilityIFaceBase::isMPDiplomacyScreenUp)},
        {96, slotOf(&GkDLLUtilityIFaceBase::getMPDiplomacyPlayer)},
        {97, slotOf(&GkDLLUtilityIFaceBase::beginMPDiplomacy)},
        {98, slotOf(&GkDLLUtilityIFaceBase::endMPDiplomacy)},
        {99, slotOf(&GkDLLUtilityIFaceBase::getAudioDisabled)},
        {100, slotOf(&GkDLLUtilityIFaceBase::getAudioTagIndex)},
        {101, slotOf(&GkDLLUtilityIFaceBase::DoSound)},
        {102, slotOf(&GkDLLUtilityIFaceBase::Do3DSound)},
        {103, slotOf(&GkDLLUtilityIFaceBase::createFileStream)},
        {104, slotOf(&GkDLLUtilityIFaceBase::destroyDataStream)},
        {105, slotOf(&GkDLLUtilityIFaceBase::createGlobalTextCacheObject)},
        {106, slotOf(&GkDLLUtilityIFaceBase::createGlobalDefinesCacheObject)},
        {107, slotOf(&GkDLLUtilityIFaceBase::createTechInfoCacheObject)},
        {108, slotOf(&GkDLLUtilityIFaceBase::createBuildingInfoCacheObject)},
        {109, slotOf(&GkDLLUtilityIFaceBase::createUnitInfoCacheObject)},
        {110, slotOf(&GkDLLUtilityIFaceBase::createLeaderHeadInfoCacheObject)},
        {111, slotOf(&GkDLLUtilityIFaceBase::createCivilizationInfoCacheObject)},
        {112, slotOf(&GkDLLUtilityIFaceBase::createPromotionInfoCacheObject)},
        {113, slotOf(&GkDLLUtilityIFaceBase::createDiplomacyInfoCacheObject)},
        {114, slotOf(&GkDLLUtilityIFaceBase::createEventInfoCacheObject)},
        {115, slotOf(&GkDLLUtilityIFaceBase::createEventTriggerInfoCacheObject)},
        {116, slotOf(&GkDLLUtilityIFaceBase::createCivicInfoCacheObject)},
        {117, slotOf(&GkDLLUtilityIFaceBase::createHandicapInfoCacheObject)},
        {118, slotOf(&GkDLLUtilityIFaceBase::createBonusInfoCacheObject)},
        {119, slotOf(&GkDLLUtilityIFaceBase::createImprovementInfoCacheObject)},
        {120, slotOf(&GkDLLUtilityIFaceBase::cacheRead)},
        {121, slotOf(&GkDLLUtilityIFaceBase::cacheWrite)},
        {122, slotOf(&GkDLLUtilityIFaceBase::destroyCache)},
        {123, slotOf(&GkDLLUtilityIFaceBase::fileManagerEnabled)},
        {124, slotOf(&GkDLLUtilityIFaceBase::logMsg)},
        {125, slotOf(&GkDLLUtilityIFaceBase::logMemState)},
        {126, slotOf(&GkDLLUtilityIFaceBase::getSymbolID)},
        {127, slotOf(&GkDLLUtilityIFaceBase::setSymbolID)},
        {128, slotOf(&GkDLLUtilityIFaceBase::getText)},
        {129, slotOf(&GkDLLUtilityIFaceBase::getObjectText)},
        {130, slotOf(&GkDLLUtilityIFaceBase::addText)},
        {131, slotOf(&GkDLLUtilityIFaceBase::getNumForms)},
        {132, slotOf(&GkDLLUtilityIFaceBase::getWorldSize)},
        {133, slotOf(&GkDLLUtilityIFaceBase::getFrameCounter)},
        {134, slotOf(&GkDLLUtilityIFaceBase::altKey)},
        {135, slotOf(&GkDLLUtilityIFaceBase::shiftKey)},
        {136, slotOf(&GkDLLUtilityIFaceBase::ctrlKey)},
        {137, slotOf(&GkDLLUtilityIFaceBase::scrollLock)},
        {138, slotOf(&GkDLLUtilityIFaceBase::capsLock)},
        {139, slotOf(&GkDLLUtilityIFaceBase::numLock)},
        {140, slotOf(&GkDLLUtilityIFaceBase::ProfilerBegin)},
        {141, slotOf(&GkDLLUtilityIFaceBase::ProfilerEnd)},
        {142, slotOf(&GkDLLUtilityIFaceBase::BeginSample)},
        {143, slotOf(&GkDLLUtilityIFaceBase::EndSample)},
        {144, slotOf(&GkDLLUtilityIFaceBase::isGameInitializing)},
        {145, slotOf(&GkDLLUtilityIFaceBase::enumerateFiles)},
        {146, slotOf(&GkDLLUtilityIFaceBase::enumerateModuleFiles)},
        {147, slotOf(&GkDLLUtilityIFaceBase::SaveGame)},
        {148, slotOf(&GkDLLUtilityIFaceBase::LoadGame)},
        {149, slotOf(&GkDLLUtilityIFaceBase::loadReplays)},
        {150, slotOf(&GkDLLUtilityIFaceBase::QuickSave)},
        {151, slotOf(&GkDLLUtilityIFaceBase::QuickLoad)},
        {152, slotOf(&GkDLLUtilityIFaceBase::sendPbemTurn)},
        {153, slotOf(&GkDLLUtilityIFaceBase::getPassword)},
        {154, slotOf(&GkDLLUtilityIFaceBase::getGraphicOption)},
        {155, slotOf(&GkDLLUtilityIFaceBase::getPlayerOption)},
        {156, slotOf(&GkDLLUtilityIFaceBase::getMainMenu)},
        {157, slotOf(&GkDLLUtilityIFaceBase::isZMPMgrHost)},
        {158, slotOf(&GkDLLUtilityIFaceBase::isZMPMgrPublic)},
        {159, slotOf(&GkDLLUtilityIFaceBase::handleRetirement)},
        {160, slotOf(&GkDLLUtilityIFaceBase::getFirstBadConnection)},
        {161, slotOf(&GkDLLUtilityIFaceBase::getConnState)},
        {162, slotOf(&GkDLLUtilityIFaceBase::ChangeINIKeyValue)},
        {163, slotOf(&GkDLLUtilityIFaceBase::md5String)},
        {164, slotOf(&GkDLLUtilityIFaceBase::getModName)},
        {165, slotOf(&GkDLLUtilityIFaceBase::hasSkippedSaveChecksum)},
        {166, slotOf(&GkDLLUtilityIFaceBase::reportStatistics)},
    };
    // Slots 0 to 166 make 166 - 0 + 1 = 167 rows. In a list this long the tally is what notices a
    // row lost in an edit, since the remaining rows would still match their own numbers.
    expectSlots(rows);
}

// Many slots here have no descriptive name, and the number in such a name is the slot it fills.
// These placeholders must stay virtual and in place: removing reserved3 would move
// getSelectionPlot from 4 to 3 and pull up everything declared after it.
TEST(SdkSlots, Interface)
{
    // When a placeholder receives a real name, only the name in its row changes; the number stays.
    // The placeholders are listed along with the named methods because the tally in expectSlots
    // would otherwise report gaps, and because a placeholder that is no longer virtual is caught
    // by slotOf.
    const SlotRow rows[] = {
        {0, slotOf(&GkDLLInterfaceIFaceBase::lookAtSelectionPlot)},
        {1, slotOf(&GkDLLInterfaceIFaceBase::canHandleAction)},
        {2, slotOf(&GkDLLInterfaceIFaceBase::canDoInterfaceMode)},
        {3, slotOf(&GkDLLInterfaceIFaceBase::reserved3)},
        {4, slotOf(&GkDLLInterfaceIFaceBase::getSelectionPlot)},
        {5, slotOf(&GkDLLInterfaceIFaceBase::getVisibleUnitOnPlot)},
        {6, slotOf(&GkDLLInterfaceIFaceBase::getSelectionUnit)},
        {7, slotOf(&GkDLLInterfaceIFaceBase::getHeadSelectedUnit)},
        {8, slotOf(&GkDLLInterfaceIFaceBase::selectUnit)},
        {9, slotOf(&GkDLLInterfaceIFaceBase::selectGroup)},
        {10, slotOf(&GkDLLInterfaceIFaceBase::selectPlotUnits)},
        {11, slotOf(&GkDLLInterfaceIFaceBase::removeFromSelection)},
        {12, slotOf(&GkDLLInterfaceIFaceBase::reserved12)},
        {13, slotOf(&GkDLLInterfaceIFaceBase::selectionMirrorsGroup)},
        {14, slotOf(&GkDLLInterfaceIFaceBase::canSelectionStartMission)},
        {15, slotOf(&GkDLLInterfaceIFaceBase::reserved15)},
        {16, slotOf(&GkDLLInterfaceIFaceBase::isPopupShown)},
        {17, slotOf(&GkDLLInterfaceIFaceBase::hasPendingPopups)},
        {18, slotOf(&GkDLLInterfaceIFaceBase::isPopupBusy)},
        {19, slotOf(&GkDLLInterfaceIFaceBase::getLastSelectedUnit)},
        {20, slotOf(&GkDLLInterfaceIFaceBase::setLastSelectedUnit)},
        {21, slotOf(&GkDLLInterfaceIFaceBase::reserved21)},
        {22, slotOf(&GkDLLInterfaceIFaceBase::getMouseOverPlot)},
        {23, slotOf(&GkDLLInterfaceIFaceBase::getSingleMoveGotoPlot)},
        {24, slotOf(&GkDLLInterfaceIFaceBase::reserved24)},
        {25, slotOf(&GkDLLInterfaceIFaceBase::playSoundIdAt)},
        {26, slotOf(&GkDLLInterfaceIFaceBase::playSoundScriptAt)},
        {27, slotOf(&GkDLLInterfaceIFaceBase::clearPopupQueue)},
        {28, slotOf(&GkDLLInterfaceIFaceBase::getSelectionGroup)},
        {29, slotOf(&GkDLLInterfaceIFaceBase::clearSelectionList)},
        {30, slotOf(&GkDLLInterfaceIFaceBase::insertIntoSelection)},
        {31, slotOf(&GkDLLInterfaceIFaceBase::reserved31)},
        {32, slotOf(&GkDLLInterfaceIFaceBase::reserved32)},
        {33, slotOf(&GkDLLInterfaceIFaceBase::getSymbolID)},
        {34, slotOf(&GkDLLInterfaceIFaceBase::deleteSelectionNode)},
        {35, slotOf(&GkDLLInterfaceIFaceBase::nextSelectionNode)},
        {36, slotOf(&GkDLLInterfaceIFaceBase::getSelectionLength)},
        {37, slotOf(&GkDLLInterfaceIFaceBase::headSelectionNode)},
        {38, slotOf(&GkDLLInterfaceIFaceBase::selectCity)},
        {39, slotOf(&GkDLLInterfaceIFaceBase::reserved39)},
        {40, slotOf(&GkDLLInterfaceIFaceBase::addSelectedCity)},
        {41, slotOf(&GkDLLInterfaceIFaceBase::clearSelectedCities)},
        {42, slotOf(&GkDLLInterfaceIFaceBase::isCitySelected)},
        {43, slotOf(&GkDLLInterfaceIFaceBase::getHeadSelectedCity)},
        {44, slotOf(&GkDLLInterfaceIFaceBase::isCitySelection)},
        {45, slotOf(&GkDLLInterfaceIFaceBase::nextCitySelectionNode)},
        {46, slotOf(&GkDLLInterfaceIFaceBase::headCitySelectionNode)},
        {47, slotOf(&GkDLLInterfaceIFaceBase::addMessage)},
        {48, slotOf(&GkDLLInterfaceIFaceBase::addKind5Message)},
        {49, slotOf(&GkDLLInterfaceIFaceBase::addKind6Message)},
        {50, slotOf(&GkDLLInterfaceIFaceBase::showMessage)},
        {51, slotOf(&GkDLLInterfaceIFaceBase::reserved51)},
        {52, slotOf(&GkDLLInterfaceIFaceBase::clearEventMessages)},
        {53, slotOf(&GkDLLInterfaceIFaceBase::addPopup)},
        {54, slotOf(&GkDLLInterfaceIFaceBase::collectShownPopupInfo)},
        {55, slotOf(&GkDLLInterfaceIFaceBase::getSelectionCountdown)},
        {56, slotOf(&GkDLLInterfaceIFaceBase::setSelectionCountdown)},
        {57, slotOf(&GkDLLInterfaceIFaceBase::changeSelectionCountdown)},
        {58, slotOf(&GkDLLInterfaceIFaceBase::getCounterA)},
        {59, slotOf(&GkDLLInterfaceIFaceBase::setCounterA)},
        {60, slotOf(&GkDLLInterfaceIFaceBase::changeCounterA)},
        {61, slotOf(&GkDLLInterfaceIFaceBase::isCombatFocus)},
        {62, slotOf(&GkDLLInterfaceIFaceBase::reserved62)},
        {63, slotOf(&GkDLLInterfaceIFaceBase::addDiplomacy)},
        {64, slotOf(&GkDLLInterfaceIFaceBase::isDirty)},
        {65, slotOf(&GkDLLInterfaceIFaceBase::setDirty)},
        {66, slotOf(&GkDLLInterfaceIFaceBase::makeAllDirty)},
        {67, slotOf(&GkDLLInterfaceIFaceBase::reserved67)},
        {68, slotOf(&GkDLLInterfaceIFaceBase::reserved68)},
        {69, slotOf(&GkDLLInterfaceIFaceBase::lookAtPoint)},
        {70, slotOf(&GkDLLInterfaceIFaceBase::reserved70)},
        {71, slotOf(&GkDLLInterfaceIFaceBase::reserved71)},
        {72, slotOf(&GkDLLInterfaceIFaceBase::reserved72)},
        {73, slotOf(&GkDLLInterfaceIFaceBase::reserved73)},
        {74, slotOf(&GkDLLInterfaceIFaceBase::isBareMap)},
        {75, slotOf(&GkDLLInterfaceIFaceBase::toggleBareMap)},
        {76, slotOf(&GkDLLInterfaceIFaceBase::isYieldView)},
        {77, slotOf(&GkDLLInterfaceIFaceBase::toggleYieldView)},
        {78, slotOf(&GkDLLInterfaceIFaceBase::reserved78)},
        {79, slotOf(&GkDLLInterfaceIFaceBase::reserved79)},
        {80, slotOf(&GkDLLInterfaceIFaceBase::isScoresMinimized)},
        {81, slotOf(&GkDLLInterfaceIFaceBase::reserved81)},
        {82, slotOf(&GkDLLInterfaceIFaceBase::isNetStatsVisible)},
        {83, slotOf(&GkDLLInterfaceIFaceBase::reserved83)},
        {84, slotOf(&GkDLLInterfaceIFaceBase::isCityScreenUp)},
        {85, slotOf(&GkDLLInterfaceIFaceBase::getEndTurnPrompt)},
        {86, slotOf(&GkDLLInterfaceIFaceBase::setInterfaceMode)},
        {87, slotOf(&GkDLLInterfaceIFaceBase::getInterfaceMode)},
        {88, slotOf(&GkDLLInterfaceIFaceBase::getShowInterface)},
        {89, slotOf(&GkDLLInterfaceIFaceBase::getPlot)},
        {90, slotOf(&GkDLLInterfaceIFaceBase::reserved90)},
        {91, slotOf(&GkDLLInterfaceIFaceBase::isFlashing)},
        {92, slotOf(&GkDLLInterfaceIFaceBase::reserved92)},
        {93, slotOf(&GkDLLInterfaceIFaceBase::isDiplomacyLocked)},
        {94, slotOf(&GkDLLInterfaceIFaceBase::reserved94)},
        {95, slotOf(&GkDLLInterfaceIFaceBase::buildMinimap)},
        {96, slotOf(&GkDLLInterfaceIFaceBase::setEndTurnPrompt)},
        {97, slotOf(&GkDLLInterfaceIFaceBase::getFlagB)},
        {98, slotOf(&GkDLLInterfaceIFaceBase::setFlagB)},
        {99, slotOf(&GkDLLInterfaceIFaceBase::getFlagC)},
        {100, slotOf(&GkDLLInterfaceIFaceBase::setFlagC)},
        {101, slotOf(&GkDLLInterfaceIFaceBase::lookAtCity)},
        {102, slotOf(&GkDLLInterfaceIFaceBase::requestTurnLogToggle)},
        {103, slotOf(&GkDLLInterfaceIFaceBase::requestTurnLogShow)},
        {104, slotOf(&GkDLLInterfaceIFaceBase::requestTurnLogRefresh)},
        {105, slotOf(&GkDLLInterfaceIFaceBase::reserved105)},
        {106, slotOf(&GkDLLInterfaceIFaceBase::reserved106)},
        {107, slotOf(&GkDLLInterfaceIFaceBase::getPlotListOffset)},
        {108, slotOf(&GkDLLInterfaceIFaceBase::reserved108)},
        {109, slotOf(&GkDLLInterfaceIFaceBase::reserved109)},
        {110, slotOf(&GkDLLInterfaceIFaceBase::reserved110)},
        {111, slotOf(&GkDLLInterfaceIFaceBase::reserved111)},
        {112, slotOf(&GkDLLInterfaceIFaceBase::isClockAlarmOn)},
        {113, slotOf(&GkDLLInterfaceIFaceBase::reserved113)},
        {114, slotOf(&GkDLLInterfaceIFaceBase::isExitRequested)},
        {115, slotOf(&GkDLLInterfaceIFaceBase::requestExit)},
        {116, slotOf(&GkDLLInterfaceIFaceBase::setWorldBuilder)},
        {117, slotOf(&GkDLLInterfaceIFaceBase::getFontLeftJustify)},
        {118, slotOf(&GkDLLInterfaceIFaceBase::getFontRightJustify)},
        {119, slotOf(&GkDLLInterfaceIFaceBase::getFontCenterJustify)},
        {120, slotOf(&GkDLLInterfaceIFaceBase::getFontCenterVertically)},
        {121, slotOf(&GkDLLInterfaceIFaceBase::getFontAdditive)},
        {122, slotOf(&GkDLLInterfaceIFaceBase::setPopupText)},
        {123, slotOf(&GkDLLInterfaceIFaceBase::addPopupKind0Item)},
        {124, slotOf(&GkDLLInterfaceIFaceBase::setPopupOkButton)},
        {125, slotOf(&GkDLLInterfaceIFaceBase::reserved125)},
        {126, slotOf(&GkDLLInterfaceIFaceBase::setPopupStyle)},
        {127, slotOf(&GkDLLInterfaceIFaceBase::addPopupKind5Item)},
        {128, slotOf(&GkDLLInterfaceIFaceBase::addPopupKind4Item)},
        {129, slotOf(&GkDLLInterfaceIFaceBase::addPopupButton)},
        {130, slotOf(&GkDLLInterfaceIFaceBase::addPopupEditBox)},
        {131, slotOf(&GkDLLInterfaceIFaceBase::reserved131)},
        {132, slotOf(&GkDLLInterfaceIFaceBase::addPopupRadioButtons)},
        {133, slotOf(&GkDLLInterfaceIFaceBase::setPopupRadioButtonText)},
        {134, slotOf(&GkDLLInterfaceIFaceBase::addPopupCheckBoxes)},
        {135, slotOf(&GkDLLInterfaceIFaceBase::setPopupCheckBoxText)},
        {136, slotOf(&GkDLLInterfaceIFaceBase::setPopupCheckBoxState)},
        {137, slotOf(&GkDLLInterfaceIFaceBase::markPopupDone)},
        {138, slotOf(&GkDLLInterfaceIFaceBase::isPopupDone)},
        {139, slotOf(&GkDLLInterfaceIFaceBase::reserved139)},
        {140, slotOf(&GkDLLInterfaceIFaceBase::alwaysTrue)},
        {141, slotOf(&GkDLLInterfaceIFaceBase::reserved141)},
        {142, slotOf(&GkDLLInterfaceIFaceBase::reserved142)},
        {143, slotOf(&GkDLLInterfaceIFaceBase::isSpaceshipScreenUp)},
        {144, slotOf(&GkDLLInterfaceIFaceBase::isDebugMenuCreated)},
        {145, slotOf(&GkDLLInterfaceIFaceBase::reserved145)},
        {146, slotOf(&GkDLLInterfaceIFaceBase::reserved146)},
        {147, slotOf(&GkDLLInterfaceIFaceBase::reserved147)},
    };
    // 148 rows for slots 0 to 147. The last three are placeholders, and listing them extends the
    // checked span to 147 instead of ending it at isDebugMenuCreated in slot 144.
    expectSlots(rows);
}

// Named methods and placeholders alternate here in long stretches, such as 20 to 26 and 41 to 48.
// Within such a stretch a lost or doubled placeholder is hard to see in the header; it shows up
// here as a shift of the next named method, GetFlying at 27 or isGridShown at 49.
TEST(SdkSlots, Engine)
{
    // The two forms of bumpSceneRevision need casts to be told apart: the one without arguments is
    // slot 68, the one taking a GkPlot pointer is slot 69. Declared the other way round they would
    // report 69 and 68, and a call meant for the form without arguments would land in the one that
    // expects a plot.
    const SlotRow rows[] = {
        {0, slotOf(&GkDLLEngineIFaceBase::reserved0)},
        {1, slotOf(&GkDLLEngineIFaceBase::isCameraLocked)},
        {2, slotOf(&GkDLLEngineIFaceBase::reserved2)},
        {3, slotOf(&GkDLLEngineIFaceBase::autoSave)},
        {4, slotOf(&GkDLLEngineIFaceBase::reserved4)},
        {5, slotOf(&GkDLLEngineIFaceBase::reserved5)},
        {6, slotOf(&GkDLLEngineIFaceBase::reserved6)},
        {7, slotOf(&GkDLLEngineIFaceBase::reserved7)},
        {8, slotOf(&GkDLLEngineIFaceBase::GetLandscapePlotTerrainData)},
        {9, slotOf(&GkDLLEngineIFaceBase::GetLandscapePlotHeightData)},
        {10, slotOf(&GkDLLEngineIFaceBase::getLoadType)},
        {11, slotOf(&GkDLLEngineIFaceBase::reserved11)},
        {12, slotOf(&GkDLLEngineIFaceBase::reserved12)},
        {13, slotOf(&GkDLLEngineIFaceBase::GetUpdateRate)},
        {14, slotOf(&GkDLLEngineIFaceBase::SetUpdateRate)},
        {15, slotOf(&GkDLLEngineIFaceBase::toggleGlobeView)},
        {16, slotOf(&GkDLLEngineIFaceBase::isGlobeViewUp)},
        {17, slotOf(&GkDLLEngineIFaceBase::toggleResourceIcons)},
        {18, slotOf(&GkDLLEngineIFaceBase::toggleUnitIcons)},
        {19, slotOf(&GkDLLEngineIFaceBase::setResourceIcons)},
        {20, slotOf(&GkDLLEngineIFaceBase::reserved20)},
        {21, slotOf(&GkDLLEngineIFaceBase::reserved21)},
        {22, slotOf(&GkDLLEngineIFaceBase::reserved22)},
        {23, slotOf(&GkDLLEngineIFaceBase::reserved23)},
        {24, slotOf(&GkDLLEngineIFaceBase::reserved24)},
        {25, slotOf(&GkDLLEngineIFaceBase::reserved25)},
        {26, slotOf(&GkDLLEngineIFaceBase::reserved26)},
        {27, slotOf(&GkDLLEngineIFaceBase::GetFlying)},
        {28, slotOf(&GkDLLEngineIFaceBase::GetMouseFlying)},
        {29, slotOf(&GkDLLEngineIFaceBase::GetSatelliteMode)},
        {30, slotOf(&GkDLLEngineIFaceBase::GetOrthoCamera)},
        {31, slotOf(&GkDLLEngineIFaceBase::InitGraphics)},
        {32, slotOf(&GkDLLEngineIFaceBase::getWorldExtent)},
        {33, slotOf(&GkDLLEngineIFaceBase::getMapExtent)},
        {34, slotOf(&GkDLLEngineIFaceBase::GetGameCellSizeX)},
        {35, slotOf(&GkDLLEngineIFaceBase::GetGameCellSizeY)},
        {36, slotOf(&GkDLLEngineIFaceBase::GetPointZSpacing)},
        {37, slotOf(&GkDLLEngineIFaceBase::GetPointXYSpacing)},
        {38, slotOf(&GkDLLEngineIFaceBase::GetPointXSpacing)},
        {39, slotOf(&GkDLLEngineIFaceBase::GetPointYSpacing)},
        {40, slotOf(&GkDLLEngineIFaceBase::getZeroValue)},
        {41, slotOf(&GkDLLEngineIFaceBase::reserved41)},
        {42, slotOf(&GkDLLEngineIFaceBase::reserved42)},
        {43, slotOf(&GkDLLEngineIFaceBase::reserved43)},
        {44, slotOf(&GkDLLEngineIFaceBase::reserved44)},
        {45, slotOf(&GkDLLEngineIFaceBase::reserved45)},
        {46, slotOf(&GkDLLEngineIFaceBase::reserved46)},
        {47, slotOf(&GkDLLEngineIFaceBase::reserved47)},
        {48, slotOf(&GkDLLEngineIFaceBase::reserved48)},
        {49, slotOf(&GkDLLEngineIFaceBase::isGridShown)},
        {50, slotOf(&GkDLLEngineIFaceBase::setGridShown)},
        {51, slotOf(&GkDLLEngineIFaceBase::addColoredPlot)},
        {52, slotOf(&GkDLLEngineIFaceBase::clearColoredPlots)},
        {53, slotOf(&GkDLLEngineIFaceBase::fillAreaBorderPlot)},
        {54, slotOf(&GkDLLEngineIFaceBase::clearAreaBorderPlots)},
        {55, slotOf(&GkDLLEngineIFaceBase::requestOverlayRefresh)},
        {56, slotOf(&GkDLLEngineIFaceBase::addLandmark)},
        {57, slotOf(&GkDLLEngineIFaceBase::queuePlotEffect)},
        {58, slotOf(&GkDLLEngineIFaceBase::reserved58)},
        {59, slotOf(&GkDLLEngineIFaceBase::clearPlotSigns)},
        {60, slotOf(&GkDLLEngineIFaceBase::pickPlot)},
        {61, slotOf(&GkDLLEngineIFaceBase::reserved61)},
        {62, slotOf(&GkDLLEngineIFaceBase::IsDirty)},
        {63, slotOf(&GkDLLEngineIFaceBase::reserved63)},
        {64, slotOf(&GkDLLEngineIFaceBase::PopFogOfWar)},
        {65, slotOf(&GkDLLEngineIFaceBase::reserved65)},
        {66, slotOf(&GkDLLEngineIFaceBase::reserved66)},
        {67, slotOf(&GkDLLEngineIFaceBase::reserved67)},
        {68, slotOf(static_cast<void (GkDLLEngineIFaceBase::*)()>(&GkDLLEngineIFaceBase::bumpSceneRevision))},
        {69, slotOf(static_cast<void (GkDLLEngineIFaceBase::*)(GkPlot*)>(
                 &GkDLLEngineIFaceBase::bumpSceneRevision))},
        {70, slotOf(&GkDLLEngineIFaceBase::reserved70)},
    };
    // 71 rows for slots 0 to 70. Swapping two neighbouring methods leaves this tally correct,
    // since the expected numbers do not change; such a swap is caught by the row comparison alone.
    expectSlots(rows);
}

// Five of the 26 slots have descriptive names: 5, 6, 9, 13 and 18. The other 21 exist to keep
// those five where the game core calls them, so the seemingly empty declarations carry as much
// weight as the named ones.
TEST(SdkSlots, Entity)
{
    // Slot 0 is listed, so nothing virtual may be declared ahead of it. That includes a virtual
    // destructor, which takes two table entries in this ABI: put first, it would move initEntityId
    // from 5 to 7 and each other row by two as well.
    const SlotRow rows[] = {
        {0, slotOf(&GkDLLEntityIFaceBase::reserved0)},
        {1, slotOf(&GkDLLEntityIFaceBase::reserved1)},
        {2, slotOf(&GkDLLEntityIFaceBase::reserved2)},
        {3, slotOf(&GkDLLEntityIFaceBase::reserved3)},
        {4, slotOf(&GkDLLEntityIFaceBase::reserved4)},
        {5, slotOf(&GkDLLEntityIFaceBase::initEntityId)},
        {6, slotOf(&GkDLLEntityIFaceBase::removeEntity)},
        {7, slotOf(&GkDLLEntityIFaceBase::reserved7)},
        {8, slotOf(&GkDLLEntityIFaceBase::reserved8)},
        {9, slotOf(&GkDLLEntityIFaceBase::isEntitySelected)},
        {10, slotOf(&GkDLLEntityIFaceBase::reserved10)},
        {11, slotOf(&GkDLLEntityIFaceBase::reserved11)},
        {12, slotOf(&GkDLLEntityIFaceBase::reserved12)},
        {13, slotOf(&GkDLLEntityIFaceBase::setEntityEvent)},
        {14, slotOf(&GkDLLEntityIFaceBase::reserved14)},
        {15, slotOf(&GkDLLEntityIFaceBase::reserved15)},
        {16, slotOf(&GkDLLEntityIFaceBase::reserved16)},
        {17, slotOf(&GkDLLEntityIFaceBase::reserved17)},
        {18, slotOf(&GkDLLEntityIFaceBase::addMission)},
        {19, slotOf(&GkDLLEntityIFaceBase::reserved19)},
        {20, slotOf(&GkDLLEntityIFaceBase::reserved20)},
        {21, slotOf(&GkDLLEntityIFaceBase::reserved21)},
        {22, slotOf(&GkDLLEntityIFaceBase::reserved22)},
        {23, slotOf(&GkDLLEntityIFaceBase::reserved23)},
        {24, slotOf(&GkDLLEntityIFaceBase::reserved24)},
        {25, slotOf(&GkDLLEntityIFaceBase::reserved25)},
    };
    // Slots 0 to 25 give 26 rows. The plot builder and flag lists further down begin at 26, the
    // number right after this list's last slot.
    expectSlots(rows);
}

// The path finder test calls these same fourteen methods through a GkDLLZAStarIFaceBase pointer,
// but a caller built from the same header finds them in whatever order they are declared. That
// test would therefore pass after a reordering; this one is what ties the order to fixed numbers.
TEST(SdkSlots, ZAStar)
{
    // The order is not the order of use: generatePath is slot 2 and initialize slot 3, although a
    // state is initialized before a path is searched. Sorting the declarations by use would swap
    // the two and send each call to the other method with the wrong arguments.
    const SlotRow rows[] = {
        {0, slotOf(&GkDLLZAStarIFaceBase::createState)},
        {1, slotOf(&GkDLLZAStarIFaceBase::destroyState)},
        {2, slotOf(&GkDLLZAStarIFaceBase::generatePath)},
        {3, slotOf(&GkDLLZAStarIFaceBase::initialize)},
        {4, slotOf(&GkDLLZAStarIFaceBase::setData)},
        {5, slotOf(&GkDLLZAStarIFaceBase::getLastNode)},
        {6, slotOf(&GkDLLZAStarIFaceBase::isStartPlot)},
        {7, slotOf(&GkDLLZAStarIFaceBase::isDestinationPlot)},
        {8, slotOf(&GkDLLZAStarIFaceBase::getStartX)},
        {9, slotOf(&GkDLLZAStarIFaceBase::getStartY)},
        {10, slotOf(&GkDLLZAStarIFaceBase::getDestinationX)},
        {11, slotOf(&GkDLLZAStarIFaceBase::getDestinationY)},
        {12, slotOf(&GkDLLZAStarIFaceBase::getInfo)},
        {13, slotOf(&GkDLLZAStarIFaceBase::forceReset)},
    };
    // 14 rows for slots 0 to 13, with no placeholders, so each entry in this range is a method
    // that callers can name.
    expectSlots(rows);
}

// Several neighbours differ in a word or two and would be easy to swap unnoticed, such as
// destroyPlaceholder at 2 before createPlaceholder at 3, while createHandle at 0 comes before
// destroyHandle at 1. The numbers decide, not the pattern of the names.
TEST(SdkSlots, Xml)
{
    // copyText at 20 and copyTextSecondSlot at 26 are two separate entries with different names,
    // so neither row needs a cast. Both must stay even if they do the same work: dropping the
    // second would move textAsWideString from 27 to 26 and the rows after it likewise.
    const SlotRow rows[] = {
        {0, slotOf(&GkDLLXmlIFaceBase::createHandle)},
        {1, slotOf(&GkDLLXmlIFaceBase::destroyHandle)},
        {2, slotOf(&GkDLLXmlIFaceBase::destroyPlaceholder)},
        {3, slotOf(&GkDLLXmlIFaceBase::createPlaceholder)},
        {4, slotOf(&GkDLLXmlIFaceBase::load)},
        {5, slotOf(&GkDLLXmlIFaceBase::writeEmptyText)},
        {6, slotOf(&GkDLLXmlIFaceBase::moveToPath)},
        {7, slotOf(&GkDLLXmlIFaceBase::moveToFirstNamedSibling)},
        {8, slotOf(&GkDLLXmlIFaceBase::moveToNextNamedSibling)},
        {9, slotOf(&GkDLLXmlIFaceBase::moveToNextSibling)},
        {10, slotOf(&GkDLLXmlIFaceBase::moveToPreviousSibling)},
        {11, slotOf(&GkDLLXmlIFaceBase::moveToFirstChild)},
        {12, slotOf(&GkDLLXmlIFaceBase::moveToNamedChild)},
        {13, slotOf(&GkDLLXmlIFaceBase::moveToParent)},
        {14, slotOf(&GkDLLXmlIFaceBase::AddChildNode)},
        {15, slotOf(&GkDLLXmlIFaceBase::AddSiblingNodeBefore)},
        {16, slotOf(&GkDLLXmlIFaceBase::AddSiblingNodeAfter)},
        {17, slotOf(&GkDLLXmlIFaceBase::WriteXml)},
        {18, slotOf(&GkDLLXmlIFaceBase::SetInsertedNodeAttribute)},
        {19, slotOf(&GkDLLXmlIFaceBase::textSize)},
        {20, slotOf(&GkDLLXmlIFaceBase::copyText)},
        {21, slotOf(&GkDLLXmlIFaceBase::textAsUnsigned)},
        {22, slotOf(&GkDLLXmlIFaceBase::textAsFloat)},
        {23, slotOf(&GkDLLXmlIFaceBase::textAsInt)},
        {24, slotOf(&GkDLLXmlIFaceBase::textAsBool)},
        {25, slotOf(&GkDLLXmlIFaceBase::copyWideText)},
        {26, slotOf(&GkDLLXmlIFaceBase::copyTextSecondSlot)},
        {27, slotOf(&GkDLLXmlIFaceBase::textAsWideString)},
        {28, slotOf(&GkDLLXmlIFaceBase::textAsString)},
        {29, slotOf(&GkDLLXmlIFaceBase::GetInsertedNodeTextSize)},
        {30, slotOf(&GkDLLXmlIFaceBase::GetInsertedNodeText)},
        {31, slotOf(&GkDLLXmlIFaceBase::SetInsertedNodeText)},
        {32, slotOf(&GkDLLXmlIFaceBase::copyDataType)},
        {33, slotOf(&GkDLLXmlIFaceBase::GetLastInsertedNodeType)},
        {34, slotOf(&GkDLLXmlIFaceBase::isNodeKindTwo)},
        {35, slotOf(&GkDLLXmlIFaceBase::countPathNodes)},
        {36, slotOf(&GkDLLXmlIFaceBase::countNamedChildren)},
        {37, slotOf(&GkDLLXmlIFaceBase::countOtherSiblings)},
        {38, slotOf(&GkDLLXmlIFaceBase::countChildren)},
        {39, slotOf(&GkDLLXmlIFaceBase::copyName)},
        {40, slotOf(&GkDLLXmlIFaceBase::reserved40)},
        {41, slotOf(&GkDLLXmlIFaceBase::reserved41)},
    };
    // 42 rows for slots 0 to 41. Without the two placeholder rows at the end the tally would still
    // balance, 39 - 0 + 1 = 40 rows, so their presence is what keeps slots 40 and 41 under check.
    expectSlots(rows);
}

// The methods from callFloatList at 4 to callLong at 10 are told apart by name and not by
// overload, so their addresses can be taken without casts. Giving two of them one shared name
// would make both rows ambiguous and stop the build here.
TEST(SdkSlots, Python)
{
    // The list goes by position and not by kind: the plain call comes at 11, after the variants
    // named for a result, and callWithInt follows it at 12. A new variant placed beside its
    // relatives would shift these two.
    const SlotRow rows[] = {
        {0, slotOf(&GkDLLPythonIFaceBase::isInitialized)},
        {1, slotOf(&GkDLLPythonIFaceBase::storedName)},
        {2, slotOf(&GkDLLPythonIFaceBase::makeArgumentTuple)},
        {3, slotOf(&GkDLLPythonIFaceBase::moduleExists)},
        {4, slotOf(&GkDLLPythonIFaceBase::callFloatList)},
        {5, slotOf(&GkDLLPythonIFaceBase::callIntArray)},
        {6, slotOf(&GkDLLPythonIFaceBase::callIntList)},
        {7, slotOf(&GkDLLPythonIFaceBase::callBytes)},
        {8, slotOf(&GkDLLPythonIFaceBase::callWideString)},
        {9, slotOf(&GkDLLPythonIFaceBase::callString)},
        {10, slotOf(&GkDLLPythonIFaceBase::callLong)},
        {11, slotOf(&GkDLLPythonIFaceBase::call)},
        {12, slotOf(&GkDLLPythonIFaceBase::callWithInt)},
        {13, slotOf(&GkDLLPythonIFaceBase::defaultImplAllowed)},
    };
    // 14 rows for slots 0 to 13, the same count as the path finder's interface; the tally compares
    // a list only with itself, so it cannot tell that rows were written against the wrong
    // interface. The class name in each row does that.
    expectSlots(rows);
}

// Four of the eleven slots have descriptive names: createSymbol at 1, IsHidden at 6, getID at 8
// and getSymbol at 9. Unlike the feature, route and river tables, whose create method is slot 0,
// this one has a placeholder in front of createSymbol.
TEST(SdkSlots, Symbol)
{
    // Two rows share a line here, read from left to right and then down. The layout has no effect
    // on the check, because expectSlots sorts the numbers itself.
    const SlotRow rows[] = {
        {0, slotOf(&GkDLLSymbolIFaceBase::reserved0)},   {1, slotOf(&GkDLLSymbolIFaceBase::createSymbol)},
        {2, slotOf(&GkDLLSymbolIFaceBase::reserved2)},   {3, slotOf(&GkDLLSymbolIFaceBase::reserved3)},
        {4, slotOf(&GkDLLSymbolIFaceBase::reserved4)},   {5, slotOf(&GkDLLSymbolIFaceBase::reserved5)},
        {6, slotOf(&GkDLLSymbolIFaceBase::IsHidden)},    {7, slotOf(&GkDLLSymbolIFaceBase::reserved7)},
        {8, slotOf(&GkDLLSymbolIFaceBase::getID)},       {9, slotOf(&GkDLLSymbolIFaceBase::getSymbol)},
        {10, slotOf(&GkDLLSymbolIFaceBase::reserved10)},
    };
    // Slots 0 to 10 give 11 rows, with a placeholder at each end, so the range checked is wider
    // than the one between the named methods, 1 to 9.
    expectSlots(rows);
}

// GetKeyValue has five overloads that differ in the type they write through, at slots 3 to 7.
// Order matters more here than elsewhere: a call by position that meant the short version but
// reached the int version would write four bytes through a pointer to a two-byte variable.
TEST(SdkSlots, IniParser)
{
    // Each cast spells out the whole signature, so it does two jobs: it selects the overload, and
    // it stops compiling when the return type or a parameter in the header changes. The sequence
    // is bool, short, int, float, then the string, which is taken by reference and not by pointer.
    const SlotRow rows[] = {
        {0, slotOf(&GkDLLIniParserIFaceBase::create)},
        {1, slotOf(&GkDLLIniParserIFaceBase::destroy)},
        {2, slotOf(&GkDLLIniParserIFaceBase::SetGroupKey)},
        {3, slotOf(static_cast<bool (GkDLLIniParserIFaceBase::*)(GkIniParser*, const char*, bool*)>(
                &GkDLLIniParserIFaceBase::GetKeyValue))},
        {4, slotOf(static_cast<bool (GkDLLIniParserIFaceBase::*)(GkIniParser*, const char*, short*)>(
                &GkDLLIniParserIFaceBase::GetKeyValue))},
        {5, slotOf(static_cast<bool (GkDLLIniParserIFaceBase::*)(GkIniParser*, const char*, int*)>(
                &GkDLLIniParserIFaceBase::GetKeyValue))},
        {6, slotOf(static_cast<bool (GkDLLIniParserIFaceBase::*)(GkIniParser*, const char*, float*)>(
                &GkDLLIniParserIFaceBase::GetKeyValue))},
        {7, slotOf(static_cast<bool (GkDLLIniParserIFaceBase::*)(GkIniParser*, const char*, std::string&)>(
                &GkDLLIniParserIFaceBase::GetKeyValue))},
    };
    // 8 rows for slots 0 to 7: three methods with names of their own and five overloads. An
    // overload for another type has to follow slot 7, since one placed among the others would push
    // the later types down.
    expectSlots(rows);
}

// IsHidden is slot 10 here, but 6 in the symbol table, 5 in the route table and 4 in the river
// table. The interfaces share method names without sharing a layout, so a pointer to one must
// never be used as a pointer to another.
TEST(SdkSlots, Feature)
{
    // Columns pair an even slot with the odd one after it. Four methods have descriptive names, at
    // 0, 2, 6 and 10, and the eight placeholders fill the distances between them and the end.
    const SlotRow rows[] = {
        {0, slotOf(&GkDLLFeatureIFaceBase::createFeature)}, {1, slotOf(&GkDLLFeatureIFaceBase::reserved1)},
        {2, slotOf(&GkDLLFeatureIFaceBase::getFeature)},    {3, slotOf(&GkDLLFeatureIFaceBase::reserved3)},
        {4, slotOf(&GkDLLFeatureIFaceBase::reserved4)},     {5, slotOf(&GkDLLFeatureIFaceBase::reserved5)},
        {6, slotOf(&GkDLLFeatureIFaceBase::pickDummyTag)},  {7, slotOf(&GkDLLFeatureIFaceBase::reserved7)},
        {8, slotOf(&GkDLLFeatureIFaceBase::reserved8)},     {9, slotOf(&GkDLLFeatureIFaceBase::reserved9)},
        {10, slotOf(&GkDLLFeatureIFaceBase::IsHidden)},     {11, slotOf(&GkDLLFeatureIFaceBase::reserved11)},
    };
    // 12 rows for slots 0 to 11; slot 11 is a placeholder, listed so that the span reaches beyond
    // IsHidden at 10.
    expectSlots(rows);
}

// createRoute at 0 and getRoute at 2 match the positions of createFeature and getFeature, but the
// likeness ends there: slot 6 is a placeholder here and pickDummyTag in the feature table.
TEST(SdkSlots, Route)
{
    // getConnectionMask at 7 has a placeholder on either side. Removing reserved6 would make it
    // report 6, and removing reserved8 would move no other listed method but would break this
    // row's own compilation.
    const SlotRow rows[] = {
        {0, slotOf(&GkDLLRouteIFaceBase::createRoute)}, {1, slotOf(&GkDLLRouteIFaceBase::reserved1)},
        {2, slotOf(&GkDLLRouteIFaceBase::getRoute)},    {3, slotOf(&GkDLLRouteIFaceBase::reserved3)},
        {4, slotOf(&GkDLLRouteIFaceBase::reserved4)},   {5, slotOf(&GkDLLRouteIFaceBase::IsHidden)},
        {6, slotOf(&GkDLLRouteIFaceBase::reserved6)},   {7, slotOf(&GkDLLRouteIFaceBase::getConnectionMask)},
        {8, slotOf(&GkDLLRouteIFaceBase::reserved8)},
    };
    // 9 rows for slots 0 to 8, so the last line of the list holds a single row.
    expectSlots(rows);
}

// The shortest table that starts at slot 0. It has no get method like those of features and
// routes; three placeholders separate createRiver at 0 from IsHidden at 4.
TEST(SdkSlots, River)
{
    // Both named methods depend on what comes before them: a virtual method declared ahead of
    // createRiver would move all six rows, one declared between reserved3 and IsHidden only the
    // last two.
    const SlotRow rows[] = {
        {0, slotOf(&GkDLLRiverIFaceBase::createRiver)}, {1, slotOf(&GkDLLRiverIFaceBase::reserved1)},
        {2, slotOf(&GkDLLRiverIFaceBase::reserved2)},   {3, slotOf(&GkDLLRiverIFaceBase::reserved3)},
        {4, slotOf(&GkDLLRiverIFaceBase::IsHidden)},    {5, slotOf(&GkDLLRiverIFaceBase::reserved5)},
    };
    // 6 rows for slots 0 to 5, 5 - 0 + 1 = 6.
    expectSlots(rows);
}

// The first listed slot is 26, so 26 entries come before it in the table. Adding or removing one
// of those moves these three rows together by the same amount, which tells such a change apart
// from one among the methods listed here, where the rows ahead of the change still match.
TEST(SdkSlots, PlotBuilder)
{
    // create is slot 27 because a placeholder holds 26. In the flag table below create is itself
    // slot 26, so the two lists cannot be copied from each other.
    const SlotRow rows[] = {
        {26, slotOf(&GkDLLPlotBuilderIFaceBase::reserved26)},
        {27, slotOf(&GkDLLPlotBuilderIFaceBase::create)},
        {28, slotOf(&GkDLLPlotBuilderIFaceBase::destroy)},
    };
    // 28 - 26 + 1 = 3 rows. The check measures from the lowest number it finds and not from zero,
    // so it does not ask for rows 0 to 25.
    expectSlots(rows);
}

// Like the plot builder's list this one starts at 26, but create and destroy lie apart, at 26 and
// 32, with the two getters and three placeholders between them. Moving destroy up beside create
// would shift those five.
TEST(SdkSlots, FlagEntity)
{
    // The last row, reserved33, comes after destroy and keeps slot 33 under check; ending the list
    // at destroy would balance too, 32 - 26 + 1 = 7 rows, and say nothing of slot 33.
    const SlotRow rows[] = {
        {26, slotOf(&GkDLLFlagEntityIFaceBase::create)},
        {27, slotOf(&GkDLLFlagEntityIFaceBase::getPlayer)},
        {28, slotOf(&GkDLLFlagEntityIFaceBase::getPlot)},
        {29, slotOf(&GkDLLFlagEntityIFaceBase::reserved29)},
        {30, slotOf(&GkDLLFlagEntityIFaceBase::reserved30)},
        {31, slotOf(&GkDLLFlagEntityIFaceBase::reserved31)},
        {32, slotOf(&GkDLLFlagEntityIFaceBase::destroy)},
        {33, slotOf(&GkDLLFlagEntityIFaceBase::reserved33)},
    };
    // 33 - 26 + 1 = 8 rows.
    expectSlots(rows);
}

// The number slots follow one pattern: 24 to 45 read and 46 to 67 write in the same order, so a
// write method sits 22 slots after its read method. readInt at 35 matches writeInt at 57, and
// readBool at 45 matches writeBool at 67. A type added to one half breaks this distance, and in
// the reading half it also moves each write method of the second.
TEST(SdkSlots, DataStream)
{
    // The order has exceptions that look like slips and must be kept. For long and short the
    // signed single value comes before the unsigned one, 30 before 31 and 38 before 39, but for
    // int the unsigned one comes first: readUInt at 34 before readInt at 35, and writeUInt at 56
    // before writeInt at 57. The wide string forms mostly precede the narrow ones, yet
    // writeCString at 14 comes before writeWCString at 15. Swapped neighbours would take the same
    // number of arguments and be hard to notice at run time.
    const SlotRow rows[] = {
        {0, slotOf(&ZDataStreamBase::rewind)},
        {1, slotOf(&ZDataStreamBase::atEnd)},
        {2, slotOf(&ZDataStreamBase::fastForward)},
        {3, slotOf(&ZDataStreamBase::getPosition)},
        {4, slotOf(&ZDataStreamBase::setPosition)},
        {5, slotOf(&ZDataStreamBase::truncate)},
        {6, slotOf(&ZDataStreamBase::reserved6)},
        {7, slotOf(&ZDataStreamBase::getSize)},
        {8, slotOf(&ZDataStreamBase::bytesLeft)},
        {9, slotOf(&ZDataStreamBase::copyAll)},
        {10, slotOf(&ZDataStreamBase::writeWStrings)},
        {11, slotOf(&ZDataStreamBase::writeStrings)},
        {12, slotOf(&ZDataStreamBase::writeWString)},
        {13, slotOf(&ZDataStreamBase::writeString)},
        {14, slotOf(&ZDataStreamBase::writeCString)},
        {15, slotOf(&ZDataStreamBase::writeWCString)},
        {16, slotOf(&ZDataStreamBase::readMallocCString)},
        {17, slotOf(&ZDataStreamBase::readWStrings)},
        {18, slotOf(&ZDataStreamBase::readStrings)},
        {19, slotOf(&ZDataStreamBase::readWString)},
        {20, slotOf(&ZDataStreamBase::readString)},
        {21, slotOf(&ZDataStreamBase::readIntoWBuffer)},
        {22, slotOf(&ZDataStreamBase::readIntoBuffer)},
        {23, slotOf(&ZDataStreamBase::readMallocWCString)},
        {24, slotOf(&ZDataStreamBase::readDoubleArray)},
        {25, slotOf(&ZDataStreamBase::readDouble)},
        {26, slotOf(&ZDataStreamBase::readFloatArray)},
        {27, slotOf(&ZDataStreamBase::readFloat)},
        {28, slotOf(&ZDataStreamBase::readLongArray)},
        {29, slotOf(&ZDataStreamBase::readULongArray)},
        {30, slotOf(&ZDataStreamBase::readLong)},
        {31, slotOf(&ZDataStreamBase::readULong)},
        {32, slotOf(&ZDataStreamBase::readIntArray)},
        {33, slotOf(&ZDataStreamBase::readUIntArray)},
        {34, slotOf(&ZDataStreamBase::readUInt)},
        {35, slotOf(&ZDataStreamBase::readInt)},
        {36, slotOf(&ZDataStreamBase::readShortArray)},
        {37, slotOf(&ZDataStreamBase::readUShortArray)},
        {38, slotOf(&ZDataStreamBase::readShort)},
        {39, slotOf(&ZDataStreamBase::readUShort)},
        {40, slotOf(&ZDataStreamBase::readCharArray)},
        {41, slotOf(&ZDataStreamBase::readChar)},
        {42, slotOf(&ZDataStreamBase::readByteArray)},
        {43, slotOf(&ZDataStreamBase::readBoolArray)},
        {44, slotOf(&ZDataStreamBase::readByte)},
        {45, slotOf(&ZDataStreamBase::readBool)},
        {46, slotOf(&ZDataStreamBase::writeDoubleArray)},
        {47, slotOf(&ZDataStreamBase::writeDouble)},
        {48, slotOf(&ZDataStreamBase::writeFloatArray)},
        {49, slotOf(&ZDataStreamBase::writeFloat)},
        {50, slotOf(&ZDataStreamBase::writeLongArray)},
        {51, slotOf(&ZDataStreamBase::writeULongArray)},
        {52, slotOf(&ZDataStreamBase::writeLong)},
        {53, slotOf(&ZDataStreamBase::writeULong)},
        {54, slotOf(&ZDataStreamBase::writeIntArray)},
        {55, slotOf(&ZDataStreamBase::writeUIntArray)},
        {56, slotOf(&ZDataStreamBase::writeUInt)},
        {57, slotOf(&ZDataStreamBase::writeInt)},
        {58, slotOf(&ZDataStreamBase::writeShortArray)},
        {59, slotOf(&ZDataStreamBase::writeUShortArray)},
        {60, slotOf(&ZDataStreamBase::writeShort)},
        {61, slotOf(&ZDataStreamBase::writeUShort)},
        {62, slotOf(&ZDataStreamBase::writeCharArray)},
        {63, slotOf(&ZDataStreamBase::writeChar)},
        {64, slotOf(&ZDataStreamBase::writeByteArray)},
        {65, slotOf(&ZDataStreamBase::writeBoolArray)},
        {66, slotOf(&ZDataStreamBase::writeByte)},
        {67, slotOf(&ZDataStreamBase::writeBool)},
    };
    // 68 rows for slots 0 to 67: 24 for position, size and strings, then 22 that read numbers and
    // 22 that write them.
    expectSlots(rows);
}

// Checks chosen methods of the core's own classes, where the engine is the caller. Slots of these
// classes that are not listed go unchecked, such as slot 2 of GkDLLButtonPopup between OnOkClicked
// at 1 and OnFocus at 3. High numbers such as 64 for GkPlayer's read depend on each virtual method
// declared earlier, so a new virtual method belongs after the listed ones.
TEST(SdkSlots, ExportedClasses)
{
    // Numbers repeat because each class has its own table: slot 1 stands in four rows and slot 2
    // in five. Order differs as well: GkMessageData has write at 3 before read at 4, while
    // GkInitCore, GkGame, GkMap, GkTeam and GkPlayer have read directly before write.
    const SlotRow rows[] = {
        {1, slotOf(&GkInitCore::read)},
        {2, slotOf(&GkInitCore::write)},
        {1, slotOf(&GkGame::read)},
        {2, slotOf(&GkGame::write)},
        {1, slotOf(&GkMap::read)},
        {2, slotOf(&GkMap::write)},
        {33, slotOf(&GkTeam::read)},
        {34, slotOf(&GkTeam::write)},
        {21, slotOf(&GkPlayer::AI_isWillingToTalk)},
        {27, slotOf(&GkPlayer::AI_considerOffer)},
        {28, slotOf(&GkPlayer::AI_counterPropose)},
        {64, slotOf(&GkPlayer::read)},
        {65, slotOf(&GkPlayer::write)},
        {2, slotOf(&GkMessageData::execute)},
        {3, slotOf(&GkMessageData::write)},
        {4, slotOf(&GkMessageData::read)},
        {1, slotOf(&GkDLLButtonPopup::OnOkClicked)},
        {3, slotOf(&GkDLLButtonPopup::OnFocus)},
        {2, slotOf(&GkInfoBase::getButton)},
    };
    // A plain loop stands in for expectSlots, which would report the second row with slot 1 as
    // listed twice and would count the skipped numbers as gaps. A failure prints two numbers only,
    // and here the expected one may fit several rows, so the actual value or the class changed
    // last has to narrow it down.
    for (const SlotRow& row : rows)
        EXPECT_EQ(row.actual, row.expected);
}
