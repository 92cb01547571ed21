#pragma once
// A NIF model shown live inside an interface item: a turning unit or building, a scene played through its
// own camera, or the spaceship's launch pad with one clip per built part. It loads everything once, then
// advances with the frame clock and renders itself into an off-screen view that the screen layer draws.
// Main thread only.
#include "assets/asset_resolver.hpp"
#include "mapview/animation_clip.hpp"
#include "mapview/animation_player.hpp"
#include "mapview/particle_runtime.hpp"
#include "nif/file.hpp"
#include "render/gpu_device.hpp"
#include "render/scene.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vrn::ui {

// The asset key up to and including its last '/' or '\', or empty.
std::string folderOf(std::string_view key);

// A scale that is not finite or not positive draws at 1.
float previewScale(float scale);

class ModelPreview
{
public:
    // A clip named by the item's animation text and how it plays: 'l' loops, 'o' plays once and holds,
    // anything else shows the clip's end.
    struct Layer
    {
        mapview::AnimationClip clip;
        char mode = 'e';
    };

    // One entry of a spec string: a camera name, or a sequence id with its mode.
    struct SpecEntry
    {
        bool camera = false;
        std::string cameraName;
        uint32_t id = 0;
        char mode = 'e';
    };
    static std::vector<SpecEntry> parseSpec(std::string_view spec);

    // Never throws: a preview whose files cannot be read keeps no model and draws nothing.
    ModelPreview(render::GpuDevice& device, const assets::AssetResolver& resolver, const std::string& nifPath,
                 const std::string& kfmPath, float xRotation, float zRotation, float scale, bool animate,
                 std::string_view spec);
    ModelPreview(const ModelPreview&) = delete;
    ModelPreview& operator=(const ModelPreview&) = delete;

    void advance(float dt);
    mapview::Pose pose() const;
    // The view's colour texture, valid until the next render at another size; null without a model or
    // with a zero size.
    render::GpuImage* render(uint32_t width, uint32_t height);

    bool loaded() const { return model_ != nullptr; }
    const render::Scene& scene() const { return scene_; }
    const mapview::AnimationPlayer& player() const { return player_; }
    const std::vector<Layer>& layers() const { return layers_; }
    bool hasSpec() const { return hasSpec_; }
    int32_t cameraNode() const { return cameraNode_; }
    int32_t cameraTarget() const { return cameraTarget_; }
    float clock() const { return clock_; }
    float scale() const { return scale_; }
    const mapview::ParticleRuntime& particles() const { return particles_; }
    // The projection of the last render, for tests that find where the model landed.
    const render::Matrix& lastViewProj() const { return lastViewProj_; }

private:
    void load(const assets::AssetResolver& resolver, const std::string& nifPath, const std::string& kfmPath,
              std::string_view spec);
    std::shared_ptr<const nif::File> readNif(const assets::AssetResolver& resolver,
                                             const std::string& key) const;
    void findCamera(const std::string& cameraName);
    void measureBounds(const mapview::Pose& pose, const std::vector<render::Transform>& worlds);

    render::GpuDevice& device_;
    std::shared_ptr<const nif::File> file_;
    render::Scene scene_;
    std::unique_ptr<render::GpuModel> model_;
    mapview::AnimationPlayer player_;
    mapview::ParticleRuntime particles_;
    render::OffscreenView view_;
    render::Bounds bounds_;
    int32_t cameraNode_ = -1;
    int32_t cameraTarget_ = -1;
    std::vector<Layer> layers_;
    bool hasSpec_ = false;
    float clock_ = 0;
    render::Transform cameraLocal_;
    float fovTangent_ = 0.4f;
    float nearPlane_ = 1;
    float farPlane_ = 10000;
    float xRotation_ = 0;
    float zRotation_ = 0;
    float scale_ = 1;
    bool animate_ = true;
    render::Matrix lastViewProj_{};
};

} // namespace vrn::ui
