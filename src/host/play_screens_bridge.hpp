#pragma once
// The game's Python screens behind the play loop's seam: each question goes to the screens bridge, which
// reports its own Python errors and answers "not taken" after them.
#include "host/play_screens.hpp"

namespace vrn::ui {
class PythonScreens;
} // namespace vrn::ui

namespace vrn::host {

class PythonPlayScreens final : public PlayScreens
{
public:
    explicit PythonPlayScreens(ui::PythonScreens& bridge) : bridge_(bridge) {}

    bool startMainInterface(int width, int height) override;
    bool active() const override;
    bool diploKey(uint32_t virtualKey) override;
    bool escape() override;
    bool sendKeyboardEvent(int32_t gameKey, bool shift, bool ctrl, bool alt, int x, int y, int plotX,
                           int plotY) override;
    void pumpInput(window::MapWindow& window) override;
    void update(window::MapWindow& window, int width, int height) override;
    bool wheel(int x, int y, int delta) override;
    bool clickWidget(const std::string& name, int part, bool shift, bool ctrl, bool alt) override;
    bool hoverWidget(window::MapWindow& window, const std::string& name, int part) override;

private:
    ui::PythonScreens& bridge_;
};

} // namespace vrn::host
