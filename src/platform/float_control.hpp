#pragma once
// The floating-point control state of the calling thread (rounding, which exceptions trap, and whether
// denormals are flushed), packed into one word so that work moved to another thread can run under the
// same rules as the thread that handed it over.

namespace vrn::platform {

// The calling thread's control state; status flags (exceptions already raised) are not part of it.
unsigned floatControlWord();

// Makes a word from floatControlWord the calling thread's control state; raised-exception flags stay.
void setFloatControlWord(unsigned word);

} // namespace vrn::platform
