#pragma once
// The game's statistics: what each player has built, lost, won and learned, the random events that befell
// them and their score turn by turn. Noted by the rules as things happen, saved after the players.
#include "gamecore/core/game/state.hpp"

namespace gk {

class Reader;
class Writer;

// The player's statistics; a stray index answers an empty record that is never kept.
PlayerStatistics& statisticsOf(int player);
void resetStatistics();

void noteUnitBuilt(int player);
// A battle or a taking of defenceless units that one side lost a unit in.
void noteUnitKilled(int winner, int loser);
void noteCityFounded(int player);
void noteCityCaptured(int conqueror, int loser);
void noteTechLearned(int player);
void noteResearch(int player, int amount);
void noteEvent(int player, int event);
// Every player alive at the end of a turn has its score kept.
void recordScores();

void writeStatistics(Writer& out);
// Reads what writeStatistics wrote, or the empty block of saves made before statistics were kept. The
// statistics change only once the whole block has read cleanly.
void readStatistics(Reader& in);

} // namespace gk
