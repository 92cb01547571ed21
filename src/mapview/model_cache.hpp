#pragma once
// The map view's models, one per (NIF, KFM) pair for the life of the view: the scene, its GPU model, the
// clips of its animation set, and the tables placement needs (rest pose, ground node, pieces, attachment
// points, clearing markers). A model that fails to load is remembered and never tried again; KF files are
// parsed once and shared between the models that use them.
#include "assets/asset_resolver.hpp"
#include "mapview/map_problems.hpp"
#include "mapview/map_view.hpp"
#include "nif/file.hpp"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>

namespace vrn::render {
class GpuDevice;
} // namespace vrn::render

namespace vrn::mapview {

class ModelCache
{
public:
    ModelCache(render::GpuDevice& device, const assets::AssetResolver& resolver, MapProblems& problems);

    // The loaded model of the paths, or null (an empty NIF path, or a model that failed to load). The
    // pointer stays valid for the life of the cache.
    MapView::Model* model(const std::string& nifPath, const std::string& kfmPath);
    // Fills the model's pieces once.
    void buildParts(MapView::Model& model) const;

    size_t entries() const { return models_.size(); }

private:
    assets::AssetResolver::Location load(MapView::Model& model, const std::string& nifPath);
    void loadClips(MapView::Model& model, const assets::AssetResolver::Location& nif,
                   const std::string& kfmPath);

    render::GpuDevice& device_;
    const assets::AssetResolver& resolver_;
    MapProblems& problems_;
    std::unordered_map<std::string, std::unique_ptr<MapView::Model>> models_;
    std::map<std::string, std::shared_ptr<const nif::File>> kfFiles_;
};

} // namespace vrn::mapview
