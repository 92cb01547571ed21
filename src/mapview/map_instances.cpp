// Placed copies of the cached models, the feature list, and the small geometry every builder shares.
#include "mapview/map_view_impl.hpp"
#include "mapview/placement_hash.hpp"
#include "mapview/pose_math.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace vrn::mapview {

namespace {

constexpr float pi = 3.14159265358979f;

bool endsWithNif(std::string_view path)
{
    if (path.size() < 4)
        return false;
    std::string_view tail = path.substr(path.size() - 4);
    return tail[0] == '.' && (tail[1] | 0x20) == 'n' && (tail[2] | 0x20) == 'i' && (tail[3] | 0x20) == 'f';
}

bool isCornerArt(const MapSnapshot::FeatureArt& art)
{
    return art.tileArt == 1 || art.tileArt == 2;
}

} // namespace

// The angle turns about the vertical axis. A quaternion holds half the turn, so a quarter turn of
// pi/2 becomes cos and sin of pi/4, about 0.707 each.
render::Transform placementTransform(const render::Vec3& point, float angle, float scale)
{
    render::Transform t;
    t.rotation = quatToMatrix({std::cos(angle / 2), 0, 0, std::sin(angle / 2)});
    t.translation = point;
    t.scale = scale;
    return t;
}

// Turns a mask of eight directions by whole steps of 45 degrees, so a river or route piece can be
// compared with the connections wanted. Bit 0 turned by 90 moves two places, giving 4. Bits above
// the eighth are dropped.
int32_t rotateMask(int32_t mask, int32_t degrees)
{
    // The second remainder brings negative turns into 0..7: -90 gives -2, then 6, so mask 1
    // becomes 64. A turn that is no multiple of 45 is cut to the step nearer zero.
    const int32_t steps = ((degrees / 45) % 8 + 8) % 8;
    int32_t out = 0;
    for (int32_t bit = 0; bit < 8; ++bit)
        if (mask & (1 << bit))
            out |= 1 << ((bit + steps) % 8);
    return out;
}

bool boundsEmpty(const render::Bounds& box)
{
    // Written as a negated comparison so that a NaN on the x axis counts as empty too.
    return !(box.min[0] <= box.max[0]);
}

