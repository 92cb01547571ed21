// The cities' rules a unit's move sets off, installed when the library loads.
#include "gamecore/core/cities/conquest.hpp"
#include "gamecore/core/units/city_rules.hpp"

namespace gk {

namespace {

[[maybe_unused]] const bool installed = [] {
    cityRules().capture = &captureCity;
    return true;
}();

} // namespace

} // namespace gk
