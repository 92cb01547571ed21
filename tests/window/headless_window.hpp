#pragma once
// The window tests' fixture: a map window drawn headless on the CPU driver over the sample game's art,
// opened by each test's SetUp and gone before the driver's checks at its end.
#include "assets/asset_resolver.hpp"
#include "gpu_test.hpp"
#include "mapview/map_view.hpp"
#include "window/map_window.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace vrn::render::test {

// A fixed view of the map for picture tests: where the camera looks and from how far, how much it is
// turned from the default, and the map's switches.
struct FixedView
{
    const char* name;
    int32_t x, y;
    float distance; // in plots
    float yaw;
    uint8_t grid, borders, fog;
};

class HeadlessWindowTest : public GpuTest
{
protected:
    void openWindow(int width, int height)
    {
        useCpuDriver();
        window = std::make_unique<window::MapWindow>(resolver, width, height, true);
    }
    void TearDown() override
    {
        window.reset();
        GpuTest::TearDown();
    }

    window::MapWindow::Impl& state() { return window->state(); }

    // Points the camera and sets the map's switches as the view says.
    void showView(const FixedView& view)
    {
        window->lookAt(view.x, view.y, view.distance);
        state().camera.yaw += view.yaw;
        mapview::MapView& switches = *state().mapView;
        switches.grid = view.grid;
        switches.borders = view.borders;
        switches.fogOfWar = view.fog;
    }

    // The picture as a screenshot would save it.
    std::vector<uint8_t> picture()
    {
        state().render();
        int32_t w = 0, h = 0;
        return state().device->readPixels(w, h);
    }

    // The map alone, as the map view draws it without the interface over it.
    std::vector<uint8_t> mapAlone()
    {
        GpuDevice& device = *state().device;
        device.endPass();
        device.camera = state().camera;
        device.startFrame();
        state().mapView->draw();
        device.flush();
        int32_t w = 0, h = 0;
        return device.readPixels(w, h);
    }

    assets::AssetResolver resolver{VRN_SAMPLE_GAME};
    std::unique_ptr<window::MapWindow> window;
};

} // namespace vrn::render::test