float boundsRadius(const render::Bounds& box)
{
    // An inverted box would otherwise give a large radius from its squared differences.
    if (boundsEmpty(box))
        return 0;
    const float dx = box.max[0] - box.min[0], dy = box.max[1] - box.min[1], dz = box.max[2] - box.min[2];
    return 0.5f * std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Places one still copy: every node gets its world transform here, then pieces are set on the
// terrain, then the culling sphere is worked out. Without bounds of its own the copy is measured
// by the whole model's box.
MapView::Instance MapView::Impl::addInstance(Model& model, const render::Transform& placement,
                                             const render::Transform& local,
                                             const std::vector<uint8_t>* nodeMask,
                                             const render::Bounds* bounds) const
{
    Instance instance;
    instance.model = &model;
    instance.transform = compose(placement, local);
    const size_t count = model.restWorld.size();
    instance.nodeWorld.resize(count);
    for (size_t i = 0; i < count; ++i)
        instance.nodeWorld[i] = compose(instance.transform, model.restWorld[i]);

    // Each piece below the ground node stands on the terrain at its own point, with all its nodes.
    if (model.groundNode >= 0 && model.branchRoot.size() == count) {
        std::vector<float> lift(count, 0);
        bool lifted = false;
        for (size_t i = 0; i < count; ++i) {
            if (model.scene.nodes[i].parent != model.groundNode)
                continue;
            const render::Vec3& at = instance.nodeWorld[i].translation;
            // The node's height already includes the placement's, so only the difference in ground
            // is added: placed at 10 with ground at 12 under the piece, the piece rises by 2 and
            // keeps its own offset from the ground.
            lift[i] = groundHeight(at[0], at[1]) - placement.translation[2];
            lifted = true;
        }
        if (lifted)
            for (size_t j = 0; j < count; ++j)
                instance.nodeWorld[j].translation[2] += lift[size_t(model.branchRoot[j])];
    }
    // With no mask given it stays empty, which buildClearings reads as the model's own restShown.
    if (nodeMask)
        instance.nodeMask = *nodeMask;

    const render::Bounds& box = bounds ? *bounds : model.bounds;
    const render::Transform& t = instance.transform;
    if (boundsEmpty(box)) {
        // Nothing to measure: such an instance is never culled rather than given an endless sphere.
        instance.neverCulled = true;
        instance.centre = t.translation;
        instance.radius = 1;
        return instance;
    }
    // The middle is scaled first, then turned, then moved, the order the transform itself applies.
    const render::Vec3 mid{(box.min[0] + box.max[0]) / 2 * t.scale, (box.min[1] + box.max[1]) / 2 * t.scale,
                           (box.min[2] + box.max[2]) / 2 * t.scale};
    const render::Vec3 turned = rotate(t.rotation, mid);
    instance.centre = {turned[0] + t.translation[0], turned[1] + t.translation[1],
                       turned[2] + t.translation[2]};
    // One unit of slack is added after scaling, so it doesn't shrink with a small model.
    instance.radius = boundsRadius(box) * t.scale + 1;
    return instance;
}

// Starting the list again drops the node masks and plot numbers of the old instances, so
// buildClearings and assignPlots have to run after it.
void MapView::Impl::buildFeatures()
{
    featureInstances.clear();
    const MapSnapshot& s = snapshot;
    const float P = s.plotSize;
    const int32_t types = int32_t(s.featureArt.size());
    // Gives -1 for a plot off the map, a plot without a feature and a type outside the catalogue,
    // so any other result can index featureArt.
    auto featureOf = [&](const MapSnapshot::Plot* plot) {
        return plot && plot->feature >= 0 && plot->feature < types ? int32_t(plot->feature) : -1;
    };
    auto place = [&](const std::string& path, int32_t quarterTurns, float scale, const render::Vec3& point) {
        if (!endsWithNif(path))
            return; // the decals are drawn by the terrain
        Model* m = model(path, "");
        if (!m)
            return;
        // Quarter turns count clockwise seen from above, while a positive angle turns the other
        // way; one turn therefore becomes -pi/2.
        Instance instance = addInstance(*m, placementTransform(point, -float(quarterTurns) * pi / 2, scale),
                                        render::Transform{});
        featureInstances.push_back(std::move(instance));
    };

    // Corner pieces: one per feature type meeting at a corner, shaped by which plots around it hold it.
    const int32_t cornerRows = s.height + (s.wrapY ? 0 : 1), cornerColumns = s.width + (s.wrapX ? 0 : 1);
    for (int32_t n = 0; n < cornerRows; ++n) {
        for (int32_t e = 0; e < cornerColumns; ++e) {
            const MapSnapshot::Plot* around[4] = {s.plot(e - 1, n), s.plot(e, n), s.plot(e, n - 1),
                                                  s.plot(e - 1, n - 1)};
            // In the order of the plots above: north-west, north-east, south-east, south-west. A
            // feature on both northern plots gives 128 + 2 = 130.
            static constexpr int32_t bits[4] = {128, 2, 8, 32};
            int32_t handled[4] = {-1, -1, -1, -1};
            for (int k = 0; k < 4; ++k) {
                const int32_t F = featureOf(around[k]);
                if (F < 0 || !isCornerArt(s.featureArt[size_t(F)]) || std::count(handled, handled + 4, F))
                    continue;
                // Noted before the art is looked up, so a type with no fitting piece isn't tried
                // again from the next plot.
                handled[k] = F;
                int32_t mask = 0;
                for (int j = 0; j < 4; ++j)
                    if (featureOf(around[j]) == F)
                        mask += bits[j];
                const MapSnapshot::FeatureArt& art = s.featureArt[size_t(F)];
                if (art.varieties.empty())
                    continue;
                // The first plot found with this type decides the variety; a number past the list
                // takes the last one.
                const auto& variety =
                    art.varieties[std::min<size_t>(around[k]->variety, art.varieties.size() - 1)];
                const auto piece = std::find_if(variety.begin(), variety.end(),
                                                [mask](const auto& p) { return p.key == mask; });
                // Corner shapes must match the mask exactly, so an unlisted one leaves this corner
                // without a piece.
                if (piece == variety.end() || piece->models.empty())
                    continue;
                // The pick depends on corner and feature type, not on build order, so rebuilding
                // doesn't shuffle the forest.
                const auto& entry = piece->models[hash2(uint32_t(e), uint32_t(n), uint32_t(F)) %
                                                  uint32_t(piece->models.size())];
                const float x = float(e) * P, y = float(n) * P;
                place(entry.first, entry.second, art.scale, {x, y, groundHeight(x, y)});
            }
        }
    }

    // Centre pieces.
    for (int32_t y = 0; y < s.height; ++y) {
        for (int32_t x = 0; x < s.width; ++x) {
            // Indexed directly, unlike snapshot.plot(), so plots must hold width times height
            // entries.
            const MapSnapshot::Plot& plot = s.plots[size_t(y) * size_t(s.width) + size_t(x)];
            const int32_t F = featureOf(&plot);
            if (F < 0)
                continue;
            const MapSnapshot::FeatureArt& art = s.featureArt[size_t(F)];
            if (isCornerArt(art) || art.varieties.empty())
                continue;
            const auto& variety = art.varieties[std::min<size_t>(plot.variety, art.varieties.size() - 1)];
            if (variety.empty())
                continue;
            auto piece =
                std::find_if(variety.begin(), variety.end(), [](const auto& p) { return p.key == 0; });
            // Unlike corner pieces, a centre piece without key 0 falls back to the first one
            // listed.
            if (piece == variety.end())
                piece = variety.begin();
            if (piece->models.empty())
                continue;
            const auto& entry =
                piece->models[hash2(uint32_t(x), uint32_t(y), uint32_t(F)) % uint32_t(piece->models.size())];
            const float px = (float(x) + 0.5f) * P, py = (float(y) + 0.5f) * P;
            place(entry.first, entry.second, art.scale, {px, py, groundHeight(px, py)});
        }
    }
}

// A straight line from start to end, held at either end outside the move. With start 10, duration
// 2 and clock 10.5 the unit is a quarter of the way; a duration of 0 puts it at the end at once.
render::Vec3 MapView::Impl::movePosition(const UnitMove& move) const
{
    const float t = move.duration > 0 ? std::clamp((clock - move.start) / move.duration, 0.0f, 1.0f) : 1.0f;
    return {move.from[0] + (move.to[0] - move.from[0]) * t, move.from[1] + (move.to[1] - move.from[1]) * t,
            move.from[2] + (move.to[2] - move.from[2]) * t};
}

// Works on the three finished lists, by the centre of each sphere. Instances that already have a
// plot keep it.
void MapView::Impl::assignPlots()
{
    const MapSnapshot& s = snapshot;
    for (std::vector<Instance>* list : {&featureInstances, &improvementInstances, &cityInstances}) {
        for (Instance& instance : *list) {
            if (instance.plot >= 0)
                continue;
            // Floor comes before the cast because a cast rounds towards zero: -0.5 must become
            // plot -1, not 0.
            int32_t px = int32_t(std::floor(instance.centre[0] / s.plotSize));
            int32_t py = int32_t(std::floor(instance.centre[1] / s.plotSize));
            // A piece that reaches over the map's edge belongs to the plot across it on a wrapping axis.
            if (s.wrapX)
                px = (s.width + px % s.width) % s.width;
            if (s.wrapY)
                py = (s.height + py % s.height) % s.height;
            // Off the map on an axis that doesn't wrap, the instance keeps its negative plot.
            if (px >= 0 && px < s.width && py >= 0 && py < s.height)
                instance.plot = py * s.width + px;
        }
    }
}

} // namespace vrn::mapview
