/*
 * Rebuilds the frame uniforms from the camera, the fixed light, and the bound ground and fog maps.
 * The matrix is also kept in mainViewProj, and a pass that is already open gets the new values at
 * once. An unbound map leaves its grid zero.
 */
#include "render/gpu_device.hpp"

#include <algorithm>

namespace vrn::render {

void GpuDevice::updateFrame()
{
    const Vec3 eye = camera.eye();
    const Vec3 back{eye[0] - camera.target[0], eye[1] - camera.target[1], eye[2] - camera.target[2]};
    const Matrix view = lookAt(eye, back, {0, 0, 1});
    // Both planes follow the camera distance: 50 gives near 0.5 and far 2000. The floor of 0.01
    // keeps the near plane above zero at tiny distances.
    const float nearZ = std::max(0.01f * camera.distance, 0.01f);
    const float farZ = 20 * camera.distance + 1000;
    const Matrix projection = perspective(camera.fovY, float(width) / float(height), nearZ, farZ);
    const Matrix stored = transpose(multiply(view, projection));
    frame.viewProj = stored;
    mainViewProj = stored;
    frame.lightDir = normalize({-0.4f, -0.6f, -0.7f});
    frame.lightColor = {0.85f, 0.82f, 0.75f};
    frame.ambientLight = {0.45f, 0.47f, 0.52f};
    frame.eyePos = eye;
    frame.pad0 = frame.pad1 = frame.pad2 = frame.pad3 = 0;
    frame.groundGrid = groundHeights ? std::array<float, 4>{1 / groundCellSize, float(groundColumns),
                                                            float(groundRows), groundWrapWidth}
                                     : std::array<float, 4>{0, 0, 0, 0};
    frame.fogGrid = fogPlots
                        ? std::array<float, 4>{fogPlotSize, float(fogColumns), float(fogRows), float(fogWrap)}
                        : std::array<float, 4>{0, 0, 0, 0};
    frame.globe = globe;
    if (passOpen_)
        pushFrameUniforms();
}

} // namespace vrn::render
