/*
 * Answers the engine's imported game core calls in tests from the state of one Core object.
 * Constructing a Core makes it the current one, creates its players and binds the imports to a
 * table of functions keyed by mangled name; destroying it binds them to a function that aborts.
 * The answers reach the state through core() and turn SDK references into this file's own types
 * with as. Many calls with an effect add a line to core().log, which shows a test what the engine
 * asked for and in which order. Engine code that uses the imports therefore needs a living Core.
 */
#include "fake_core.hpp"

#include "coreimports/game_core_imports.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>
#include <fmt/xchar.h>
#include <gtest/gtest.h>
#include <new>
#include <unordered_map>

// The SDK classes' own bodies that the engine never calls by import: their tables, destructors and the
// virtual members the records override.
void GkMap::reset()
{}
void GkMap::read(ZDataStreamBase*)
{}
void GkMap::write(ZDataStreamBase*)
{}
void GkGame::reset()
{}
void GkGame::read(ZDataStreamBase*)
{}
void GkGame::write(ZDataStreamBase*)
{}
GkPlayer::~GkPlayer() = default;
// The base class refuses or does nothing in these three calls; the fake Player further down
// overrides them with answers a test can set.
bool GkPlayer::AI_isWillingToTalk(int) const
{
    return false;
}
bool GkPlayer::AI_considerOffer(int, const CLinkList<TradeData>*, const CLinkList<TradeData>*, bool) const
{
    return false;
}
bool GkPlayer::AI_counterPropose(int, const CLinkList<TradeData>*, const CLinkList<TradeData>*,
                                 CLinkList<TradeData>*, CLinkList<TradeData>*, CLinkList<TradeData>*,
                                 CLinkList<TradeData>*) const
{
    return false;
}
void GkPlayer::read(ZDataStreamBase*)
{}
void GkPlayer::write(ZDataStreamBase*)
{}
GkDiploParameters::GkDiploParameters(int whoTalkingTo) : m_whoTalkingTo(whoTalkingTo)
{}
GkDiploParameters::~GkDiploParameters() = default;
GkMessageData::~GkMessageData() = default;
void GkMessageData::execute()
{}
void GkMessageData::write(ZDataStreamBase*)
{}
void GkMessageData::read(ZDataStreamBase*)
{}
GkInfoBase::~GkInfoBase() = default;
const char* GkInfoBase::getButton() const
{
    // The pointer belongs to m_button and holds only as long as that string lives unchanged.
    return m_button.c_str();
}
GkPopupInfo::~GkPopupInfo()
{
    // Counts destructions wherever they come from, also those in ~Player. Neither making nor
    // destroying a Core resets it, so a test should compare it with the value it had before.
    ++fake::popupInfoDeletions;
}
void GkDLLButtonPopup::tableEntry0()
{}
void GkDLLButtonPopup::OnOkClicked(GkPopup* popup, GkPopupReturn* answer, GkPopupInfo& info)
{
    // Logged before the callback runs, so that lines the callback adds come after this one.
    // Without a callback the log line is the only effect.
    fake::core().log.push_back("ok " + std::to_string(info.getButtonPopupType()));
    if (fake::core().onOk)
        fake::core().onOk(popup, *answer, info);
}
void GkDLLButtonPopup::tableEntry2()
{}
void GkDLLButtonPopup::OnFocus(GkPopup* popup, GkPopupInfo& info)
{
    // Same order as for a click: first the line, then the test's callback if there is one.
    fake::core().log.push_back("focus " + std::to_string(info.getButtonPopupType()));
    if (fake::core().onFocus)
        fake::core().onFocus(popup, info);
}

// The linker knows the table by this mangled name; C linkage keeps the compiler from mangling it a
// second time.
extern "C" const void* _ZTV11GkPopupInfo[]; // GkPopupInfo's table of virtual functions

