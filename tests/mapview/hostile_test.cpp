#include "assets/binary_reader.hpp"
#include "mapview/animation_clip.hpp"
#include "mapview/build_scene.hpp"
#include "mapview/particle_runtime.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace fs = std::filesystem;
using namespace vrn::render;
using namespace vrn::mapview;

namespace {

const fs::path art = fs::path(VRN_SAMPLE_GAME) / "Assets" / "Art";

std::vector<uint8_t> readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Parses damaged bytes; a header that cannot be read is refused with the reader's error.
std::shared_ptr<const vrn::nif::File> parseDamaged(const std::vector<uint8_t>& bytes)
{
    try {
        return std::make_shared<vrn::nif::File>(vrn::nif::parseFile(bytes.data(), bytes.size()));
    } catch (const vrn::assets::ParseError&) {
        return nullptr;
    }
}

// Everything a model goes through in the map view: its scene, its own and a sequence's clip sampled over
// time, animated materials, and its particles updated and drawn.
void exercise(const std::shared_ptr<const vrn::nif::File>& model,
              const std::shared_ptr<const vrn::nif::File>& kf)
{
    const Scene scene = buildScene(*model);
    const AnimationClip own = embeddedClip(model, scene);
    const AnimationClip sequence = bindSequence(kf, 0, scene);
    ParticleRuntime particles(scene, 3);
    for (float t : {0.0f, 0.3f, 1.7f, 40.0f}) {
        Pose pose(scene);
        own.sample(t, pose);
        sequence.sample(t, pose);
        for (const Scene::Mesh& mesh : scene.meshes)
            animatedMaterial(mesh, pose);
        const auto world = scene.worldTransforms(pose.local);
        particles.update(0.2f, world, scene.visibility(pose.hidden));
        std::vector<ModelVertex> quads;
        for (size_t i = 0; i < particles.emitters.size(); ++i)
            particles.emitQuads(i, world, {1, 0, 0}, {0, 0, 1}, quads);
    }
}

} // namespace

// Bytes of every sample model and of one animation overwritten at chosen places: each damaged file builds,
// animates and burns, or is refused with the reader's message.
TEST(HostileModels, DamagedSampleFilesBuildAndAnimateWithoutFault)
{
    const auto kfBytes = readAll(art / "Units/Warrior/Warrior_Fight.kf");
    std::vector<fs::path> models;
    for (const auto& entry : fs::recursive_directory_iterator(art))
        if (entry.path().extension() == ".nif")
            models.push_back(entry.path());
    ASSERT_FALSE(models.empty());
    uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    size_t exercised = 0;
    for (const fs::path& path : models) {
        SCOPED_TRACE(path.string());
        const auto bytes = readAll(path);
        for (int round = 0; round < 60; ++round) {
            std::vector<uint8_t> model = bytes, kf = kfBytes;
            for (int k = 0; k < 6; ++k) {
                model[next() % model.size()] = uint8_t(next());
                kf[next() % kf.size()] = uint8_t(next());
            }
            // Also links and counts set to their extremes.
            const size_t at = (next() % (model.size() / 4)) * 4;
            const uint32_t extreme = round % 2 ? 0xFFFFFFFF : 0x7FFFFFFF;
            for (size_t b = 0; b < 4 && at + b < model.size(); ++b)
                model[at + b] = uint8_t(extreme >> (8 * b));
            const auto damagedModel = parseDamaged(model);
            const auto damagedKf = parseDamaged(kf);
            if (damagedModel) {
                exercise(damagedModel, damagedKf);
                ++exercised;
            }
        }
    }
    // Most damage lands past the header: the files still read, at least in part.
    EXPECT_GT(exercised, models.size() * 40);
}
