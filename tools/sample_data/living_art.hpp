#pragma once
// Art that shows the animation and particle runtime at work: the unit's transitions and its compressed
// sequence, and a shrine with an animated rune and an emitter of every shape.
#include "kfm_writer.hpp"
#include "scene_builder.hpp"

namespace vrn::sampledata {

// The unit's sequence of compressed B-spline keys, as a KF file of one sequence.
Bytes unitCheer();
// The transitions of the unit's sequences: blends with text-key offsets, a chain, both default types.
void setUnitTransitions(std::vector<nw::KfmSequence>& sequences);

} // namespace vrn::sampledata
