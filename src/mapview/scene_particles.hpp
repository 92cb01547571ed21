#pragma once
// The description of one particle system of a NIF file: its emitter, modifiers and emitter controller.
#include "nif/file.hpp"
#include "nif/particles.hpp"
#include "render/scene.hpp"

#include <vector>

namespace vrn::mapview {

// nodeOf maps block indices to the Scene's node indices (-1 for none).
render::Scene::ParticleSystem convertParticleSystem(const nif::File& file,
                                                    const nif::NiParticleSystem& system, int32_t node,
                                                    render::Material material,
                                                    const std::vector<int32_t>& nodeOf);

} // namespace vrn::mapview
