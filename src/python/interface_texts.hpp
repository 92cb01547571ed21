#pragma once
// Process-wide texts of the interface that the screens' native functions read: the measurers that size a
// text in the map window's fonts, and the help text the screens bridge produced last. Both are read by
// whichever thread runs the scripts (the game-core worker during a job, the main thread between jobs)
// while the main thread may be drawing or installing, so every access goes through a lock.
#include <functional>
#include <string>
#include <utility>

namespace vrn::python {

// Width in pixels of one line of engine markup (UTF-8) in a font type.
using TextWidthMeasurer = std::function<int(const std::string& markup, int font)>;
// Height in pixels of engine markup wrapped at a width, in a font type.
using TextHeightMeasurer = std::function<int(const std::string& markup, int width, int font)>;

// Installs (an empty function removes) the measurer that vrnhost.ui_text_width calls.
void setTextWidthMeasurer(TextWidthMeasurer measurer);
// Installs (an empty function removes) the measurer that vrnhost.ui_text_height calls.
void setTextHeightMeasurer(TextHeightMeasurer measurer);
// The installed measurers, as copies: a caller measures without holding the lock, so a measurer may be
// replaced while another thread is inside it. Empty when none is installed.
TextWidthMeasurer textWidthMeasurer();
TextHeightMeasurer textHeightMeasurer();

// Installs a window's two measurers for as long as it lives and removes them when it goes, so that no
// script measures through a window that is gone (the slots then estimate). One per window, made after the
// window and destroyed before it.
class WindowTextMeasurers
{
public:
    WindowTextMeasurers(TextWidthMeasurer width, TextHeightMeasurer height)
    {
        setTextWidthMeasurer(std::move(width));
        setTextHeightMeasurer(std::move(height));
    }
    ~WindowTextMeasurers()
    {
        setTextWidthMeasurer({});
        setTextHeightMeasurer({});
    }
    WindowTextMeasurers(const WindowTextMeasurers&) = delete;
    WindowTextMeasurers& operator=(const WindowTextMeasurers&) = delete;
};

// The help text of an item that the screens bridge produced last; empty before the first.
std::wstring lastWidgetHelp();
void setLastWidgetHelp(std::wstring help);

} // namespace vrn::python
