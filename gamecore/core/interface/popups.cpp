// The game's popups: what the core asks people (research, production, a new city's name and work, a
// captured city, a war, an AI's proposal), the notices it gives them, the main menu the engine opens on Esc,
// and the popups scripts describe themselves. Each is described through the engine's popup slots when it is
// shown; its answer reaches the game as a game message, so every peer applies it alike, or as a request to
// this machine's engine (saving, loading, leaving). Button ids start at 1: the engine answers 0 when no
// button was clicked.
#include "gamecore/core/interface/popups.hpp"

#include "gamecore/core/cities/production.hpp"
#include "gamecore/core/data/info_tables.hpp"
#include "gamecore/core/host/host.hpp"
#include "gamecore/core/interface/commands.hpp"
#include "gamecore/core/players/diplomacy.hpp"
#include "gamecore/core/players/messages.hpp"
#include "gamecore/core/players/research.hpp"
#include "gamecore/core/players/seats.hpp"
#include "gamecore/core/players/spaceship.hpp"
#include "gamecore/core/players/war.hpp"

#include <algorithm>

namespace gk {

namespace {

// Buttons of the production popup: a unit type, a building type after the first offset, a project after
// the second.
constexpr int buildingButtons = 1000;
constexpr int projectButtons = 2000;

enum MenuButton : int
{
    menuSave = 1,
    menuLoad = 2,
    menuQuickSave = 3,
    menuQuickLoad = 4,
    menuLeave = 5,
    menuResume = 6,
    menuOptions = 7,
};

// The two answers of the questions: yes (keep, declare war, accept) and no (raze, cancel, refuse).
constexpr int buttonYes = 1;
constexpr int buttonNo = 2;

std::wstring civName(int teamIndex)
{
    for (int q = 0; q < maxCivPlayers; ++q)
        if (player(q).alive && player(q).team == teamIndex)
            return player(q).getCivilizationShortDescription(0);
    return L"another civilization";
}

// The team owning the plot when the local player's units may not go there, else -1.
int closedTo(const Player& who, int x, int y)
{
    const Plot* plot = map().at(x, y);
    if (plot == nullptr || plot->owner < 0)
        return -1;
    const int owner = player(plot->owner).team;
    return mayEnterLand(who.team, owner) ? -1 : owner;
}

void addButton(GkDLLInterfaceIFaceBase& iface, GkPopup* popup, const std::wstring& text, int id,
               const char* art = "")
{
    iface.addPopupButton(popup, text, art, id, 35, -1, -1, false);
}

bool describeProduction(GkDLLInterfaceIFaceBase& iface, GkPopup* popup, const Player& who,
                        const GkPopupInfo& info)
{
    const City* city = who.city(info.getData1());
    if (city == nullptr || !city->orders.empty())
        return true; // gone or chosen meanwhile: closes unseen
    iface.setPopupText(popup, L"What should " + city->name + L" build?");
    for (int u = 0; u < infos().units.size(); ++u)
        if (canTrain(who, u))
            iface.addPopupButton(popup, infos().units.at(u).getDescription(0),
                                 infos().units.at(u).getButton(), u, 35, u, -1, false);
    for (int b = 0; b < infos().buildings.size(); ++b)
        if (canConstruct(*city, b))
            iface.addPopupButton(popup, infos().buildings.at(b).getDescription(0),
                                 infos().buildings.at(b).getButton(), buildingButtons + b, 35, b, -1, false);
    for (int j = 0; j < infos().projects.size(); ++j)
        if (canCreate(*city, j))
            iface.addPopupButton(popup, infos().projects.at(j).getDescription(0),
                                 infos().projects.at(j).getButton(), projectButtons + j, 35, j, -1, false);
    iface.setPopupOkButton(popup, false);
    return true;
}

bool describeResearch(GkDLLInterfaceIFaceBase& iface, GkPopup* popup, const Player& who)
{
    if (who.research >= 0)
        return true; // chosen meanwhile: closes unseen
    iface.setPopupText(popup, L"Choose research");
    int buttons = 0;
    for (int tech = 0; tech < infos().techs.size(); ++tech)
        if (canResearch(team(who.team), tech)) {
            const TechInfo& techInfo = infos().techs.at(tech);
            iface.addPopupButton(popup, techInfo.getDescription(0), techInfo.getButton(), tech, 35, tech, -1,
                                 false);
            ++buttons;
        }
    if (buttons == 0)
        return false;
    iface.setPopupOkButton(popup, false);
    return true;
}

// Whether a popup still asks something that can be answered; one that cannot closes unseen.
bool stillOpen(const Player& who, const GkPopupInfo& info)
{
    int ai = -1;
    TradeData gives{}, asks{};
    switch (info.getButtonPopupType()) {
    case popupChooseProduction: {
        const City* city = who.city(info.getData1());
        return city != nullptr && city->orders.empty();
    }
    case popupChooseResearch:
        return who.research < 0;
    case popupCityCaptured:
        return who.city(info.getData1()) != nullptr;
    case popupWarWarning:
        return teamOrNull(info.getData1()) != nullptr && !atWarTeams(who.team, info.getData1());
    case popupDiplomacy:
        return readProposal(info, who.id, ai, gives, asks);
    case popupCityFounded:
        return who.city(info.getData1()) != nullptr;
    default:
        return true;
    }
}

// A popup the core does not raise itself (the engine's or a script's): its text and its buttons.
bool describeGeneric(GkDLLInterfaceIFaceBase& iface, GkPopup* popup, const GkPopupInfo& info)
{
    const auto& buttons = info.getPythonButtons();
    if (info.getText().empty() && buttons.empty())
        return false;
    iface.setPopupText(popup, info.getText());
    for (std::size_t i = 0; i < buttons.size(); ++i)
        addButton(iface, popup, buttons[i].text, static_cast<int>(i) + 1, buttons[i].art.c_str());
    iface.setPopupOkButton(popup, buttons.empty());
    return true;
}

// Does what a confirmation popup asked about once it is answered yes.
void confirmed(int kind)
{
    GkDLLUtilityIFaceBase* utility = root();
    if (utility == nullptr)
        return;
    switch (kind) {
    case confirmLeave:
        // Back to the main menu: the program starts again with it.
        if (GkDLLInterfaceIFaceBase* iface = interfaceIFace())
            iface->requestExit("");
        break;
    case confirmLoad:
        utility->LoadGame();
        break;
    case confirmQuickLoad:
        utility->QuickLoad();
        break;
    default:
        break;
    }
}

void answerMenu(int button)
{
    GkDLLUtilityIFaceBase* utility = root();
    if (utility == nullptr)
        return;
    switch (button) {
    case menuSave:
        utility->SaveGame(SAVEGAME_NORMAL);
        break;
    case menuLoad:
        askToConfirm(confirmLoad);
        break;
    case menuQuickSave:
        utility->QuickSave();
        break;
    case menuQuickLoad:
        askToConfirm(confirmQuickLoad);
        break;
    case menuOptions:
        // The options screen is the game's own: its scripts put it up.
        if (GkDLLPythonIFaceBase* python = pythonIFace();
            python == nullptr || !python->isInitialized() ||
            !python->moduleExists("GkScreensInterface", true) ||
            !python->call("GkScreensInterface", "showOptionsScreen", nullptr))
            report("GkDLLButtonPopup", "the options screen did not open");
        break;
    case menuLeave:
        askToConfirm(confirmLeave);
        break;
    default:
        break;
    }
}

void answerProposal(const Player& who, const GkPopupInfo& info)
{
    int ai = -1;
    TradeData gives{}, asks{};
    GkDLLUtilityIFaceBase* utility = root();
    if (!readProposal(info, who.id, ai, gives, asks)) {
        showNotice(L"The offer can no longer be taken.");
        return;
    }
    if (utility == nullptr)
        return;
    CLinkList<TradeData> ours, theirs;
    ours.insertAtEnd(asks);
    theirs.insertAtEnd(gives);
    utility->sendImplementDealMessage(static_cast<PlayerTypes>(ai), ours, theirs);
}

// What the founding popup offered as this machine showed it last. Its answer names a radio button and check
// boxes by number: they must mean what the player saw, though the game may have moved on since (a tech
// from a deal). The choices are this machine's alone; the orders they stand for go out as game messages.
struct FoundingChoices
{
    const GkPopupInfo* info = nullptr;
    int city = -1;
    std::vector<OrderData> first; // the radio buttons: units to train, then buildings to construct
    std::vector<int> then;        // the check boxes: buildings to queue after the first
};

FoundingChoices& foundingChoices()
{
    static FoundingChoices choices;
    return choices;
}

// A check-box group answers with one bit per box.
constexpr std::size_t maxCheckBoxes = 32;
constexpr wchar_t replacementCharacter = 0xFFFD;

bool isControl(std::uint32_t code)
{
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

bool isBlank(wchar_t c)
{
    return c == L' ';
}

std::wstring trimmed(std::wstring text)
{
    while (!text.empty() && isBlank(text.back()))
        text.pop_back();
    std::size_t lead = 0;
    while (lead < text.size() && isBlank(text[lead]))
        ++lead;
    return text.substr(lead);
}

// The name the player typed as a city may bear it: control characters dropped, characters beyond the basic
// plane (which a saved game keeps in one unit each) replaced, blanks at either end removed, cut to the
// longest name. Empty when nothing is left.
std::wstring cleanCityName(const std::wstring& typed)
{
    std::wstring name;
    for (const wchar_t c : typed) {
        const auto code = static_cast<std::uint32_t>(c);
        if (isControl(code))
            continue;
        const bool outside = code > 0xFFFD || (code >= 0xD800 && code <= 0xDFFF);
        name.push_back(outside ? replacementCharacter : c);
    }
    name = trimmed(std::move(name));
    if (name.size() > static_cast<std::size_t>(maxCityNameLength))
        name = trimmed(name.substr(0, static_cast<std::size_t>(maxCityNameLength)));
    return name;
}

bool describeCityFounded(GkDLLInterfaceIFaceBase& iface, GkPopup* popup, const Player& who,
                         const GkPopupInfo& info)
{
    const City& city = *who.city(info.getData1());
    FoundingChoices& choices = foundingChoices();
    choices = FoundingChoices{&info, city.id, {}, {}};
    for (int u = 0; u < infos().units.size(); ++u)
        if (canTrain(who, u))
            choices.first.push_back(OrderData{orderTrain, u, 0, false});
    for (int b = 0; b < infos().buildings.size(); ++b)
        if (canConstruct(city, b)) {
            choices.first.push_back(OrderData{orderConstruct, b, 0, false});
            if (choices.then.size() < maxCheckBoxes)
                choices.then.push_back(b);
        }
    iface.setPopupText(popup,
                       L"You have founded " + city.name + L". Name the city and choose its first work.");
    iface.addPopupKind0Item(popup, L"Its name:", 0, 0, L"");
    iface.addPopupEditBox(popup, city.name, 0, L"", 0);
    if (!choices.first.empty()) {
        iface.addPopupKind0Item(popup, L"Build first:", 0, 0, L"");
        iface.addPopupRadioButtons(popup, static_cast<int>(choices.first.size()), 0);
        for (std::size_t i = 0; i < choices.first.size(); ++i) {
            const OrderData& order = choices.first[i];
            iface.setPopupRadioButtonText(popup, static_cast<int>(i),
                                          order.type == orderTrain
                                              ? infos().units.at(order.data1).getDescription(0)
                                              : infos().buildings.at(order.data1).getDescription(0),
                                          0, L"");
        }
    }
    if (!choices.then.empty()) {
        iface.addPopupKind0Item(popup, L"Then build:", 0, 0, L"");
        iface.addPopupCheckBoxes(popup, static_cast<int>(choices.then.size()), 0);
        for (std::size_t i = 0; i < choices.then.size(); ++i)
            iface.setPopupCheckBoxText(popup, static_cast<int>(i),
                                       infos().buildings.at(choices.then[i]).getDescription(0), 0, L"");
    }
    iface.setPopupOkButton(popup, true);
    return true;
}

std::vector<std::int32_t> nameMessage(int cityId, const std::wstring& name)
{
    std::vector<std::int32_t> values(1 + static_cast<std::size_t>(maxCityNameLength), 0);
    values[0] = cityId;
    for (std::size_t i = 0; i < name.size() && i < static_cast<std::size_t>(maxCityNameLength); ++i)
        values[1 + i] = static_cast<std::int32_t>(name[i]);
    return values;
}

// The new name goes out first, then the first build (which replaces whatever the city had), then the
// buildings ticked, each after the one before.
void answerCityFounded(const Player& who, const GkPopupInfo& info, const GkPopupReturn& answer)
{
    const City* city = who.city(info.getData1());
    if (city == nullptr)
        return;
    if (!answer.editTexts.empty()) {
        const std::wstring name = cleanCityName(answer.editTexts.front());
        if (!name.empty() && name != city->name) {
            if (cityNameTaken(name))
                showNotice(L"Another city is called " + name + L" already; " + city->name +
                           L" keeps its name.");
            else
                sendMessage(GAMEMESSAGE_NAME_CITY, who.id, nameMessage(city->id, name));
        }
    }
    const FoundingChoices& choices = foundingChoices();
    if (choices.info != &info || choices.city != city->id)
        return;
    const int radio = answer.radioButtons.empty() ? 0 : answer.radioButtons.front();
    int firstBuilding = -1;
    if (radio >= 0 && static_cast<std::size_t>(radio) < choices.first.size()) {
        const OrderData& first = choices.first[static_cast<std::size_t>(radio)];
        sendMessage(GAMEMESSAGE_PUSH_ORDER, who.id, {city->id, first.type, first.data1, 0});
        firstBuilding = first.type == orderConstruct ? first.data1 : -1;
    }
    const auto mask =
        static_cast<std::uint32_t>(answer.checkBoxMasks.empty() ? 0 : answer.checkBoxMasks.front());
    for (std::size_t i = 0; i < choices.then.size(); ++i)
        if ((mask >> i & 1u) != 0 && choices.then[i] != firstBuilding)
            sendMessage(GAMEMESSAGE_PUSH_ORDER, who.id, {city->id, orderConstruct, choices.then[i], 1});
}

// A script's popup hears which of its buttons was clicked (0 the first, -1 none).
void answerScript(const GkPopupInfo& info, int button)
{
    GkDLLPythonIFaceBase* python = pythonIFace();
    const std::string& module = info.getPythonModule();
    const std::string& function = info.getOnClickedPythonCallback();
    if (python == nullptr || !python->isInitialized() || module.empty() || function.empty() ||
        !python->moduleExists(module.c_str(), true))
        return;
    const int index =
        button >= 1 && button <= static_cast<int>(info.getPythonButtons().size()) ? button - 1 : -1;
    if (!python->callWithInt(module.c_str(), function.c_str(), index, nullptr))
        report("GkDLLButtonPopup", "the popup callback " + module + "." + function + " failed");
}

} // namespace

void askToConfirm(ConfirmKind kind)
{
    // A question of this machine's, ahead of everything else.
    if (GkDLLInterfaceIFaceBase* iface = interfaceIFace())
        iface->addPopup(new GkPopupInfo(popupConfirm, kind, -1, -1, 0, false, false),
                        static_cast<PlayerTypes>(game().activePlayer), true, false);
}

std::wstring cityNameOf(const std::vector<std::int32_t>& values, std::size_t first)
{
    std::wstring name;
    std::size_t i = first;
    for (; i < values.size() && values[i] != 0; ++i) {
        const auto code = static_cast<std::uint32_t>(values[i]);
        if (isControl(code) || code > 0xFFFD || (code >= 0xD800 && code <= 0xDFFF))
            return {};
        name.push_back(static_cast<wchar_t>(code));
    }
    for (; i < values.size(); ++i)
        if (values[i] != 0)
            return {};
    if (name.size() > static_cast<std::size_t>(maxCityNameLength) || trimmed(name).empty())
        return {};
    return name;
}

bool cityNameTaken(const std::wstring& name)
{
    for (int p = 0; p < maxPlayers; ++p)
        for (const auto& [id, city] : player(p).cities)
            if (city->name == name)
                return true;
    return false;
}

bool warnBeforeEntering(int x, int y)
{
    Player* who = playerOrNull(game().activePlayer);
    GkDLLInterfaceIFaceBase* iface = interfaceIFace();
    if (who == nullptr || iface == nullptr || iface->getHeadSelectedUnit() == nullptr)
        return false;
    const int owner = closedTo(*who, x, y);
    if (owner < 0)
        return false;
    iface->addPopup(new GkPopupInfo(popupWarWarning, owner, x, y, 0, false, false),
                    static_cast<PlayerTypes>(who->id), true, false);
    return true;
}

} // namespace gk

using gk::game;

void GkPlayer::chooseTech(int, const std::wstring& text, bool)
{
    gk::Player& who = *static_cast<gk::Player*>(this);
    if (!who.alive || gk::playedByAI(who))
        return;
    auto* info = new GkPopupInfo(gk::popupChooseResearch, -1, -1, -1, 0, false, false);
    if (!text.empty())
        info->setText(text);
    gk::queuePopup(who, info);
}

bool GkDLLButtonPopup::launchButtonPopup(GkPopup* popup, GkPopupInfo& info)
{
    GkDLLInterfaceIFaceBase* iface = gk::interfaceIFace();
    gk::Player* who = gk::playerOrNull(game().activePlayer);
    if (iface == nullptr || who == nullptr)
        return false;
    if (!gk::stillOpen(*who, info))
        return true; // answered or overtaken meanwhile: closes unseen
    switch (info.getButtonPopupType()) {
    case gk::popupChooseProduction:
        return gk::describeProduction(*iface, popup, *who, info);
    case gk::popupChooseResearch:
        return gk::describeResearch(*iface, popup, *who);
    case gk::popupMainMenu:
        iface->setPopupText(popup, L"Main menu");
        gk::addButton(*iface, popup, L"Save the game", gk::menuSave);
        gk::addButton(*iface, popup, L"Load a game", gk::menuLoad);
        gk::addButton(*iface, popup, L"Quick save", gk::menuQuickSave);
        gk::addButton(*iface, popup, L"Quick load", gk::menuQuickLoad);
        gk::addButton(*iface, popup, L"Leave the game", gk::menuLeave);
        gk::addButton(*iface, popup, L"Options", gk::menuOptions);
        gk::addButton(*iface, popup, L"Return to the game", gk::menuResume);
        iface->setPopupOkButton(popup, false);
        return true;
    case gk::popupConfirm:
        iface->setPopupText(popup, !info.getText().empty() ? info.getText()
                                   : info.getData1() == gk::confirmLoad
                                       ? L"Load another game? The game in play is lost unless it was saved."
                                   : info.getData1() == gk::confirmQuickLoad
                                       ? L"Load the quick save? The game in play is lost unless it was saved."
                                       : L"Leave the game for the main menu?");
        gk::addButton(*iface, popup, L"Yes", gk::buttonYes);
        gk::addButton(*iface, popup, L"No", gk::buttonNo);
        iface->setPopupOkButton(popup, false);
        return true;
    case gk::popupWarWarning:
        iface->setPopupText(popup, L"Entering the land of " + gk::civName(info.getData1()) +
                                       L" means war. Declare war?");
        gk::addButton(*iface, popup, L"Declare war", gk::buttonYes);
        gk::addButton(*iface, popup, L"Stay out", gk::buttonNo);
        iface->setPopupOkButton(popup, false);
        return true;
    case gk::popupCityCaptured: {
        const gk::City& city = *who->city(info.getData1());
        iface->setPopupText(popup, L"You have captured " + city.name + L". Keep it or raze it?");
        gk::addButton(*iface, popup, L"Keep the city", gk::buttonYes);
        gk::addButton(*iface, popup, L"Raze it", gk::buttonNo);
        iface->setPopupOkButton(popup, false);
        return true;
    }
    case gk::popupCityFounded:
        return gk::describeCityFounded(*iface, popup, *who, info);
    case gk::popupDealCanceled:
        iface->setPopupText(popup, L"The deal with " +
                                       gk::player(std::clamp(info.getData1(), 0, 18)).getName(0) +
                                       L" has ended.");
        iface->setPopupOkButton(popup, true);
        return true;
    case gk::popupDiplomacy: {
        int ai = -1;
        TradeData gives{}, asks{};
        gk::readProposal(info, who->id, ai, gives, asks);
        iface->setPopupText(popup, gk::player(ai).getName(0) + L" proposes a trade: " +
                                       gk::tradeItemText(gives) + L" for your " + gk::tradeItemText(asks) +
                                       L".");
        gk::addButton(*iface, popup, L"Accept", gk::buttonYes);
        gk::addButton(*iface, popup, L"Refuse", gk::buttonNo);
        iface->setPopupOkButton(popup, false);
        return true;
    }
    default:
        return gk::describeGeneric(*iface, popup, info);
    }
}

void GkDLLButtonPopup::tableEntry0()
{}

void GkDLLButtonPopup::OnOkClicked(GkPopup*, GkPopupReturn* answer, GkPopupInfo& info)
{
    gk::Player* who = gk::playerOrNull(game().activePlayer);
    if (answer == nullptr || who == nullptr)
        return;
    const int clicked = answer->buttonClicked.empty() ? 0 : answer->buttonClicked.front();
    switch (info.getButtonPopupType()) {
    case gk::popupChooseResearch:
        if (!answer->buttonClicked.empty())
            gk::sendMessage(GAMEMESSAGE_RESEARCH, who->id, {clicked});
        break;
    case gk::popupChooseProduction:
        if (!answer->buttonClicked.empty())
            gk::sendMessage(GAMEMESSAGE_PUSH_ORDER, who->id,
                            {info.getData1(),
                             clicked >= gk::projectButtons    ? gk::orderCreate
                             : clicked >= gk::buildingButtons ? gk::orderConstruct
                                                              : gk::orderTrain,
                             clicked % gk::buildingButtons, 0});
        break;
    case gk::popupMainMenu:
        gk::answerMenu(clicked);
        break;
    case gk::popupConfirm:
        if (clicked == gk::buttonYes)
            gk::confirmed(info.getData1());
        break;
    case gk::popupWarWarning:
        if (clicked == gk::buttonYes && gk::stillOpen(*who, info)) {
            // The war first, then the move: the peers run them in that order.
            GkMessageControl::getInstance().sendChangeWar(info.getData1(), true);
            gk::orderSelection(gk::infos().typeIndex(gameMessageMoveMission), info.getData2(),
                               info.getData3());
        }
        break;
    case gk::popupCityCaptured:
        if (clicked == gk::buttonNo && gk::stillOpen(*who, info))
            gk::sendMessage(GAMEMESSAGE_PUSH_ORDER, who->id, {info.getData1(), gk::orderRaze, 0, 1});
        break;
    case gk::popupDiplomacy:
        if (clicked == gk::buttonYes)
            gk::answerProposal(*who, info);
        break;
    case gk::popupCityFounded:
        gk::answerCityFounded(*who, info, *answer);
        break;
    default:
        gk::answerScript(info, clicked);
        break;
    }
}

void GkDLLButtonPopup::tableEntry2()
{}

void GkDLLButtonPopup::OnFocus(GkPopup* popup, GkPopupInfo& info)
{
    // A question answered or overtaken while it was up closes.
    gk::Player* who = gk::playerOrNull(game().activePlayer);
    GkDLLInterfaceIFaceBase* iface = gk::interfaceIFace();
    if (iface != nullptr && who != nullptr && !gk::stillOpen(*who, info))
        iface->markPopupDone(popup);
}
