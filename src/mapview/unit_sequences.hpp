#pragma once
// The KFM sequence ids a unit's model is animated by, named by what the unit does. A battle's sequences
// come in three variants: variant v of a sequence has the id of variant 0 plus v * variantStep.
#include <cstdint>

namespace vrn::mapview::sequence {

constexpr int32_t idle = 1000;
constexpr int32_t effectKind3 = 1004; // the effect of kind 3 (the other kinds strike)
constexpr int32_t move = 1010;
constexpr int32_t meleeReady = 1020;
constexpr int32_t meleeWait = 1021;
constexpr int32_t meleeAttack = 1022;
constexpr int32_t meleeAlternative = 1023;
constexpr int32_t meleeFirstDeath = 1024;
constexpr int32_t meleeSecondDeath = 1025;
constexpr int32_t rangedReady = 1030;
constexpr int32_t rangedWait = 1031;
constexpr int32_t rangedAttack = 1032;
constexpr int32_t rangedFirstDeath = 1033;
constexpr int32_t rangedSecondDeath = 1034;
constexpr int32_t trace = 1040; // the unit that just left or died
// Work w (0 to 5) has an intro, a loop and an alternative loop, in that order from workFirst + 3 * w.
constexpr int32_t workFirst = 1050;
constexpr int32_t workLast = 1067;
constexpr int32_t variantStep = 1000;
constexpr int32_t battleVariants = 3;
// Damage list u (0 to 3) holds the sequences damageListFirst + variantStep * u + 10 * w, w from 0 to 3.
constexpr int32_t damageListFirst = 1500;

} // namespace vrn::mapview::sequence
