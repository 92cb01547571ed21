#pragma once
// A window needs a display to open on. Without one the run ends at once with one line that says what to
// do, instead of after the loading with the video system's own complaints.
#include <functional>
#include <optional>
#include <string>

struct Options;

namespace vrn::host {

// The menu, the view and play show a window, unless a screenshot asks for a headless picture.
bool opensWindow(const Options& options);

// The line to end with when the run opens a window and the environment (read through `variable`, which
// answers null for an unset name) names no display; nothing when it may go on.
std::optional<std::string> missingDisplay(const Options& options,
                                          const std::function<const char*(const char*)>& variable);

} // namespace vrn::host
