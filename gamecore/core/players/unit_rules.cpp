/*
 * Holds the one UnitRules table that all callers share.
 */
#include "gamecore/core/players/unit_rules.hpp"

namespace gk {

UnitRules& unitRules()
{
    static UnitRules rules;
    return rules;
}

} // namespace gk
