// The improvement list: river pieces along plot edges, route pieces joining route plots, the models of
// improvements and bonuses; and the clearings those models cut into the features around them.
#include "mapview/map_view_impl.hpp"
#include "mapview/placement_hash.hpp"
#include "mapview/pose_math.hpp"
#include "mapview/unit_sequences.hpp"

#include <cmath>

namespace vrn::mapview {

namespace {

constexpr float pi = 3.14159265358979f;
// River pieces lie a little higher above the ground than route pieces, so a road never covers a river.
constexpr float riverLift = 0.8f;
constexpr float routeLift = 0.6f;

// The rotations of a catalogue entry; none listed counts as the single rotation 0.
template <typename Entry> std::vector<int32_t> rotationsOf(const Entry& entry)
{
    return entry.rotations.empty() ? std::vector<int32_t>{0} : entry.rotations;
}

} // namespace

// Clears the list first, so rivers, routes, improvements and bonuses all have to be added again in
// this one pass. buildClearings reads the models placed here and must run later.
void MapView::Impl::buildRoutesAndImprovements()
{
    improvementInstances.clear();
    buildRivers();
    const MapSnapshot& s = snapshot;
    const float P = s.plotSize;
    for (int32_t y = 0; y < s.height; ++y) {
        for (int32_t x = 0; x < s.width; ++x) {
            const MapSnapshot::Plot& plot = s.plots[size_t(y) * size_t(s.width) + size_t(x)];
            if (plot.route >= 0)
                placeRoute(x, y, plot);
            // The height of 0 is a placeholder; placeArtModel puts the ground height in its place.
            const render::Vec3 centre{(float(x) + 0.5f) * P, (float(y) + 0.5f) * P, 0};
            if (plot.improvement >= 0 && size_t(plot.improvement) < s.improvementModels.size())
                placeArtModel(s.improvementModels[size_t(plot.improvement)], centre, 0,
                              hash2(uint32_t(x), uint32_t(y), 7));
            if (plot.bonus >= 0 && size_t(plot.bonus) < s.bonusModels.size())
                placeArtModel(s.bonusModels[size_t(plot.bonus)], centre, 0,
                              hash2(uint32_t(x), uint32_t(y), 8));
        }
    }
}

// Works on plot corners, not plots: the up to four river edges meeting at a corner form a mask,
// and a catalogue piece whose turned connections equal that mask is placed there.
void MapView::Impl::buildRivers()
{
    const MapSnapshot& s = snapshot;
    const float P = s.plotSize;
    // The far border has corners of its own only where the axis doesn't wrap, as in buildFeatures.
    const int32_t rows = s.height + (s.wrapY ? 0 : 1), columns = s.width + (s.wrapX ? 0 : 1);
    struct Candidate
    {
        const MapSnapshot::RiverModel* model;
        int32_t rotation;
    };
    std::vector<Candidate> plain, deltas;
    for (int32_t n = 0; n < rows; ++n) {
        for (int32_t e = 0; e < columns; ++e) {
            const MapSnapshot::Plot* northWest = s.plot(e - 1, n);
            const MapSnapshot::Plot* northEast = s.plot(e, n);
            const MapSnapshot::Plot* southEast = s.plot(e, n - 1);
            const MapSnapshot::Plot* southWest = s.plot(e - 1, n - 1);
            int32_t mask = 0;
            // riverWest means the plot's east edge and riverNorth its south edge. So the
            // north-west plot's east edge leaves the corner northwards (1), and the north-east
            // plot's south edge leaves it eastwards (4). The south-west plot gives south (16) and
            // the north-west plot's south edge gives west (64). The south-east plot touches the
            // corner with neither edge and matters only for water.
            if (northWest && northWest->riverWest)
                mask |= 1;
            if (northEast && northEast->riverNorth)
                mask |= 4;
            if (southWest && southWest->riverWest)
                mask |= 16;
            if (northWest && northWest->riverNorth)
                mask |= 64;
            if (mask == 0)
                continue;
            bool nearWater = false;
            for (const MapSnapshot::Plot* p : {northWest, northEast, southEast, southWest})
                nearWater = nearWater || (p && p->water);

            // The two lists are reused between corners and must be emptied, or pieces matching an
            // earlier mask would be picked here.
            plain.clear();
            deltas.clear();
            for (const MapSnapshot::RiverModel& river : s.riverModels)
                for (int32_t r : rotationsOf(river))
                    if (rotateMask(river.connections, r) == mask)
                        (river.delta != 0 ? deltas : plain).push_back({&river, r});
            // A river's end beside water opens into its delta, the straight one when there is one.
            const bool end = (mask & (mask - 1)) == 0;
            if (end && nearWater && !deltas.empty()) {
                // The first match stands if no straight delta fits.
                Candidate chosen = deltas.front();
                for (const Candidate& c : deltas)
                    if (c.model->delta == 1) {
                        chosen = c;
                        break;
                    }
                // The delta replaces the plain candidates, so the pick below can't choose an
                // ordinary end piece. Anywhere else the deltas are ignored.
                plain.assign(1, chosen);
            }
            if (plain.empty())
                continue;
            const Candidate& pick = plain[hash2(uint32_t(e), uint32_t(n), 31) % uint32_t(plain.size())];
            placeTerrainPiece(pick.model->modelFile, float(e) * P, float(n) * P, pick.rotation, riverLift);
        }
    }
}

// Joins a plot to each neighbour that has a route of any type, but takes the pieces from the
// plot's own route type. One piece for the whole mask is preferred.
void MapView::Impl::placeRoute(int32_t x, int32_t y, const MapSnapshot::Plot& plot)
{
    const MapSnapshot& s = snapshot;
    // Entry k is the neighbour for bit k of the connections, clockwise from north, so the order
    // can't be changed alone.
    static constexpr int32_t offsets[8][2] = {{0, 1},  {1, 1},   {1, 0},  {1, -1},
                                              {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
    int32_t mask = 0;
    for (int32_t k = 0; k < 8; ++k) {
        const MapSnapshot::Plot* neighbour = s.plot(x + offsets[k][0], y + offsets[k][1]);
        if (neighbour && neighbour->route >= 0)
            mask |= 1 << k;
    }
    const float px = (float(x) + 0.5f) * s.plotSize, py = (float(y) + 0.5f) * s.plotSize;
    // A plot with no connected neighbour asks for mask 0, which only a piece without connections
    // can meet.
    if (const auto [route, rotation] = findRouteModel(plot, mask); route) {
        placeTerrainPiece(route->modelFile, px, py, rotation, routeLift);
        return;
    }
    // No piece joins them all: one single-direction piece per connected neighbour.
    for (int32_t k = 0; k < 8; ++k)
        if (mask & (1 << k))
            if (const auto [route, rotation] = findRouteModel(plot, 1 << k); route)
                placeTerrainPiece(route->modelFile, px, py, rotation, routeLift);
}

// Returns the first piece in catalogue order that fits and loads, with its rotation, or null. The
// pointer leads into snapshot.routeModels, so it must not be kept once that list changes.
std::pair<const MapSnapshot::RouteModel*, int32_t>
MapView::Impl::findRouteModel(const MapSnapshot::Plot& plot, int32_t mask)
{
    for (const MapSnapshot::RouteModel& route : snapshot.routeModels) {
        if (route.routeType != plot.route)
            continue;
        for (int32_t r : rotationsOf(route)) {
            if (rotateMask(route.connections, r) != mask)
                continue;
            // A catalogue may list pieces its art leaves out: those are passed over without a word.
            if (leavesAssetFolders(route.modelFile) ||
                !resolver.resolveKey(assets::AssetResolver::normalizeKey(route.modelFile)))
                continue;
            // A model that fails to load doesn't end the search; a later entry may still fit.
            if (model(route.modelFile, ""))
                return {&route, r};
        }
    }
    return {nullptr, 0};
}

// Lays a river or route piece at a point, clockwise by the given degrees. Node heights hold only
// the lift, not the ground, which is why onGround is set.
void MapView::Impl::placeTerrainPiece(const std::string& path, float x, float y, int32_t degrees, float lift)
{
    Model* m = model(path, "");
    if (!m)
        return;
    Instance instance;
    instance.model = m;
    // Half the turn in radians, negated for clockwise: 90 degrees gives -pi/4.
    const float h = -float(degrees) * pi / 360;
    instance.transform.rotation = quatToMatrix({std::cos(h), 0, 0, std::sin(h)});
    instance.transform.translation = {x, y, lift}; // heights are measured from the terrain when drawn
    instance.nodeWorld.resize(m->restWorld.size());
    for (size_t i = 0; i < m->restWorld.size(); ++i)
        instance.nodeWorld[i] = compose(instance.transform, m->restWorld[i]);
    // Culling needs the real height, so unlike the transform the sphere includes the ground.
    instance.centre = {x, y, groundHeight(x, y)};
    // The sphere sits on the piece's point, not on the middle of its box, and gets a fifth of a
    // plot as slack: 24 at a plot size of 120.
    instance.radius = boundsRadius(m->bounds) + 0.2f * snapshot.plotSize;
    instance.neverCulled = boundsEmpty(m->bounds);
    instance.onGround = 1;
    improvementInstances.push_back(std::move(instance));
}

// Places an improvement or bonus model, looping or still. An index outside modelArt, which
// includes -1, places nothing. The hash is used only for the loop's starting phase.
void MapView::Impl::placeArtModel(int32_t art, render::Vec3 point, float angle, uint32_t hash)
{
    if (art < 0 || size_t(art) >= snapshot.modelArt.size())
        return;
    const MapSnapshot::ModelArt& a = snapshot.modelArt[size_t(art)];
    Model* m = model(a.nif, a.kfm);
    if (!m)
        return;
    point[2] = groundHeight(point[0], point[1]);
    const render::Transform placement = placementTransform(point, angle, a.scale);
    // Only models with an idle clip take this way. Their nodeWorld stays empty, since no resting
    // pose is worked out for them.
    if (m->clip(sequence::idle)) {
        // Works in a loop: drawn posed every frame, each copy at its own point of the loop.
        Instance instance;
        instance.model = m;
        instance.transform = placement;
        if (boundsEmpty(m->bounds)) {
            instance.neverCulled = true;
            instance.centre = point;
            instance.radius = 1;
        } else {
            const render::Bounds& b = m->bounds;
            // The same sphere as addInstance makes, repeated here because that method isn't called
            // for animated models.
            const render::Vec3 mid = rotate(placement.rotation, {(b.min[0] + b.max[0]) / 2 * a.scale,
                                                                 (b.min[1] + b.max[1]) / 2 * a.scale,
                                                                 (b.min[2] + b.max[2]) / 2 * a.scale});
            instance.centre = {mid[0] + point[0], mid[1] + point[1], mid[2] + point[2]};
            instance.radius = boundsRadius(b) * a.scale + 1;
        }
        instance.animated = 1;
        instance.phase = unit(hash) * 10;
        improvementInstances.push_back(std::move(instance));
        return;
    }
    // A still model goes through addInstance, which also sets its separate pieces on the terrain.
    improvementInstances.push_back(addInstance(*m, placement, render::Transform{}));
}

// Hides the feature pieces that stand inside a disc cut by an improvement, river or route model.
// Both lists must be complete first. The discs are sorted by plot so that each piece is tested
// against nearby ones only.
void MapView::Impl::buildClearings()
{
    const MapSnapshot& s = snapshot;
    const float P = s.plotSize;
    auto column = [&s, P](float x) {
        int32_t c = int32_t(std::floor(x / P));
        if (s.wrapX && s.width > 0)
            c = (c % s.width + s.width) % s.width;
        return c;
    };
    std::unordered_map<int32_t, std::vector<std::array<float, 4>>> discs;
    for (const Instance& instance : improvementInstances) {
        const render::Transform& t = instance.transform;
        for (const auto& cut : instance.model->cutParts) {
            // A cut part is a point and a radius in the model's space; the point takes the whole
            // transform, the radius only the scale.
            const render::Vec3 at = applyTransform(t, {cut[0], cut[1], cut[2]});
            const int32_t key = column(at[0]) + int32_t(std::floor(at[1] / P)) * s.width;
            discs[key].push_back({at[0], at[1], at[2], cut[3] * t.scale});
        }
    }
    if (discs.empty())
        return;
    for (Instance& feature : featureInstances) {
        const Model& m = *feature.model;
        if (m.groundNode < 0)
            continue;
        // A cut only clears entries, so the mask must start from what is shown now: the instance's
        // own mask, or the model's resting one if it has none.
        std::vector<uint8_t> mask = feature.nodeMask.empty() ? m.restShown : feature.nodeMask;
        bool cut = false;
        for (size_t i = 0; i < feature.nodeWorld.size() && i < m.scene.nodes.size(); ++i) {
            if (m.scene.nodes[i].parent != m.groundNode)
                continue;
            const float x = feature.nodeWorld[i].translation[0], y = feature.nodeWorld[i].translation[1];
            bool hit = false;
            // Looks at the piece's own plot and the eight around it, which is enough for discs no
            // wider in radius than one plot.
            for (int dy = -1; dy <= 1 && !hit; ++dy) {
                for (int dx = -1; dx <= 1 && !hit; ++dx) {
                    const int32_t key =
                        column(x + float(dx) * P) + int32_t(std::floor((y + float(dy) * P) / P)) * s.width;
                    const auto found = discs.find(key);
                    if (found == discs.end())
                        continue;
                    for (const auto& d : found->second)
                        if (d[3] > std::hypot(x - d[0], y - d[1])) {
                            hit = true;
                            break;
                        }
                }
            }
            if (!hit)
                continue;
            cut = true;
            // The whole branch goes with its root, or parts of the removed piece would be left
            // standing.
            for (size_t j = 0; j < mask.size() && j < m.branchRoot.size(); ++j)
                if (m.branchRoot[j] == int32_t(i))
                    mask[j] = 0;
        }
        // Untouched features keep the mask they had, often an empty one, instead of a needless
        // copy.
        if (cut)
            feature.nodeMask = std::move(mask);
    }
}

} // namespace vrn::mapview
