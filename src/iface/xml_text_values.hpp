#pragma once
// The game core reads numbers and flags out of element text. These conversions behave as the C runtime's
// wide conversions did for the core on its original platform (32-bit long, leading white space, longest
// valid prefix, saturation on overflow), but never consult the C locale.
#include <cstdint>
#include <string_view>

namespace vrn::iface {

// As a 32-bit wcstol in base 10: out-of-range values clamp to the int32 limits; no digits give 0.
int32_t textToInt32(std::u16string_view text);

// As a 32-bit wcstoul in base 10: a minus sign negates modulo 2^32 ("-1" gives 0xFFFFFFFF); a magnitude
// beyond 32 bits gives 0xFFFFFFFF whatever the sign.
uint32_t textToUnsigned32(std::u16string_view text);

// As wcstof: decimal or "0x" hexadecimal, "inf" and "nan"; overflow gives +-HUGE_VALF, underflow 0.
float textToFloat(std::u16string_view text);

// True for exactly "1" or for "true" in any case.
bool textToBool(std::u16string_view text);

} // namespace vrn::iface
