/*
 * Makes one SDL cursor per frame of a cursor's images and steps through the animation by elapsed
 * time. show drops what was held before and starts at step 0; advance moves the step and sets the
 * matching cursor. Without system cursors the steps are still counted, but nothing is set.
 */
#include "window/window_cursor.hpp"

#include <SDL2/SDL.h>
#include <algorithm>

namespace vrn::window {

namespace {

// An animation step of no length would never move on.
constexpr double shortestStep = 0.01;

SDL_Cursor* systemCursor(const assets::CursorFrame& frame)
{
    // The surface borrows the frame's pixels, so they must live until the cursor is made; the
    // cursor keeps its own copy and the surface can go.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(frame.pixels.data()), frame.width,
                                           frame.height, 32, frame.width * 4, SDL_PIXELFORMAT_BGRA32);
    if (!surface)
        return nullptr;
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, frame.hotspotX, frame.hotspotY);
    SDL_FreeSurface(surface);
    return cursor;
}

} // namespace

WindowCursor::~WindowCursor()
{
    release();
}

void WindowCursor::release()
{
    // The default cursor is set first so that the one on show is not freed while in use.
    if (!cursors_.empty())
        SDL_SetCursor(SDL_GetDefaultCursor());
    for (SDL_Cursor* cursor : cursors_)
        if (cursor)
            SDL_FreeCursor(cursor);
    cursors_.clear();
}

void WindowCursor::show(std::optional<assets::CursorImages> images, bool system)
{
    release();
    images_ = std::move(images);
    step_ = 0;
    inStep_ = 0;
    // Images without frames or steps count as none, so steps[step_] exists wherever images_ is
    // set.
    if (images_ && (images_->frames.empty() || images_->steps.empty()))
        images_.reset();
    if (!system)
        return;
    if (images_)
        for (const assets::CursorFrame& frame : images_->frames) {
            cursors_.push_back(systemCursor(frame));
            // One refused frame drops the whole set, as a cursor with gaps would stop changing at
            // some steps.
            if (!cursors_.back()) {
                release();
                break;
            }
        }
    if (cursors_.empty())
        SDL_SetCursor(SDL_GetDefaultCursor());
    else
        showStep();
}

void WindowCursor::showStep()
{
    const uint32_t frame = images_->steps[step_].frame;
    if (frame < cursors_.size())
        SDL_SetCursor(cursors_[frame]);
}

void WindowCursor::advance(double seconds)
{
    if (!images_ || images_->steps.size() < 2)
        return;
    inStep_ += seconds;
    bool moved = false;
    // At most one round of the steps per call. With steps of 100 ms, 250 ms moves two steps and
    // leaves 50 ms in inStep_.
    for (size_t guard = 0; guard < images_->steps.size(); ++guard) {
        const double length = std::max(shortestStep, images_->steps[step_].durationMs / 1000.0);
        if (inStep_ < length)
            break;
        inStep_ -= length;
        step_ = (step_ + 1) % images_->steps.size();
        moved = true;
    }
    if (moved && !cursors_.empty())
        showStep();
}

} // namespace vrn::window
