#pragma once
// The edge of every engine slot that the game core calls. An exception must never cross it: the game
// core's frames have no handlers for the engine's exceptions, and one that unwinds through them ends the
// program or leaves the core's state half changed. A slot whose body can throw (it allocates, converts
// text, runs Python or a handler) runs the body through guardSlot, which prints one "[vrncore] " line
// naming the slot and the reason and answers the slot's neutral value instead.
#include <cxxabi.h>
#include <exception>
#include <type_traits>

namespace vrn::platform {

// Prints "[vrncore] <slot> failed: <reason>" to the error stream; allocates nothing.
void reportSlotFailure(const char* slot, const char* reason) noexcept;

// Runs `body`; when it throws, reports the failure and answers `failed()` instead.
template <typename Body, typename Failed>
auto guardSlot(const char* slot, Body&& body, Failed&& failed) -> decltype(body())
{
    try {
        return body();
    } catch (abi::__forced_unwind&) {
        // A cancelled thread unwinds through here; stopping that would end the process.
        throw;
    } catch (const std::exception& error) {
        reportSlotFailure(slot, error.what());
    } catch (...) {
        reportSlotFailure(slot, "an unknown exception");
    }
    return failed();
}

// The same with the neutral value of the slot's type: nothing, zero, false or null, an empty text.
template <typename Body> auto guardSlot(const char* slot, Body&& body) -> decltype(body())
{
    using Result = decltype(body());
    return guardSlot(slot, static_cast<Body&&>(body), [] {
        if constexpr (!std::is_void_v<Result>)
            return Result{};
    });
}

} // namespace vrn::platform