namespace fake {

// The message constructor's answer builds a TalkingHead in the storage of a GkTalkingHeadMessage.
// A larger one would write past the storage the engine set aside.
static_assert(sizeof(TalkingHead) == sizeof(GkTalkingHeadMessage));

namespace {

// The Core that core() hands out: set by the constructor, null again after the destructor.
Core* current = nullptr;

struct ButtonPopup : GkDLLButtonPopup
{};

// The popup info's constructor is the game core's: it sets up the table pointer and the members in place,
// as the core's own constructor would. The table is the one this file emits with the destructor. The
// members are reached through member pointers, so the object is never taken for anything but what it is.
struct PopupInfoInit : GkPopupInfo
{
    // Called with raw storage as self, so nothing in it may be read first. The table pointer
    // starts at entry 2 because in the Itanium C++ ABI two entries, the offset to the top and the
    // type info, precede the first virtual function, and objects point at that function.
    static void construct(GkPopupInfo* self, int type, int data1, int data2, int data3, int flags,
                          bool option1, bool option2)
    {
        *reinterpret_cast<const void**>(self) = &_ZTV11GkPopupInfo[2];
        self->*(&PopupInfoInit::m_buttonPopupType) = type;
        self->*(&PopupInfoInit::m_data1) = data1;
        self->*(&PopupInfoInit::m_data2) = data2;
        self->*(&PopupInfoInit::m_data3) = data3;
        self->*(&PopupInfoInit::m_flags) = flags;
        self->*(&PopupInfoInit::m_option1) = option1;
        self->*(&PopupInfoInit::m_option2) = option2;
        // The strings and the vector are started with placement new: an assignment would treat the
        // raw bytes as a live object and might free a random pointer. The destructor later ends
        // them as usual.
        new (&(self->*(&PopupInfoInit::m_text))) std::wstring();
        new (&(self->*(&PopupInfoInit::m_onFocusPythonCallback))) std::string();
        new (&(self->*(&PopupInfoInit::m_onClickedPythonCallback))) std::string();
        new (&(self->*(&PopupInfoInit::m_pythonModule))) std::string();
        new (&(self->*(&PopupInfoInit::m_buttons))) std::vector<Button>();
        self->*(&PopupInfoInit::m_reserved) = 0;
    }
    // This and setFlags are bound as they are to the matching imports, so their parameters must
    // stay the object followed by the call's own arguments.
    static int type(const GkPopupInfo* self) { return self->*(&PopupInfoInit::m_buttonPopupType); }
    static void setFlags(GkPopupInfo* self, int flags) { self->*(&PopupInfoInit::m_flags) = flags; }
    static int flags(const GkPopupInfo* self) { return self->*(&PopupInfoInit::m_flags); }
};

// Adds the default to the SDK's type, so that the getDefault answer can find it through the
// reference the engine was given.
struct GraphicOption : GkGraphicOptionInfo
{
    bool value = false;
};
struct PlayerOption : GkPlayerOptionInfo
{
    bool value = false;
};
// Static storage for the references the engine receives, so they stay valid from test to test. The
// lookup uses option % 64: option 64 would share the slot of option 0 and overwrite its value.
GraphicOption graphicOptionInfos[64];
PlayerOption playerOptionInfos[64];

// One zeroed block per type with a fixed address, on which no constructor runs. It suits only
// types whose members nobody reads; the game and the map are polymorphic and get real objects
// below.
template <typename T> T& opaque()
{
    // The game core's singletons are opaque to the engine: any storage of the right size stands in.
    alignas(T) static unsigned char storage[sizeof(T)] = {};
    return *reinterpret_cast<T*>(storage);
}

// Takes a function or a capture-free lambda.
template <typename Function> void* fn(Function function)
{
    // The unary plus turns a lambda without captures into a function pointer and leaves a function
    // as one; a lambda with captures would not compile. The cast drops the signature, so nothing
    // checks it against the import.
    return reinterpret_cast<void*>(+function);
}

// Bound to each import without an answer, so that a call ends the test with a message instead of a
// jump to an empty slot. One address serves them all, hence the message can't name the function.
extern "C" [[noreturn]] void unansweredCall()
{
    std::fprintf(stderr, "fake game core: a function it does not serve was called\n");
    std::abort();
}

bool contains(const std::vector<int>& values, int value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// Valid only for messages built by the constructor answer below, which places a TalkingHead in
// their storage.
const TalkingHead& headOf(const GkTalkingHeadMessage* self)
{
    return *reinterpret_cast<const TalkingHead*>(self);
}

// Finds the first deal from an index on that has not been killed. The iterator holds that index,
// and nextDeal goes on from the one behind it. With deals 0, 1 and 2 and the second killed, the
// first call gives 0, the next starts at 1 and gives 2, and the one after it returns null and
// leaves the iterator at 2.
GkDeal* liveDeal(std::size_t from, int* iterator)
{
    auto& deals = core().deals;
    // Killed deals stay in the vector, so an iterator stays good when the engine kills deals while
    // it walks through them.
    for (std::size_t i = from; i < deals.size(); ++i) {
        if (!deals[i]->killed) {
            *iterator = static_cast<int>(i);
            return deals[i].get();
        }
    }
    return nullptr;
}

using Answers = std::unordered_map<std::string, void*>;
using Text = std::wstring;
using List = CLinkList<TradeData>;

// Answers a name tag with the name of the player the engine's interface reports as its diplomacy
// partner. False, with out untouched, means another tag, no interface set or no name stored for
// that player.
bool translate(const wchar_t* known, const Text& tag, int form, Text& out)
{
    // The whole tag must match, and the known tags have an opening bracket and no closing one.
    if (tag != known || core().root == nullptr)
        return false;
    const auto name = core().playerNames.find(core().root->getDiplomacyPlayer());
    if (name == core().playerNames.end())
        return false;
    // Form 0 gives the plain name. Another form is appended so that a test can see it: form 2 of
    // "Ann" becomes "Ann:2".
    out = name->second + (form != 0 ? L":" + std::to_wstring(form) : L"");
    return true;
}

// Maps mangled import names to addresses. A member function is answered by a free function that
// takes the object first, as the Itanium C++ ABI passes it. The compiler can't compare a lambda
// with the import it answers: a wrong parameter or return type shows only when the engine calls
// it.
Answers answers()
{
    return {
        // Globals.
        {"_ZN9GkGlobals11getInstanceEv", fn([]() -> GkGlobals& { return opaque<GkGlobals>(); })},
        {"_ZN9GkGlobals11getInitCoreEv", fn([](GkGlobals*) -> GkInitCore& { return opaque<GkInitCore>(); })},
        {"_ZN10GkInitCore13setSlotStatusEii", fn([](GkInitCore*, int slot, int status) {
             // Only logged; later answers do not depend on the status.
             core().log.push_back(fmt::format("setSlotStatus {} {}", slot, status));
         })},
        {"_ZN9GkGlobals11setDLLIFaceEP21GkDLLUtilityIFaceBase",
         fn([](GkGlobals*, GkDLLUtilityIFaceBase* root) { core().root = root; })},
        {"_ZN9GkGlobals17getDLLIFaceNonInlEv", fn([](GkGlobals*) { return core().root; })},
        {"_ZN9GkGlobals7getGameEv", fn([](GkGlobals*) -> GkGame& {
             // The game and the map are polymorphic: the engine gets objects of their own types.
             static GkGame game;
             // Shared by successive Cores, which does no harm because the answers take the game's
             // state from core() and not from this object.
             return game;
         })},
        {"_ZN9GkGlobals6getMapEv", fn([](GkGlobals*) -> GkMap& {
             static GkMap map;
             return map;
         })},
        {"_ZNK9GkGlobals20getInfoTypeForStringEPKcb", fn([](const GkGlobals*, const char* name, bool) {
             // A null name is looked up as an empty one, since a string can't be built from null.
             // An unknown name gives -1.
             const auto found = core().infoTypes.find(name != nullptr ? name : "");
             return found == core().infoTypes.end() ? -1 : found->second;
         })},
        {"_ZNK9GkGlobals12getDefineINTEPKc", fn([](const GkGlobals*, const char* name) {
             // An unknown define reads as 0, so a test has to set the defines whose value matters
             // to it.
             const auto found = core().defines.find(name != nullptr ? name : "");
             return found == core().defines.end() ? 0 : found->second;
         })},
        {"_ZNK9GkGlobals14getMAX_PLAYERSEv", fn([](const GkGlobals*) { return core().maxPlayers; })},
        {"_ZNK9GkGlobals12getPLOT_SIZEEv", fn([](const GkGlobals*) { return core().plotSize; })},
        {"_ZNK9GkGlobals21getEVENT_MESSAGE_TIMEEv",
         fn([](const GkGlobals*) { return core().eventMessageTime; })},
        {"_ZNK9GkGlobals21getMAX_PLOT_LIST_ROWSEv", fn([](const GkGlobals*) { return core().plotListRows; })},
        {"_ZNK9GkGlobals17getNumActionInfosEv", fn([](const GkGlobals*) { return core().numActionInfos; })},
        // Infos.
        {"_ZNK9GkGlobals20getNumGraphicOptionsEv",
         fn([](const GkGlobals*) { return static_cast<int>(core().graphicDefaults.size()); })},
        {"_ZN9GkGlobals20getGraphicOptionInfoEi", fn([](GkGlobals*, int option) -> GkGraphicOptionInfo& {
             GraphicOption& info = graphicOptionInfos[option % 64];
             // Copied from the test's list at each lookup, so a changed default shows from the
             // next lookup on. An option beyond the list throws from at().
             info.value = core().graphicDefaults.at(static_cast<std::size_t>(option));
             return info;
         })},
        {"_ZNK19GkGraphicOptionInfo10getDefaultEv",
         fn([](const GkGraphicOptionInfo* info) { return as<GraphicOption>(info).value; })},
        {"_ZNK9GkGlobals23getNumPlayerOptionInfosEv",
         fn([](const GkGlobals*) { return static_cast<int>(core().playerOptionDefaults.size()); })},
        {"_ZN9GkGlobals19getPlayerOptionInfoEi", fn([](GkGlobals*, int option) -> GkPlayerOptionInfo& {
             PlayerOption& info = playerOptionInfos[option % 64];
             // Refreshed at each lookup like the graphic options, from a list and an array of its
             // own.
             info.value = core().playerOptionDefaults.at(static_cast<std::size_t>(option));
             return info;
         })},
        {"_ZNK18GkPlayerOptionInfo10getDefaultEv",
         fn([](const GkPlayerOptionInfo* info) { return as<PlayerOption>(info).value; })},
        {"_ZN9GkGlobals19getCivilizationInfoEi", fn([](GkGlobals*, int i) -> GkCivilizationInfo& {
             // The index is checked by at(), which throws when a test has not set up enough
             // entries; the other info lookups below do the same.
             return *core().civilizations.at(static_cast<std::size_t>(i));
         })},
        {"_ZNK9GkGlobals16getNumColorInfosEv",
         fn([](const GkGlobals*) { return static_cast<int>(core().colorInfos.size()); })},
        {"_ZN9GkGlobals12getColorInfoEi", fn([](GkGlobals*, int i) -> GkColorInfo& {
             return *core().colorInfos.at(static_cast<std::size_t>(i));
         })},
        {"_ZNK11GkColorInfo8getColorEv",
         fn([](const GkColorInfo* info) -> const GkColor& { return as<ColorInfo>(info).color; })},
        {"_ZN15GkDllTranslator10replaceOurERKNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEEiRS5_",
         fn([](const Text& tag, int form, Text& out) { return translate(L"[OUR_NAME", tag, form, out); })},
        {"_ZN15GkDllTranslator9replaceCtERKNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEEiRS5_",
         fn([](const Text& tag, int form, Text& out) { return translate(L"[CT_NAME", tag, form, out); })},
        {"_ZN9GkGlobals14getMissionInfoEi", fn([](GkGlobals*, int i) -> GkMissionInfo& {
             return *core().missionInfos.at(static_cast<std::size_t>(i));
         })},
        {"_ZNK9GkGlobals22getNumEntityEventInfosEv",
         fn([](const GkGlobals*) { return static_cast<int>(core().entityEventInfos.size()); })},
        {"_ZN9GkGlobals18getEntityEventInfoEi", fn([](GkGlobals*, int i) -> GkEntityEventInfo& {
             return *core().entityEventInfos.at(static_cast<std::size_t>(i));
         })},
        {"_ZNK9GkGlobals17getNumEffectInfosEv",
         fn([](const GkGlobals*) { return static_cast<int>(core().effectInfos.size()); })},
        {"_ZN9GkGlobals13getEffectInfoEi", fn([](GkGlobals*, int i) -> GkEffectInfo& {
             return *core().effectInfos.at(static_cast<std::size_t>(i));
         })},
        {"_ZNK10GkInfoBase7getTypeEv",
         fn([](const GkInfoBase* info) { return as<EffectInfo>(info).type.c_str(); })},
        {"_ZNK13GkMissionInfo14getEntityEventEv",
         fn([](const GkMissionInfo* info) { return as<MissionInfo>(info).entityEvent; })},
        {"_ZNK17GkEntityEventInfo13getEffectTypeEi",
         fn([](const GkEntityEventInfo* info, int) { return as<EntityEventInfo>(info).effect; })},
        {"_ZNK18GkCivilizationInfo22getActionSoundScriptIdEv",
         fn([](const GkCivilizationInfo* info) { return as<CivilizationInfo>(info).actionSound; })},
        {"_ZNK18GkCivilizationInfo25getSelectionSoundScriptIdEv",
         fn([](const GkCivilizationInfo* info) { return as<CivilizationInfo>(info).selectionSound; })},
        {"_ZNK13GkArtInfoUnit22getActionSoundScriptIdEv",
         fn([](const GkArtInfoUnit* art) { return as<ArtInfo>(art).actionSound; })},
        {"_ZNK13GkArtInfoUnit25getSelectionSoundScriptIdEv",
         fn([](const GkArtInfoUnit* art) { return as<ArtInfo>(art).selectionSound; })},
        // The game.
        {"_ZNK6GkGame11getGameTurnEv", fn([](const GkGame*) { return core().gameTurn; })},
        {"_ZNK6GkGame15getActivePlayerEv", fn([](const GkGame*) { return core().activePlayer; })},
        {"_ZNK6GkGame13getActiveTeamEv", fn([](const GkGame*) { return core().activeTeam; })},
        {"_ZNK6GkGame12getTurnSliceEv", fn([](const GkGame*) { return core().turnSlice; })},
        {"_ZNK6GkGame14getGlobeLayersERSt6vectorI16GkGlobeLayerDataSaIS1_EE",
         fn([](const GkGame*, std::vector<GkGlobeLayerData>& layers) {
             // Adds one layer per type to the engine's vector without clearing it. Only the type
             // is set; the strings keep what the layer's constructor gave them.
             for (int type : core().globeLayerTypes) {
                 layers.emplace_back();
                 layers.back().m_type = type;
             }
         })},
        {"_ZN16GkGlobeLayerDataD1Ev", fn([](GkGlobeLayerData* layer) {
             using std::string;
             // This is the answer to the layer's destructor, so it must end the three string
             // members itself; otherwise the memory they hold would leak.
             layer->m_name.~string();
             layer->m_buttonHelpTag.~string();
             layer->m_buttonStyle.~string();
         })},
        {"_ZNK6GkGame15canHandleActionEiP6GkPlotbb",
         fn([](const GkGame*, int action, GkPlot*, bool testVisible, bool useCache) {
             // The two flags are written as digits without a space: action 7 with testVisible on
             // and useCache off logs "canHandleAction 7 10". The answer is true for every action.
             core().log.push_back("canHandleAction " + std::to_string(action) + " " +
                                  std::to_string(testVisible) + std::to_string(useCache));
             return true;
         })},
        {"_ZN6GkGame10selectUnitEP6GkUnitbbb", fn([](GkGame*, GkUnit* unit, bool a, bool b, bool c) {
             // The id, then the three flags as digits: "selectUnit 4 101".
             core().log.push_back("selectUnit " + std::to_string(as<Unit>(unit).id) + " " +
                                  std::to_string(a) + std::to_string(b) + std::to_string(c));
         })},
        {"_ZN6GkGame11selectGroupEP6GkUnitbbb", fn([](GkGame*, GkUnit* unit, bool a, bool b, bool c) {
             core().log.push_back("selectGroup " + std::to_string(as<Unit>(unit).id) + " " +
                                  std::to_string(a) + std::to_string(b) + std::to_string(c));
         })},
        {"_ZNK6GkGame27handleDiplomacySetAICommentEi", fn([](const GkGame*, int comment) {
             core().log.push_back(fmt::format("setAIComment {}", comment));
         })},
        // Deals.
        {"_ZN6GkGame9firstDealEPib", fn([](GkGame*, int* iterator, bool) { return liveDeal(0, iterator); })},
        {"_ZN6GkGame8nextDealEPib", fn([](GkGame*, int* iterator, bool) {
             return liveDeal(static_cast<std::size_t>(*iterator) + 1, iterator);
         })},
        {"_ZN6GkGame7getDealEi", fn([](GkGame*, int id) -> GkDeal* {
             // Searches by the deal's own id, which need not be its place in the list, and does
             // not find killed deals.
             for (auto& deal : core().deals)
                 if (deal->id == id && !deal->killed)
                     return deal.get();
             return nullptr;
         })},
        {"_ZN6GkGame13implementDealEiiP9CLinkListI9TradeDataES3_b",
         fn([](GkGame*, int first, int second, List* firstList, List* secondList, bool force) {
             // Only logs the request, as in "implementDeal 0 1 [2:5] [] true"; no deal is added to
             // core().deals. The lists are turned into text at once, so the log does not depend on
             // how long they live.
             core().log.push_back(fmt::format("implementDeal {} {} {} {} {}", first, second,
                                              describe(*firstList), describe(*secondList), force));
         })},
        {"_ZN6GkDeal6isGoldEi", fn([](int type) { return contains(core().goldTypes, type); })},
        {"_ZN6GkDeal7hasDataEi", fn([](int type) { return !contains(core().dataLessTypes, type); })},
        {"_ZNK6GkDeal5getIDEv", fn([](const GkDeal* deal) { return as<Deal>(deal).id; })},
        {"_ZNK6GkDeal14getFirstPlayerEv", fn([](const GkDeal* deal) { return as<Deal>(deal).first; })},
        {"_ZNK6GkDeal15getSecondPlayerEv", fn([](const GkDeal* deal) { return as<Deal>(deal).second; })},
        {"_ZNK6GkDeal14getFirstTradesEv",
         fn([](const GkDeal* deal) -> const List* { return &as<Deal>(deal).firstTrades; })},
        {"_ZNK6GkDeal15getSecondTradesEv",
         fn([](const GkDeal* deal) -> const List* { return &as<Deal>(deal).secondTrades; })},
        {"_ZN6GkDeal12isCancelableEiPNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEE",
         fn([](GkDeal* deal, int player, Text* reason) {
             core().log.push_back(fmt::format("isCancelable {} by {}", as<Deal>(deal).id, player));
             // The reason is optional. When asked for, it is written even if the deal can be
             // cancelled, so a test sets refusal and cancelable separately.
             if (reason != nullptr)
                 *reason = as<Deal>(deal).refusal;
             return as<Deal>(deal).cancelable;
         })},
        {"_ZN6GkDeal4killEb", fn([](GkDeal* deal, bool trades) {
             // Marks the deal and keeps the object, so pointers the engine still holds stay valid,
             // while the deal lookups pass over it from now on.
             as<Deal>(deal).killed = true;
             core().log.push_back(fmt::format("kill {} {}", as<Deal>(deal).id, trades));
         })},
        // Diplomacy and network messages.
        {"_ZNK17GkDiploParameters15getWhoTalkingToEv",
         fn([](const GkDiploParameters* p) { return p->m_whoTalkingTo; })},
        {"_ZNK17GkDiploParameters15getOurOfferListEv",
         fn([](const GkDiploParameters* p) -> const List& { return p->m_ourOffer; })},
        {"_ZNK17GkDiploParameters17getTheirOfferListEv",
         fn([](const GkDiploParameters* p) -> const List& { return p->m_theirOffer; })},
        {"_ZNK17GkDiploParameters15getDiploCommentEv",
         fn([](const GkDiploParameters* p) { return p->m_diploComment; })},
        {"_ZNK17GkDiploParameters7getDataEv", fn([](const GkDiploParameters* p) { return p->m_data; })},
        {"_ZN13GkMessageData13createMessageEi", fn([](int type) -> GkMessageData* {
             // Types 1 to 99 give a new message and the others null. The caller owns it and has to
             // delete it while the Core lives, because the message writes to the Core's log, also
             // from its destructor.
             return type > 0 && type < 100 ? new Message(type, &core().log) : nullptr;
         })},
        {"_ZNK13GkMessageData7getTypeEv",
         fn([](const GkMessageData* m) { return static_cast<const Message*>(m)->typeValue(); })},
        // Players.
        {"_ZN10GkPlayerAI15getPlayerNonInlEi",
         fn([](int index) -> GkPlayerAI& { return core().player(index); })},
        {"_ZNK10GkPlayerAI14AI_getGreetingEi",
         fn([](const GkPlayerAI* p, int) { return as<Player>(p).greeting; })},
        {"_ZNK8GkPlayer7getUnitEi", fn([](const GkPlayer* p, int id) -> GkUnit* {
             const auto& units = as<Player>(p).units;
             // An unknown id gives null. The map holds plain pointers; the units themselves are
             // owned by the Core.
             const auto found = units.find(id);
             return found != units.end() ? found->second : nullptr;
         })},
        {"_ZNK8GkPlayer7getCityEi", fn([](const GkPlayer* p, int id) -> GkCity* {
             const auto& cities = as<Player>(p).cities;
             const auto found = cities.find(id);
             return found != cities.end() ? found->second : nullptr;
         })},
        {"_ZNK8GkPlayer13getCurrentEraEv", fn([](const GkPlayer* p) { return as<Player>(p).era; })},
        {"_ZNK8GkPlayer19getCivilizationTypeEv",
         fn([](const GkPlayer* p) { return as<Player>(p).civilization; })},
        {"_ZNK8GkPlayer8isOptionEi", fn([](const GkPlayer* p, int option) -> bool {
             // Throws when the test's option list is too short for the index.
             return as<Player>(p).options.at(static_cast<std::size_t>(option));
         })},
        {"_ZN8GkPlayer11updateHumanEv",
         fn([](GkPlayer* p) { core().log.push_back(fmt::format("updateHuman {}", as<Player>(p).index)); })},
        {"_ZN8GkPlayer9setOptionEib", fn([](GkPlayer* p, int option, bool on) {
             // Only logged: isOption goes on answering from the test's own list, so a test that
             // needs the new value must change that list itself.
             core().log.push_back(fmt::format("setOption {} {} {}", as<Player>(p).index, option, on));
         })},
        {"_ZN8GkPlayer10addMessageERK20GkTalkingHeadMessage",
         fn([](GkPlayer* p, const GkTalkingHeadMessage& m) {
             // The content is copied, so it can be checked after the engine's message is gone.
             as<Player>(p).messages.push_back(headOf(&m));
         })},
        {"_ZN8GkPlayer8addPopupEP11GkPopupInfob", fn([](GkPlayer* p, GkPopupInfo* info, bool front) {
             // The player now owns the popup: its destructor deletes those still queued. One
             // placed in front is the next that popFrontPopup returns.
             auto& popups = as<Player>(p).popups;
             if (front)
                 popups.push_front(info);
             else
                 popups.push_back(info);
         })},
        {"_ZNK8GkPlayer9getPopupsB5cxx11Ev",
         fn([](const GkPlayer* p) -> const std::list<GkPopupInfo*>& { return as<Player>(p).popups; })},
        {"_ZN8GkPlayer13popFrontPopupEv", fn([](GkPlayer* p) -> GkPopupInfo* {
             auto& popups = as<Player>(p).popups;
             // An empty queue gives null; taking the front of an empty list would be undefined.
             if (popups.empty())
                 return nullptr;
             // Taken before the entry is removed. From here on the caller owns the popup and must
             // delete it.
             GkPopupInfo* info = popups.front();
             popups.pop_front();
             return info;
         })},
        {"_ZN8GkPlayer12addDiplomacyEP17GkDiploParameters",
         fn([](GkPlayer* p, GkDiploParameters* parameters) {
             // Ownership passes to the player as with popups: popFrontDiplomacy hands it on, and
             // what remains is deleted with the player.
             as<Player>(p).diplomacy.push_back(parameters);
         })},
        {"_ZNK8GkPlayer12getDiplomacyB5cxx11Ev",
         fn([](const GkPlayer* p) -> const std::list<GkDiploParameters*>& {
             return as<Player>(p).diplomacy;
         })},
        {"_ZN8GkPlayer17popFrontDiplomacyEv", fn([](GkPlayer* p) -> GkDiploParameters* {
             auto& list = as<Player>(p).diplomacy;
             if (list.empty())
                 return nullptr;
             GkDiploParameters* front = list.front();
             list.pop_front();
             return front;
         })},
        {"_ZN8GkPlayer16handleDiploEventEiiii", fn([](GkPlayer* p, int event, int to, int data1, int data2) {
             // The first number is the player who handles the event, then come the event, its
             // target and the two data values: "diploEvent 0 3 to 1 7 8".
             core().log.push_back(
                 fmt::format("diploEvent {} {} to {} {} {}", as<Player>(p).index, event, to, data1, data2));
         })},
        {"_ZNK8GkPlayer15buildTradeTableEiR9CLinkListI9TradeDataE",
         fn([](const GkPlayer* p, int, List& table) {
             // Adds the test's items behind whatever the table already holds; the other player's
             // number has no influence.
             for (const TradeData& item : as<Player>(p).tradeable)
                 table.insertAtEnd(item);
         })},
        {"_ZNK8GkPlayer15updateTradeListEiR9CLinkListI9TradeDataERKS2_S5_",
         fn([](const GkPlayer* p, int, List& table, const List&, const List&) {
             // Sets the mark in both directions, so an item whose type is no longer in
             // excludedTypes becomes available again. The nodes stay in the table.
             for (CLLNode<TradeData>* node = table.head(); node; node = table.next(node))
                 node->m_data.excluded = contains(as<Player>(p).excludedTypes, node->m_data.itemType);
         })},
        {"_ZNK8GkPlayer18getItemTradeStringEibbRK9TradeDataRNSt7__cxx1112basic_stringIwSt11char_"
         "traitsIwESaIwEEERN"
         "S4_IcS5_IcESaIcEEE",
         fn([](const GkPlayer* p, int recipient, bool offered, bool shown, const TradeData& item, Text& text,
               std::string& art) {
             // Packs the arguments into the text so that a test can check them: item type 2 with
             // data 5, offered but not shown, reads "2:5 from 0 to 1 offered".
             text = fmt::format(L"{}:{} from {} to {}{}{}", item.itemType, item.data, as<Player>(p).index,
                                recipient, offered ? L" offered" : L"", shown ? L" shown" : L"");
             art = fmt::format("art{}", item.itemType);
         })},
        {"_ZNK8GkPlayer14getTradeDenialEiRK9TradeData", fn([](const GkPlayer* p, int, const TradeData& item) {
             // A type listed in deniedTypes gives 3 whatever the item's data is; another type
             // gives -1.
             return contains(as<Player>(p).deniedTypes, item.itemType) ? 3 : -1;
         })},
        {"_ZNK8GkPlayer21getHeadingTradeStringEiiRNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEERNS1_"
         "IcS2_"
         "IcESaIcEEE",
         fn([](const GkPlayer* p, int, int type, Text& text, std::string& art) {
             // Without a heading for the type the answer is false, and neither text nor art is
             // changed.
             const auto found = as<Player>(p).headings.find(type);
             if (found == as<Player>(p).headings.end())
                 return false;
             text = found->second;
             art = "heading";
             return true;
         })},
        // The talking-head message, built in place as the core's constructor would.
        {"_ZN20GkTalkingHeadMessageC1EiiRKNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEEPKciS9_iiibb",
         fn([](GkTalkingHeadMessage* self, int turn, int length, const Text& text, const char* sound,
               int type, const char* icon, int color, int x, int y, bool offArrows, bool onArrows) {
             // Built in the storage the engine provides. The values follow the order of
             // TalkingHead's fields, not that of the parameters: text, sound and icon come before
             // turn and length. Null names become empty strings, because a string can't be built
             // from null.
             new (self) TalkingHead{text,
                                    sound != nullptr ? sound : "",
                                    icon != nullptr ? icon : "",
                                    turn,
                                    length,
                                    type,
                                    color,
                                    x,
                                    y,
                                    offArrows,
                                    onArrows};
         })},
        {"_ZNK20GkTalkingHeadMessage14getDescriptionB5cxx11Ev",
         fn([](const GkTalkingHeadMessage* m) -> const Text& { return headOf(m).description; })},
        {"_ZNK20GkTalkingHeadMessage9getLengthEv",
         fn([](const GkTalkingHeadMessage* m) { return headOf(m).length; })},
        // Map and plots.
        {"_ZNK5GkMap12getGridWidthEv", fn([](const GkMap*) { return core().width; })},
        {"_ZNK5GkMap13getGridHeightEv", fn([](const GkMap*) { return core().height; })},
        {"_ZNK5GkMap4plotEii", fn([](const GkMap*, int x, int y) -> GkPlot* { return core().plot(x, y); })},
        {"_ZNK5GkMap8numPlotsEv", fn([](const GkMap*) { return static_cast<int>(core().plots.size()); })},
        {"_ZNK5GkMap11plotByIndexEi", fn([](const GkMap*, int index) -> GkPlot* {
             // Plots are indexed row by row as makeMap stores them; an index outside the map gives
             // null.
             const auto& plots = core().plots;
             return index >= 0 && static_cast<std::size_t>(index) < plots.size()
                        ? plots[static_cast<std::size_t>(index)].get()
                        : nullptr;
         })},
        {"_ZNK5GkMap13pointXToPlotXEf", fn([](const GkMap*, float x) {
             // World coordinates have their origin at the middle of the map, so half the map's
             // width is added first. With a width of 4 and a plot size of 10, x = 5 gives (5 + 20)
             // / 10 = 2.5, column 2. Floor matters left of the map: x = -21 gives column -1, where
             // a plain cast would give 0.
             return static_cast<int>(std::floor(
                 (x + core().plotSize * static_cast<float>(core().width) * 0.5f) / core().plotSize));
         })},
        {"_ZNK5GkMap13pointYToPlotYEf", fn([](const GkMap*, float y) {
             return static_cast<int>(std::floor(
                 (y + core().plotSize * static_cast<float>(core().height) * 0.5f) / core().plotSize));
         })},
        {"_ZNK6GkPlot4getXEv", fn([](const GkPlot* p) { return as<Plot>(p).x; })},
        {"_ZNK6GkPlot4getYEv", fn([](const GkPlot* p) { return as<Plot>(p).y; })},
        {"_ZNK6GkPlot14getTerrainTypeEv", fn([](const GkPlot* p) { return as<Plot>(p).terrain; })},
        {"_ZNK6GkPlot7isWaterEv", fn([](const GkPlot* p) { return as<Plot>(p).water; })},
        {"_ZNK6GkPlot7isHillsEv", fn([](const GkPlot* p) { return as<Plot>(p).hills; })},
        {"_ZNK6GkPlot6isPeakEv", fn([](const GkPlot* p) { return as<Plot>(p).peak; })},
        {"_ZNK6GkPlot9isVisibleEib", fn([](const GkPlot* p, int, bool) { return as<Plot>(p).visible; })},
        {"_ZNK6GkPlot11getNumUnitsEv",
         fn([](const GkPlot* p) { return static_cast<int>(as<Plot>(p).units.size()); })},
        {"_ZNK6GkPlot14getUnitByIndexEi", fn([](const GkPlot* p, int i) -> GkUnit* {
             // Units come in the order in which they were added to the plot; an index outside the
             // list gives null.
             const auto& units = as<Plot>(p).units;
             return i >= 0 && static_cast<std::size_t>(i) < units.size() ? units[static_cast<std::size_t>(i)]
                                                                         : nullptr;
         })},
        // Units.
        {"_ZNK6GkUnit5getIDEv", fn([](const GkUnit* u) { return as<Unit>(u).id; })},
        {"_ZNK6GkUnit8getOwnerEv", fn([](const GkUnit* u) { return as<Unit>(u).owner; })},
        {"_ZNK6GkUnit9getIDInfoEv", fn([](const GkUnit* u) {
             return IDInfo{as<Unit>(u).owner, as<Unit>(u).id};
         })},
        {"_ZNK6GkUnit4getXEv", fn([](const GkUnit* u) { return as<Unit>(u).x; })},
        {"_ZNK6GkUnit4getYEv", fn([](const GkUnit* u) { return as<Unit>(u).y; })},
        {"_ZNK6GkUnit4plotEv", fn([](const GkUnit* u) -> GkPlot* { return as<Unit>(u).at; })},
        {"_ZNK6GkUnit13getDomainTypeEv", fn([](const GkUnit* u) { return as<Unit>(u).domain; })},
        {"_ZNK6GkUnit8getGroupEv",
         fn([](const GkUnit* u) -> GkSelectionGroup* { return as<Unit>(u).group; })},
        {"_ZNK6GkUnit11isInvisibleEibb",
         fn([](const GkUnit* u, int, bool, bool) { return as<Unit>(u).invisible; })},
        {"_ZNK6GkUnit18getFacingDirectionEb", fn([](const GkUnit* u, bool) { return as<Unit>(u).facing; })},
        {"_ZNK6GkUnit12getGroupSizeEv", fn([](const GkUnit* u) { return as<Unit>(u).groupSize; })},
        {"_ZNK6GkUnit19getGroupDefinitionsEv",
         fn([](const GkUnit* u) { return as<Unit>(u).groupDefinitions; })},
        {"_ZNK6GkUnit20getUnitGroupRequiredEi", fn([](const GkUnit* u, int i) {
             // An index outside the test's list counts as none required.
             const auto& required = as<Unit>(u).groupRequired;
             return i >= 0 && static_cast<std::size_t>(i) < required.size()
                        ? required[static_cast<std::size_t>(i)]
                        : 0;
         })},
        {"_ZNK6GkUnit10getArtInfoEii", fn([](const GkUnit* u, int index, int era) -> const GkArtInfoUnit* {
             const auto& arts = as<Unit>(u).arts;
             // Null both for an index outside the list and for an entry a test left empty.
             if (index < 0 || static_cast<std::size_t>(index) >= arts.size() ||
                 !arts[static_cast<std::size_t>(index)])
                 return nullptr;
             ArtInfo& art = *arts[static_cast<std::size_t>(index)];
             // Keeps the era asked for, so that a test can check it. The art is shared between
             // calls, so the last one wins.
             art.era = era;
             return &art;
         })},
        // Cities and groups.
        {"_ZNK6GkCity8getOwnerEv", fn([](const GkCity* c) { return as<City>(c).owner; })},
        {"_ZNK6GkCity5getIDEv", fn([](const GkCity* c) { return as<City>(c).id; })},
        {"_ZNK6GkCity4getXEv", fn([](const GkCity* c) { return as<City>(c).x; })},
        {"_ZNK6GkCity4getYEv", fn([](const GkCity* c) { return as<City>(c).y; })},
        {"_ZN6GkCity18updateSelectedCityEb", fn([](GkCity* c, bool) { ++as<City>(c).updates; })},
        {"_ZN16GkSelectionGroup18canDoInterfaceModeEi", fn([](GkSelectionGroup* g, int mode) {
             // The modes are noted in the order asked, and one setting answers for all of them.
             as<Group>(g).modesAsked.push_back(mode);
             return as<Group>(g).canDoMode;
         })},
        {"_ZN16GkSelectionGroup15canStartMissionEiiiP6GkPlotbb",
         fn([](GkSelectionGroup* g, int mission, int data1, int data2, GkPlot*, bool testVisible,
               bool useCache) {
             // The mission and its two data values, then both flags as digits: "canStartMission 3
             // 1 2 10".
             core().log.push_back("canStartMission " + std::to_string(mission) + " " + std::to_string(data1) +
                                  " " + std::to_string(data2) + " " + std::to_string(testVisible) +
                                  std::to_string(useCache));
             return as<Group>(g).canStart;
         })},
        {"_ZNK16GkSelectionGroup11getNumUnitsEv",
         fn([](const GkSelectionGroup* g) { return as<Group>(g).members.getLength(); })},
        {"_ZNK16GkSelectionGroup12headUnitNodeEv",
         fn([](const GkSelectionGroup* g) { return as<Group>(g).members.head(); })},
        {"_ZNK16GkSelectionGroup12nextUnitNodeEP7CLLNodeI6IDInfoE",
         fn([](const GkSelectionGroup*, CLLNode<IDInfo>* node) { return node->m_pNext; })},
        // Missions and battles.
        {"_ZNK19GkMissionDefinition14getMissionTypeEv",
         fn([](const GkMissionDefinition* m) { return as<Battle>(m).type; })},
        {"_ZNK19GkMissionDefinition7getUnitEi",
         fn([](const GkMissionDefinition* m, int i) { return as<Battle>(m).units[i]; })},
        {"_ZNK19GkMissionDefinition14getMissionTimeEv",
         fn([](const GkMissionDefinition* m) { return as<Battle>(m).time; })},
        {"_ZNK19GkMissionDefinition7getPlotEv",
         fn([](const GkMissionDefinition* m) { return as<Battle>(m).plot; })},
        {"_ZNK18GkBattleDefinition18getNumBattleRoundsEv",
         fn([](const GkBattleDefinition* b) { return static_cast<int>(as<Battle>(b).rounds.size()); })},
        {"_ZNK18GkBattleDefinition14getBattleRoundEi",
         fn([](const GkBattleDefinition* b, int i) -> const GkBattleRound& {
             return as<Battle>(b).rounds.at(static_cast<std::size_t>(i));
         })},
        {"_ZNK13GkBattleRound13isRangedRoundEv",
         fn([](const GkBattleRound* r) { return as<Round>(r).ranged; })},
        {"_ZNK13GkBattleRound12getNumKilledEi",
         fn([](const GkBattleRound* r, int side) { return as<Round>(r).killed[side]; })},
        {"_ZNK13GkBattleRound11getNumAliveEi",
         fn([](const GkBattleRound* r, int side) { return as<Round>(r).alive[side]; })},
        // Popups and widgets.
        {"_ZN11GkPopupInfoC1Eiiiiibb", fn(&PopupInfoInit::construct)},
        {"_ZNK11GkPopupInfo18getButtonPopupTypeEv", fn(&PopupInfoInit::type)},
        {"_ZN11GkPopupInfo8setFlagsEi", fn(&PopupInfoInit::setFlags)},
        {"_ZN16GkDLLButtonPopup11getInstanceEv", fn([]() -> GkDLLButtonPopup& {
             // One instance for the whole test program. It holds no state of a test, since its
             // callbacks come from the current Core.
             static ButtonPopup instance;
             return instance;
         })},
        {"_ZN16GkDLLButtonPopup17launchButtonPopupEP7GkPopupR11GkPopupInfo",
         fn([](GkDLLButtonPopup*, GkPopup* popup, GkPopupInfo& info) {
             // Logged even without a launch callback, in which case the answer is false.
             core().log.push_back("launch " + std::to_string(info.getButtonPopupType()));
             return core().launch ? core().launch(popup, info) : false;
         })},
        {"_ZN15GkDLLWidgetData11getInstanceEv",
         fn([]() -> GkDLLWidgetData& { return opaque<GkDLLWidgetData>(); })},
        {"_ZN15GkDLLWidgetData13executeActionER18GkWidgetDataStruct",
         fn([](GkDLLWidgetData*, GkWidgetDataStruct& widget) {
             core().log.push_back("widget " + std::to_string(widget.widgetType));
             // Kept besides the log line, which shows only the type, so that a test can check the
             // widget's other fields.
             core().widgetActions.push_back(widget);
         })},
    };
}

// Gives each import its answer, or the aborting function where the table has none. The lookup
// refers to the table by reference and ~Core passes a temporary one, so the binding must not keep
// the lookup for later use.
void bindTo(const Answers& answers)
{
    vrn::coreimports::bindGameCoreImports([&answers](const char* name) -> void* {
        const auto found = answers.find(name);
        return found != answers.end() ? found->second : fn(&unansweredCall);
    });
}

} // namespace

int popupInfoDeletions = 0;

// Lets a test read the flags, which are reached through PopupInfoInit's member pointers here as
// well.
int popupFlags(const GkPopupInfo* info)
{
    return PopupInfoInit::flags(info);
}

// Logs its end, such as "delete 5 0" for type 5 with payload 0, so a test can see when the engine
// lets go of a message and that it does so once. A message without a log stays silent.
Message::~Message()
{
    if (log != nullptr)
        log->push_back(fmt::format("delete {} {}", m_type, payload));
}

void Message::execute()
{
    if (log != nullptr)
        log->push_back(fmt::format("execute {} {}", m_type, payload));
}

// Only the payload is written, so whoever reads the message back must know the type beforehand to
// create it. read takes the same four bytes.
void Message::write(ZDataStreamBase* stream)
{
    stream->writeInt(payload);
}

void Message::read(ZDataStreamBase* stream)
{
    stream->readInt(&payload);
}

// Deletes what is still queued. Popups and diplomacy the engine has popped are no longer in the
// lists and remain the engine's to delete, so nothing is freed twice.
Player::~Player()
{
    for (GkPopupInfo* info : popups)
        delete info;
    for (GkDiploParameters* parameters : diplomacy)
        delete parameters;
}

bool Player::AI_isWillingToTalk(int) const
{
    return willingToTalk;
}

bool Player::AI_considerOffer(int, const CLinkList<TradeData>*, const CLinkList<TradeData>*, bool) const
{
    return accepts;
}

// Fills the two counter lists, the last two parameters, with what the test prepared and leaves the
// two lists before them alone. The offers themselves are ignored.
bool Player::AI_counterPropose(int, const CLinkList<TradeData>*, const CLinkList<TradeData>*,
                               CLinkList<TradeData>*, CLinkList<TradeData>*, CLinkList<TradeData>* counterA,
                               CLinkList<TradeData>* counterB) const
{
    // With nothing prepared on either side there is no counter-offer; items on one side alone are
    // enough for one.
    if (counterForUs.empty() && counterForThem.empty())
        return false;
    for (const TradeData& item : counterForUs)
        counterA->insertAtEnd(item);
    for (const TradeData& item : counterForThem)
        counterB->insertAtEnd(item);
    return true;
}

Core::Core()
{
    // Built once, by the first Core of the program, and shared by later ones. The name check
    // therefore runs once too, and a failure shows up in the test that happens to make that first
    // Core.
    static const Answers table = [] {
        Answers a = answers();
        // A misspelt name would leave its slot unanswered without a word; each must be an import.
        for (const auto& [name, address] : a) {
            // Compared with the full import list, since bindTo looks up only import names and
            // would silently pass over an entry that is not among them.
            bool known = false;
            for (const vrn::coreimports::GameCoreImport& import : vrn::coreimports::gameCoreImports())
                known = known || name == import.name;
            EXPECT_TRUE(known) << name;
        }
        return a;
    }();
    // Set before the imports are bound, so that an answer finds its Core from the first call on.
    current = this;
    // Uses maxPlayers as it stands at construction; raising it afterwards changes what the engine
    // is told but adds no players. Each player gets its index and the log its calls write to.
    for (int i = 0; i < maxPlayers; ++i) {
        players.push_back(std::make_unique<Player>());
        players.back()->index = i;
        players.back()->log = &log;
    }
    // The table is static and so outlives the bindings.
    bindTo(table);
}

Core::~Core()
{
    // Binding an empty table comes first: a call that arrives after the Core's end then aborts
    // with a message instead of following a null pointer. The members, players among them, are
    // destroyed after this body, so their destructors must not use core().
    bindTo({});
    current = nullptr;
}

// Needs a living Core; there is no check for null.
Core& core()
{
    return *current;
}

// Replaces the whole map. The old plots are freed, and units added earlier would keep pointing at
// them, so call this before addUnit.
void Core::makeMap(int w, int h)
{
    width = w;
    height = h;
    plots.clear();
    // Rows on the outside, columns inside: this order is what makes y * width + x the right index
    // in Core::plot.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto plot = std::make_unique<Plot>();
            plot->x = x;
            plot->y = y;
            plots.push_back(std::move(plot));
        }
}

Plot* Core::plot(int x, int y)
{
    // Coordinates outside give null and do not wrap around to the other side.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return nullptr;
    // On a map four plots wide, (1, 2) is entry 2 * 4 + 1 = 9.
    return plots[static_cast<std::size_t>(y * width + x)].get();
}

// Creates a unit and enters it in three places: its plot's list, its owner's map and the Core's
// list, which owns it. The returned reference stays valid while the Core keeps the unit.
Unit& Core::addUnit(int owner, int id, int x, int y)
{
    auto unit = std::make_unique<Unit>();
    unit->owner = owner;
    unit->id = id;
    unit->x = x;
    unit->y = y;
    unit->at = plot(x, y);
    // A position outside the map, or no map at all, leaves the unit without a plot; its owner
    // still finds it by id.
    if (unit->at != nullptr)
        unit->at->units.push_back(unit.get());
    // A second unit with the same owner and id takes over this entry, while the first stays on its
    // plot.
    player(owner).units[id] = unit.get();
    // Moving the pointer does not move the unit, so the plain pointers stored above stay good.
    units.push_back(std::move(unit));
    return *units.back();
}

// Unlike a unit, a city is not entered on a plot: it knows its coordinates and is found through
// its owner.
City& Core::addCity(int owner, int id, int x, int y)
{
    auto city = std::make_unique<City>();
    city->owner = owner;
    city->id = id;
    city->x = x;
    city->y = y;
    player(owner).cities[id] = city.get();
    cities.push_back(std::move(city));
    return *cities.back();
}

// The first unit listed becomes the head of the group.
Group& Core::addGroup(std::initializer_list<Unit*> members)
{
    auto group = std::make_unique<Group>();
    for (Unit* unit : members) {
        // Members are kept as owner and id, so the engine has to look each unit up through its
        // player.
        group->members.insertAtEnd(IDInfo{unit->owner, unit->id});
        // A unit placed in a second group points to that one from then on, while the first still
        // lists it.
        unit->group = group.get();
    }
    groups.push_back(std::move(group));
    return *groups.back();
}

// The order of the calls is the order in which firstDeal and nextDeal go through the deals; the id
// serves only getDeal and the log.
Deal& Core::addDeal(int id, int first, int second, std::vector<TradeData> firstTrades,
                    std::vector<TradeData> secondTrades)
{
    auto deal = std::make_unique<Deal>();
    deal->id = id;
    deal->first = first;
    deal->second = second;
    deal->firstTrades = tradeList(firstTrades);
    deal->secondTrades = tradeList(secondTrades);
    deals.push_back(std::move(deal));
    return *deals.back();
}

CLinkList<TradeData> tradeList(const std::vector<TradeData>& values)
{
    CLinkList<TradeData> list;
    for (const TradeData& item : values)
        list.insertAtEnd(item);
    return list;
}

// The reverse of tradeList, with the order kept, so a test can compare a core list as a plain
// vector.
std::vector<TradeData> items(const CLinkList<TradeData>& list)
{
    std::vector<TradeData> values;
    for (CLLNode<TradeData>* node = list.head(); node; node = list.next(node))
        values.push_back(node->m_data);
    return values;
}

// Writes type and data of each item for the log: two items become "[1:5 2:0]", an empty list "[]".
std::string describe(const CLinkList<TradeData>& list)
{
    std::string text = "[";
    for (CLLNode<TradeData>* node = list.head(); node; node = list.next(node)) {
        // The text is longer than its opening bracket only after the first item, so a space comes
        // between items and not before them.
        if (text.size() > 1)
            text += ' ';
        text += fmt::format("{}:{}", node->m_data.itemType, node->m_data.data);
    }
    return text + "]";
}

} // namespace fake
