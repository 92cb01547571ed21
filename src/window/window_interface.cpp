/*
 * Draws the window's 2D layer once a frame and keeps the rectangles that the panels and minimap
 * were drawn in. paint first brings the live items up to date, then draws the map's labels, marks
 * and path, then either the host's panels or the screens, then the event lines and the caller's
 * own drawing. Whether the screen layer has items decides between panels and screens. loadTheme
 * may come later than construction, since the layer is given the address of the theme pointer and
 * not a theme.
 */
#include "window/window_interface.hpp"

#include "mapview/map_view_impl.hpp"
#include "window/map_labels.hpp"

#include <algorithm>
#include <cmath>

namespace vrn::window {

namespace {

constexpr float minimapInset = 12;
constexpr float minimapSide = 240;

// Used both for the marks over the map and, inverted, for the view's corners, so the two agree on
// where a ground point lies on the window.
render::Matrix viewProjectionOf(const render::Camera& camera, float width, float height)
{
    const render::Vec3 eye = camera.eye();
    // Points from the target back to the eye, against the direction of view.
    const render::Vec3 back{eye[0] - camera.target[0], eye[1] - camera.target[1], eye[2] - camera.target[2]};
    const render::Matrix view = render::lookAt(eye, back, {0, 0, 1});
    // The depth range follows the zoom: a distance of 50 gives a near plane of 0.5 and a far plane
    // of 2000. The floor of 0.01 keeps the near plane above zero.
    const float nearZ = std::max(0.01f * camera.distance, 0.01f);
    return render::multiply(
        view, render::perspective(camera.fovY, width / height, nearZ, 20 * camera.distance + 1000));
}

} // namespace

WindowInterface::WindowInterface(render::GpuDevice& device, const assets::AssetResolver& resolver,
                                 std::unique_ptr<ui::GlyphRasterizer> rasterizer)
    : device(device), images(resolver), painter(device, std::move(rasterizer)), layer(&images, &theme),
      items(device, resolver)
{
    painter.setImageCache(&images);
}

WindowInterface::~WindowInterface()
{
    // Movie sounds stop and decoding threads end before anything they report to goes.
    items.clear();
}

bool WindowInterface::loadTheme(const assets::AssetResolver& resolver)
{
    // Loaded aside first, so a failed load leaves the theme and the painter's fonts as they were.
    auto loaded = std::make_unique<ui::Theme>();
    if (!loaded->load(resolver.roots()))
        return false;
    theme = std::move(loaded);
    float sizes[5];
    for (int t = 0; t < 5; ++t)
        sizes[t] = theme->font(t).size;
    painter.setFonts(theme->font(2).face, sizes);
    return true;
}

void WindowInterface::advance(float dt)
{
    items.advance(dt);
}

std::array<std::array<float, 2>, 4> WindowInterface::viewCorners(const render::Camera& camera, float width,
                                                                 float height)
{
    // The inverse turns window positions back into points of the world.
    const render::Matrix inverted = render::inverse(viewProjectionOf(camera, width, height));
    const float pixels[4][2] = {{0, 0}, {width - 1, 0}, {width - 1, height - 1}, {0, height - 1}};
    std::array<std::array<float, 2>, 4> corners;
    for (size_t i = 0; i < 4; ++i) {
        // Pixels become the projection's range of -1 to 1, with y turned over because pixels count
        // downwards: at a width of 800, pixel 0 gives -1 and pixel 799 gives 0.9975.
        const float nx = pixels[i][0] / width * 2 - 1, ny = 1 - pixels[i][1] / height * 2;
        // The pixel's ray from the near to the far plane, met with the plane at the target's height.
        std::array<std::array<float, 3>, 2> ends;
        for (size_t e = 0; e < 2; ++e) {
            const float z = float(e);
            float p[4];
            // A row vector times the inverted matrix, with the translation in elements 12 to 15.
            // Dividing by p[3] afterwards undoes the perspective.
            for (size_t c = 0; c < 4; ++c)
                p[c] = nx * inverted[c] + ny * inverted[4 + c] + z * inverted[8 + c] + inverted[12 + c];
            ends[e] = {p[0] / p[3], p[1] / p[3], p[2] / p[3]};
        }
        const float dz = ends[1][2] - ends[0][2];
        // The share of the way along the ray at which it meets the plane. From height 10 to height
        // -90 with the target at 0 it is -10 / -100 = 0.1. A level ray gets -1, and a ray rising
        // away from the plane comes out negative, so both fall back to the target. A share above
        // 1, past the far plane, is accepted.
        const float t = dz != 0 ? (camera.target[2] - ends[0][2]) / dz : -1;
        if (t >= 0 && std::isfinite(t))
            corners[i] = {ends[0][0] + (ends[1][0] - ends[0][0]) * t,
                          ends[0][1] + (ends[1][1] - ends[0][1]) * t};
        else
            corners[i] = {camera.target[0], camera.target[1]};
    }
    return corners;
}

void WindowInterface::paint(mapview::MapView& view, const render::Camera& camera, bool globeView,
                            double clock, const std::function<void(ui::Painter&)>& over)
{
    // The live items are updated and rendered before the painter's frame begins; the draw callback
    // further down then places them.
    items.update(layer.items());
    items.render(layer.items());

    const float width = float(device.width), height = float(device.height);
    painter.beginFrame();
    const mapview::MapView::Impl* map = view.impl.get();
    if (map && map->built && !globeView) {
        drawMapLabels(view, painter);
        MapProjection projection;
        projection.viewProj = viewProjectionOf(camera, width, height);
        projection.width = width;
        projection.height = height;
        projection.target = camera.target;
        projection.distance = camera.distance;
        projection.map = &map->snapshot;
        // The projection borrows the map by pointer, here and for the snapshot, so it must not be
        // kept beyond this frame.
        projection.groundHeight = [map](float x, float y) { return map->groundHeight(x, y); };
        drawPlotMarks(painter, projection, marks, labels);
        // A copy, so that the view's fog setting does not overwrite the window's own options.
        PlotOverlayOptions options = overlays;
        options.fogOfWar = view.fogOfWar != 0;
        drawPlotOverlays(painter, &images, projection, options);
        if (pathMode)
            drawPath(painter, projection, path, pathReachable);
    }
    const bool hostPanels = layer.items().empty();
    if (hostPanels) {
        paintHostPanels(view, camera);
    } else {
        // Rectangles of the host's panels would otherwise go on answering for panels that are no
        // longer drawn. minimapRect is set again below if a screen shows the map's minimap.
        minimapRect.reset();
        actionRects.clear();
        auto drawMinimapItem = [&](float x0, float y0, float x1, float y1, bool ownMap) {
            if (!map)
                return;
            const mapview::MapSnapshot& s = map->snapshot;
            // A screen's own map is drawn with the overlay and leaves minimapRect unset; the other
            // branch records where the minimap landed.
            if (ownMap)
                screenMap.draw(
                    painter, minimapOverlay, s.width, s.height, map->minimapRevision,
                    [&](float tint, bool ignoreFog) { return view.minimapPixels(tint, ignoreFog); },
                    {x0, y0, x1, y1}, clock);
            else if (const auto place =
                         drawMinimap(painter, map->minimap, map->minimapRevision, s.width, s.height,
                                     s.plotSize, {x0, y0, x1, y1}, false, viewCorners(camera, width, height)))
                minimapRect = place; // where a click on it moves the camera
        };
        layer.paint(painter, drawMinimapItem, clock,
                    [&](const ui::UiItem& item) { return items.draw(painter, item); });
    }
    drawEventLines(painter, eventLines, layer.fontSizes()[2],
                   hostPanels ? eventLinesTopOverPanels : eventLinesTopOverScreens);
    // Last before the frame ends, so the caller's drawing covers everything else.
    if (over)
        over(painter);
    painter.endFrame();
}

void WindowInterface::paintHostPanels(const mapview::MapView& view, const render::Camera& camera)
{
    const float width = float(device.width), height = float(device.height);
    drawStatusBox(painter, status, modeLine);
    if (hoveredPlotX >= 0 && hoveredPlotY >= 0)
        drawPlotCoordinates(painter, hoveredPlotX, hoveredPlotY, height);
    const mapview::MapView::Impl* map = view.impl.get();
    if (map && map->built) {
        const mapview::MapSnapshot& s = map->snapshot;
        drawPlayerList(painter, s, width);
        // A square in the lower right corner: in a window of 1280 by 720 it spans x 1028 to 1268
        // and y 468 to 708.
        minimapRect = drawMinimap(painter, map->minimap, map->minimapRevision, s.width, s.height, s.plotSize,
                                  {width - minimapSide - minimapInset, height - minimapSide - minimapInset,
                                   width - minimapInset, height - minimapInset},
                                  true, viewCorners(camera, width, height));
    }
    drawSelectionPanel(painter, selectionText, height);
    // While a popup is shown the bar is not drawn and the list stays empty, so no button can be
    // hit behind it.
    actionRects.clear();
    if (!popupShown)
        actionRects = drawActionBar(painter, &images, actionButtons, width, height, float(mouseX),
                                    float(mouseY), actionTooltip);
}

} // namespace vrn::window
