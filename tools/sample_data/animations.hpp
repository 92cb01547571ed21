#pragma once
// KF animation files: named sequences of keyed channels, each driving one node or one of its properties.
#include "kfm_writer.hpp"
#include "scene_builder.hpp"

namespace vrn::sampledata {

struct Channel
{
    enum Kind
    {
        Transform,
        Alpha,         // the node's material alpha
        Emissive,      // the node's material colour
        TextureRotate, // the base texture's rotation
        Visibility,
    };

    std::string node;
    Kind kind = Transform;
    std::vector<nw::QuatKey> rotations;
    std::vector<nw::Key<nw::Vec3>> translations;
    std::vector<nw::Key<float>> scales;
    std::vector<nw::Key<float>> floats;     // alpha, rotation
    std::vector<nw::Key<nw::Vec3>> colours; // emissive
    std::vector<nw::Key<uint8_t>> visibility;
    // A transform as a compressed B-spline instead of keys: one control point per pose, spread over the
    // clip's time. A part without points keeps its first key as a fixed value.
    std::vector<nw::Vec3> translationPoints;
    std::vector<nw::Col4> rotationPoints;
};

struct Clip
{
    std::string name;
    float start = 0, stop = 1;
    uint32_t cycle = 0; // 0 loop, 2 clamp
    std::vector<std::pair<float, std::string>> textKeys;
    std::vector<Channel> channels;
};

// One sequence per clip, each a root of the file in clip order (its animation index). The B-spline
// channels of a clip share one set of control points, and so one count of poses.
Bytes kfFile(const std::vector<Clip>& clips);

// A rotation about z by the angle in radians, as stored keys want it (w, x, y, z).
nw::Col4 turnZ(float angle);
nw::Col4 turnX(float angle);

// A KFM sequence of one KF file's animation, with a default transition to each of the other ids.
nw::KfmSequence kfmSequence(uint32_t id, const std::string& kf, uint32_t index,
                            const std::vector<uint32_t>& others);
// A KFM file for the model (a file name beside it) with its root "Scene Root".
Bytes kfmFile(const std::string& model, const std::vector<nw::KfmSequence>& sequences);

} // namespace vrn::sampledata
