#pragma once
// Diplomacy: the deals that run over turns, treaties and open borders, the AI's trades and proposals, and
// the talks between leaders.
#include "gamecore/core/game/state.hpp"

#include <string>

namespace gk {

class Reader;
class Writer;

// The deals that run over turns: kept in the game's part of a save, paid out each turn.
void resetDeals();
void writeDeals(Writer& out);
void readDeals(Reader& in);
void commitDeals();
void doDeals();
bool atPeaceByTreaty(int team, int otherTeam);
// Whether units of the team may enter land the other team owns: their own, at war, with open borders;
// barbarians go anywhere and own nothing that closes.
bool mayEnterLand(int team, int ownerTeam);
// Teams met for the first time: the computer's leaders greet the people they met.
void greetOnContact(int team, int otherTeam);
// The AI's trades of a turn with those it knows: with other AIs at once, to people as a proposal.
void proposeTrades(Player& player);
// Keeps the AI's proposal to a person (a trade, or peace for peace) open in the game, so that the person's
// acceptance is known for the AI's own on every peer until the proposal can no longer be kept.
void openProposal(const Player& ai, const Player& person, const TradeData& gives, const TradeData& asks);
// Reads an AI's proposal popup for the person: false when the trade can no longer be made.
bool readProposal(const GkPopupInfo& info, int person, int& ai, TradeData& gives, TradeData& asks);
std::wstring tradeItemText(const TradeData& item);
// Hands a talk to a person: the engine's screens for the local player, the player's list otherwise.
void talkTo(Player& person, GkDiploParameters* talk);
// Whether the AI refused the person in their talk this turn (the local screens' state only).
bool refusedInTalk(int ai, int person);
// Forgets the talk: a new or loaded game starts with no refusal held from another.
void forgetTalk();
// How the player's leader feels toward the other, 0 (furious) to 4 (friendly): furious at war, annoyed
// while a peace treaty is young, pleased with open borders, friendly toward its own team, otherwise (or
// with someone never met) cautious.
int attitude(const Player& player, const Player& other);
// Peace between an AI and another AI's team, as a treaty that holds for a while.
void makePeaceTreaty(Player& player, int otherTeam);

} // namespace gk
