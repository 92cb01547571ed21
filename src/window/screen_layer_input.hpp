#pragma once
// The screens' display list as the window's mouse sees it: the interface's screen layer answers what lies
// under the mouse, which item is hovered and which was pressed, so that a press and its release on one
// item become a click for the screens.
#include "ui/screen_layer.hpp"
#include "window/overlay_input.hpp"

namespace vrn::render {

class ScreenLayerInput final : public ScreenInput
{
public:
    explicit ScreenLayerInput(ScreenLayer& layer) : layer_(layer) {}

    bool empty() const override { return layer_.items().empty(); }
    bool covers(int x, int y) const override { return layer_.covers(x, y); }
    int itemAt(int x, int y) const override { return layer_.itemAt(x, y); }
    bool enabled(int index) const override;
    void mouseAt(int x, int y) override;
    void press(int index, bool right) override;
    int takePressed() override;
    bool pressedRight() const override { return !layer_.pressedLeft; }

private:
    ScreenLayer& layer_;
};

} // namespace vrn::render
