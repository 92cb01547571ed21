/*
 * Turns type names into data-table indices and tests them against the setup flags held in
 * initCore(); an index outside the flag list counts as not chosen, so a short list does no harm.
 */
#include "gamecore/core/game/options.hpp"

#include "gamecore/core/data/info_tables.hpp"

namespace gk {

namespace {

bool chosen(const std::vector<bool>& flags, int index)
{
    return index >= 0 && index < static_cast<int>(flags.size()) && flags[static_cast<std::size_t>(index)];
}

} // namespace

bool gameOption(const char* type)
{
    return chosen(initCore().options, infos().typeIndex(type));
}

bool victoryInPlay(int victory)
{
    return infos().victories.has(victory) && chosen(initCore().victories, victory);
}

bool victoryInPlay(const char* type)
{
    return victoryInPlay(infos().typeIndex(type));
}

} // namespace gk
