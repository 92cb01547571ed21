#pragma once
// The mouse cursor the game asks for: a cursor file's images made into system cursors, an animated one
// stepped on by the window's clock. Without a system window (headless) the images are kept and nothing is
// shown. Main thread only.
#include "assets/cursor_file.hpp"

#include <optional>
#include <vector>

struct SDL_Cursor;

namespace vrn::window {

class WindowCursor
{
public:
    WindowCursor() = default;
    ~WindowCursor();
    WindowCursor(const WindowCursor&) = delete;
    WindowCursor& operator=(const WindowCursor&) = delete;

    // Shows the images (as system cursors when `system`); none, or images the system refuses, show the
    // system's default cursor.
    void show(std::optional<assets::CursorImages> images, bool system);
    // Moves an animated cursor on by the frame's seconds.
    void advance(double seconds);

    // The images shown, none for the default cursor.
    const std::optional<assets::CursorImages>& images() const { return images_; }
    // The animation step shown now.
    size_t step() const { return step_; }

private:
    void release();
    void showStep();

    std::optional<assets::CursorImages> images_;
    std::vector<SDL_Cursor*> cursors_; // by frame, when shown on the system
    size_t step_ = 0;
    double inStep_ = 0; // seconds the step has shown
};

} // namespace vrn::window
