#pragma once
// The map view on its own device over the sample game's art: the pictures tests draw a snapshot, read the
// frame back (written as a PNG in the build folder when named) and probe it where the camera puts a point.
#include "gpu_test.hpp"
#include "mapview/map_view.hpp"
#include "mapview/map_view_impl.hpp"
#include "render/png_writer.hpp"

#include <filesystem>
#include <string>

namespace vrn::render::test {

class MapPictureTest : public GpuTest
{
protected:
    static constexpr uint32_t width = 480, height = 320;

    void SetUp() override
    {
        start(width, height);
        view.impl = std::make_unique<mapview::MapView::Impl>(*device, resolver);
        view.labels = 0;
    }
    void TearDown() override
    {
        device->submit();
        view.impl.reset();
        GpuTest::TearDown();
    }

    // A frame looking at `target` from `distance` units (north by default, from fairly high up), read back
    // and written to `name`.png.
    std::vector<uint8_t> picture(const Vec3& target, float distance, const std::string& name = "",
                                 float yaw = -1.5707964f, float pitch = 0.95f)
    {
        device->camera.target = target;
        device->camera.yaw = yaw;
        device->camera.pitch = pitch;
        device->camera.distance = distance;
        device->startFrame();
        view.draw();
        device->flush();
        device->submit();
        int32_t w = 0, h = 0;
        std::vector<uint8_t> pixels = device->readPixels(w, h);
        EXPECT_EQ(w, int32_t(width));
        if (!name.empty())
            writePng(std::filesystem::path(VRN_BUILD_DIR) / (name + ".png"), pixels, width, height);
        return pixels;
    }

    // Where a world point lands on the picture, or nothing when it lies off it.
    std::optional<std::array<int, 2>> project(const Vec3& p) const
    {
        return pictureSpot(device->mainViewProj, p, int(width), int(height));
    }

    assets::AssetResolver resolver{VRN_SAMPLE_GAME};
    mapview::MapView view;
};

} // namespace vrn::render::test
