#include "animations.hpp"

#include <algorithm>
#include <cmath>

namespace vrn::sampledata {

namespace {

const char* controllerType(Channel::Kind kind)
{
    switch (kind) {
    case Channel::Transform:
        return "NiTransformController";
    case Channel::Alpha:
        return "NiAlphaController";
    case Channel::Emissive:
        return "NiMaterialColorController";
    case Channel::TextureRotate:
        return "NiTextureTransformController";
    case Channel::Visibility:
        return "NiVisController";
    }
    return "";
}

const char* propertyType(Channel::Kind kind)
{
    switch (kind) {
    case Channel::Alpha:
    case Channel::Emissive:
        return "NiMaterialProperty";
    case Channel::TextureRotate:
        return "NiTexturingProperty";
    default:
        return "";
    }
}

const char* controllerId(Channel::Kind kind)
{
    switch (kind) {
    case Channel::Emissive:
        return "EMIS";
    case Channel::TextureRotate:
        return "0-0-TT_ROTATE";
    default:
        return "";
    }
}

// The interpolator of one channel and its key data; returns the interpolator.
int32_t addChannelBlocks(SceneBuilder& s, const Channel& c)
{
    const nw::NifWriter& w = s.w();
    switch (c.kind) {
    case Channel::Transform: {
        const int32_t interpolator = s.reserve("NiTransformInterpolator");
        nw::TransformData data;
        data.rotations = c.rotations;
        data.translations = {1, c.translations};
        data.scales = {1, c.scales};
        const int32_t block = s.add("NiTransformData", nw::transformData(w, data));
        nw::QuatTransform rest;
        if (!c.translations.empty())
            rest.translation = c.translations.front().value;
        if (!c.rotations.empty())
            rest.rotation = c.rotations.front().value;
        if (!c.scales.empty())
            rest.scale = c.scales.front().value;
        s.set(interpolator, nw::transformInterpolator(w, rest, block));
        return interpolator;
    }
    case Channel::Alpha:
    case Channel::TextureRotate: {
        const int32_t interpolator = s.reserve("NiFloatInterpolator");
        const int32_t block = s.add("NiFloatData", nw::floatData(w, {1, c.floats}));
        s.set(interpolator, nw::floatInterpolator(w, c.floats.empty() ? 0 : c.floats.front().value, block));
        return interpolator;
    }
    case Channel::Emissive: {
        const int32_t interpolator = s.reserve("NiPoint3Interpolator");
        const int32_t block = s.add("NiPosData", nw::posData(w, {1, c.colours}));
        s.set(interpolator, nw::point3Interpolator(
                                w, c.colours.empty() ? nw::Vec3{0, 0, 0} : c.colours.front().value, block));
        return interpolator;
    }
    case Channel::Visibility: {
        const int32_t interpolator = s.reserve("NiBoolInterpolator");
        const int32_t block = s.add("NiBoolData", nw::boolData(w, {5, c.visibility}));
        s.set(interpolator,
              nw::boolInterpolator(w, !c.visibility.empty() && c.visibility.front().value, block));
        return interpolator;
    }
    }
    return -1;
}

} // namespace

Bytes kfFile(const std::vector<Clip>& clips)
{
    SceneBuilder s;
    const nw::NifWriter& w = s.w();
    std::vector<int32_t> roots;
    for (const Clip& clip : clips) {
        const int32_t sequence = s.reserve("NiControllerSequence");
        roots.push_back(sequence);

        nw::ExtraData keysRecord;
        const int32_t textKeys =
            s.add("NiTextKeyExtraData", nw::textKeyExtraData(w, keysRecord, clip.textKeys));

        std::vector<std::string> names;
        auto remember = [&](const std::string& name) {
            if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
        };
        for (const Channel& c : clip.channels) {
            remember(c.node);
            remember(controllerType(c.kind));
            remember(propertyType(c.kind));
            remember(controllerId(c.kind));
        }
        const nw::Palette palette = nw::makePalette(names);
        auto offset = [&](const std::string& name) {
            const auto found = std::find(names.begin(), names.end(), name);
            return found == names.end() ? 0xFFFFFFFFu : palette.offsets[size_t(found - names.begin())];
        };
        const int32_t paletteBlock = s.add("NiStringPalette", nw::stringPalette(w, palette.text));

        nw::ControllerSequence q;
        q.name = clip.name;
        for (const Channel& c : clip.channels) {
            nw::ControlledBlock b;
            b.interpolator = addChannelBlocks(s, c);
            b.nodeName = offset(c.node);
            b.propertyType = offset(propertyType(c.kind));
            b.controllerType = offset(controllerType(c.kind));
            b.controllerId = offset(controllerId(c.kind));
            q.blocks.push_back(b);
        }
        q.textKeys = textKeys;
        q.cycleType = clip.cycle;
        q.start = clip.start;
        q.stop = clip.stop;
        q.accumRootName = clip.channels.empty() ? "" : clip.channels.front().node;
        q.stringPalette = paletteBlock;
        s.set(sequence, nw::controllerSequence(w, q));
    }
    return s.file(roots);
}

nw::Col4 turnZ(float angle)
{
    return {std::cos(angle / 2), 0, 0, std::sin(angle / 2)};
}

nw::Col4 turnX(float angle)
{
    return {std::cos(angle / 2), std::sin(angle / 2), 0, 0};
}

} // namespace vrn::sampledata
