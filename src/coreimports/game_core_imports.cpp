#include "coreimports/game_core_imports.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" [[noreturn]] __attribute__((visibility("hidden"))) void vrn_gamecore_unbound()
{
    // Not a survivable problem but the last words before the stop: written directly, in the place of a
    // game-core function, with as little as possible between the caller and the abort.
    std::fprintf(stderr, "[vrncore] a game-core function was called before the game core was loaded\n");
    std::abort();
}

// One slot per import, pointing at the stop above until the core is bound. Hidden, like the stubs: the
// game core must never see the engine's stand-ins for its own functions.
extern "C" {
#define VRN_GAMECORE_IMPORT(symbol)                                                                          \
    __attribute__((visibility("hidden"))) void* vrn_gamecore_slot##symbol =                                  \
        reinterpret_cast<void*>(&vrn_gamecore_unbound);
#include "gamecore/sdk/gamecore_imports.inc"
#undef VRN_GAMECORE_IMPORT
}

// The stubs: each takes the symbol's name and jumps through its slot with the caller's arguments intact.
#define VRN_GAMECORE_IMPORT(symbol)                                                                          \
    ".globl " #symbol "\n.hidden " #symbol "\n.type " #symbol ", @function\n" #symbol                        \
    ":\n    jmp *vrn_gamecore_slot" #symbol "(%rip)\n.size " #symbol ", . - " #symbol "\n"
asm(".text\n"
#include "gamecore/sdk/gamecore_imports.inc"
);
#undef VRN_GAMECORE_IMPORT

namespace vrn::coreimports {

namespace {

#define VRN_GAMECORE_IMPORT(symbol) {#symbol, &vrn_gamecore_slot##symbol},
const GameCoreImport imports[] = {
#include "gamecore/sdk/gamecore_imports.inc"
};
#undef VRN_GAMECORE_IMPORT

} // namespace

std::span<const GameCoreImport> gameCoreImports()
{
    return imports;
}

std::string missingGameCoreImports(const GameCoreSymbolLookup& lookup)
{
    std::string missing;
    for (const GameCoreImport& import : imports) {
        if (lookup(import.name) == nullptr) {
            missing += "\n  ";
            missing += import.name;
        }
    }
    return missing;
}

void bindGameCoreImports(const GameCoreSymbolLookup& lookup)
{
    for (const GameCoreImport& import : imports)
        *import.slot = lookup(import.name);
}

} // namespace vrn::coreimports
