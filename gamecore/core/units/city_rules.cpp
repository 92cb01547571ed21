/*
 * Holds the single shared table of city rules, created on first use.
 */
#include "gamecore/core/units/city_rules.hpp"

namespace gk {

CityRules& cityRules()
{
    static CityRules rules;
    return rules;
}

} // namespace gk
