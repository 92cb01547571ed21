#pragma once
// The engine's calls into the game core. Every game-core function the engine calls is listed once
// (gamecore/sdk/gamecore_imports.inc) and has a small stub here, under the function's own symbol, that
// jumps through a slot; the slots are bound by name once the core is loaded, so the engine calls the
// core's functions as if they were linked in. Before binding, a call stops the program with a message.
#include <functional>
#include <span>
#include <string>

namespace vrn::coreimports {

struct GameCoreImport
{
    const char* name;
    void** slot;
};

// Every import, in import order.
std::span<const GameCoreImport> gameCoreImports();

// Looks a symbol up in the loaded game core; null when it is missing.
using GameCoreSymbolLookup = std::function<void*(const char* name)>;

// The names the lookup cannot find, in import order, each preceded by a line feed and two blanks.
std::string missingGameCoreImports(const GameCoreSymbolLookup& lookup);

// Points every slot at the symbol the lookup finds (call only after missingGameCoreImports came back
// empty).
void bindGameCoreImports(const GameCoreSymbolLookup& lookup);

} // namespace vrn::coreimports
