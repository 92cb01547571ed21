#pragma once
// The live particles of one placed model: each particle system of its Scene spawns from its emitter,
// moves under its gravity fields, ages, and is drawn as camera-facing quads. Deterministic for a seed and
// a sequence of time steps: every random choice comes from the runtime's own generator.
#include "render/model.hpp"
#include "render/scene.hpp"

#include <span>
#include <vector>

namespace vrn::mapview {

struct ParticleRuntime
{
    struct Particle
    {
        render::Vec3 position{0, 0, 0}; // world space, or the system node's space
        render::Vec3 velocity{0, 0, 0}; // units a second
        float age = 0;
        float life = 0;
        float size = 0;  // the quad's half width
        float angle = 0; // the quad's turn in the view plane
        float spin = 0;  // radians a second
    };

    struct Emitter
    {
        const render::Scene::ParticleSystem* system = nullptr; // the scene must outlive the runtime
        std::vector<Particle> particles;                       // oldest first
        float age = 0;                                         // seconds of emitter time run
        float pending = 0;                                     // particles owed, fractional
        float lastTime = -1e30f; // the emitter controller's time at the last update
    };

    std::vector<Emitter> emitters;
    uint32_t rng = 1;
    uint8_t stopped = 0; // set by the owner: no more spawning, live particles go on

    ParticleRuntime() = default;
    // One emitter per particle system of the scene; seed 0 counts as 1.
    ParticleRuntime(const render::Scene& scene, uint32_t seed);

    // Advances every emitter by dt (at most a quarter second) with the scene's world transforms and
    // visibility of this frame.
    void update(float dt, std::span<const render::Transform> world, std::span<const uint8_t> visible);
    // Appends two triangles per drawn particle of one system, facing the camera given by its right and up
    // vectors; nothing for an index out of range.
    void emitQuads(size_t system, std::span<const render::Transform> world, const render::Vec3& right,
                   const render::Vec3& up, std::vector<render::ModelVertex>& out) const;

    // The generator: 32-bit xorshift, and a draw in [0, 1) from its low 24 bits.
    uint32_t next();
    float draw();

private:
    void spawn(Emitter& emitter, const render::Transform& systemWorld, const render::Transform& emitterWorld);
};

} // namespace vrn::mapview
