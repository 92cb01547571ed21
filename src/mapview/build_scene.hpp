#pragma once
// Turns a parsed NIF file into the renderer's Scene. Bad content (links out of range or to blocks of the
// wrong kind, skins that do not match, triangles past the vertices) is skipped, never followed; a file read
// only in part gives what was read and says so in the Scene's messages.
#include "nif/file.hpp"
#include "render/scene.hpp"

namespace vrn::mapview {

render::Scene buildScene(const nif::File& file);

} // namespace vrn::mapview
