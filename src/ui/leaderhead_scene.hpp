#pragma once
// A leader as an animated 3D portrait: the leader's model with its KFM animation set and, when the art has
// one, its animated background, seen through the art's own camera and lit by its own lights. The leader
// greets, rests in the idle of its attitude and plays the gestures asked of it. Main thread only.
#include "assets/asset_resolver.hpp"
#include "mapview/animation_player.hpp"
#include "nif/file.hpp"
#include "render/gpu_device.hpp"
#include "render/scene.hpp"

#include <memory>
#include <optional>
#include <string>

namespace vrn::ui {

class LeaderheadScene
{
public:
    struct Slot
    {
        std::shared_ptr<const nif::File> file;
        render::Scene scene;
        std::unique_ptr<render::GpuModel> model; // null: not loaded
        mapview::AnimationPlayer player;
    };

    // The camera's frustum at distance 1.
    struct Frustum
    {
        float left = -0.5f;
        float right = 0.5f;
        float top = 0.5f;
        float bottom = -0.5f;
        float nearPlane = 1;
        float farPlane = 1000;
    };

    struct Light
    {
        render::Vec3 direction{-0.4f, -0.6f, -0.7f};
        render::Vec3 key{0.85f, 0.82f, 0.75f};
        render::Vec3 ambient{0.45f, 0.47f, 0.52f};
    };

    LeaderheadScene(render::GpuDevice& device, const assets::AssetResolver& resolver,
                    const std::string& nifPath, const std::string& kfmPath,
                    const std::string& backgroundKfmPath);
    LeaderheadScene(const LeaderheadScene&) = delete;
    LeaderheadScene& operator=(const LeaderheadScene&) = delete;

    // The first named clip of the leader with this sequence id.
    std::optional<size_t> findSequence(int32_t id) const;
    void setAttitude(int attitude);
    void playAction(int action);
    void advance(float dt);
    // The view's colour texture; null with nothing done when the leader is not loaded or a size is 0.
    render::GpuImage* render(uint32_t width, uint32_t height);

    bool loaded() const { return leader_.model != nullptr; }
    bool backgroundLoaded() const { return background_.model != nullptr; }
    const mapview::AnimationPlayer& leaderPlayer() const { return leader_.player; }
    int attitude() const { return attitude_; }
    const Frustum& frustum() const { return frustum_; }
    const Light& light() const { return light_; }
    // The camera's slot (0 leader, 1 background, -1 none) and node.
    int cameraSlot() const;
    int32_t cameraNode() const { return cameraNode_; }
    const render::Matrix& lastViewProj() const { return lastViewProj_; }

private:
    bool loadSlot(Slot& slot, const std::string& nifPath, const std::string& kfmPath);
    void findCamera();
    void findLights();
    void update(Slot& slot);
    void setIdle(int32_t id);

    render::GpuDevice& device_;
    const assets::AssetResolver& resolver_;
    Slot leader_;
    Slot background_;
    render::OffscreenView view_;
    int attitude_ = 3;
    Slot* cameraSlot_ = nullptr;
    int32_t cameraNode_ = -1;
    Frustum frustum_;
    Light light_;
    bool cameraLogged_ = false;
    render::Matrix lastViewProj_{};
};

} // namespace vrn::ui
