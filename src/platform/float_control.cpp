#include "platform/float_control.hpp"

#include <cfenv>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace vrn::platform {

#if defined(__x86_64__) || defined(__i386__)

namespace {

// MXCSR's control bits: denormals-are-zero (6), the six exception masks (7-12), rounding (13-14) and
// flush-to-zero (15). Bits 0-5 are the raised-exception flags.
constexpr unsigned controlBits = 0xFFC0u;
constexpr unsigned maskShift = 7;
constexpr unsigned roundingShift = 3; // MXCSR's rounding field (13-14) to <cfenv>'s (10-11)

} // namespace

unsigned floatControlWord()
{
    return _mm_getcsr() & controlBits;
}

void setFloatControlWord(unsigned word)
{
    _mm_setcsr((_mm_getcsr() & ~controlBits) | (word & controlBits));
    // The x87 unit keeps its own rounding and masks (long double); it follows the SSE state.
    std::fesetround(static_cast<int>((word >> roundingShift) & 0xC00u));
    const int trapping = static_cast<int>(~(word >> maskShift)) & FE_ALL_EXCEPT;
    fedisableexcept(FE_ALL_EXCEPT & ~trapping);
    if (trapping != 0)
        feenableexcept(trapping);
}

#else

unsigned floatControlWord()
{
    return static_cast<unsigned>(std::fegetround());
}

void setFloatControlWord(unsigned word)
{
    std::fesetround(static_cast<int>(word));
}

#endif

} // namespace vrn::platform
