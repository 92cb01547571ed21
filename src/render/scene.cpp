/*
 * Answers questions about the node tree without changing it. restPose and hiddenFlags copy out one
 * value per node, in node order; those arrays, as they are or altered, are what worldTransforms
 * and visibility take, again indexed by node. findNode turns a name into such an index.
 */
#include "render/scene.hpp"

#include <limits>

namespace vrn::render {

std::vector<Transform> Scene::restPose() const
{
    std::vector<Transform> pose;
    pose.reserve(nodes.size());
    for (const Node& node : nodes)
        pose.push_back(node.local);
    return pose;
}

std::vector<uint8_t> Scene::hiddenFlags() const
{
    std::vector<uint8_t> flags;
    flags.reserve(nodes.size());
    for (const Node& node : nodes)
        flags.push_back(node.hidden);
    return flags;
}

// Parents come before their children, so one pass in node order sees every parent's answer first.
std::vector<uint8_t> Scene::visibility(const std::vector<uint8_t>& hidden) const
{
    std::vector<uint8_t> visible(nodes.size(), 0);
    // Nodes past the end of a shorter `hidden` stay invisible.
    for (size_t i = 0; i < nodes.size() && i < hidden.size(); ++i) {
        const int32_t parent = nodes[i].parent;
        const bool parentVisible = parent < 0 || (size_t(parent) < i && visible[size_t(parent)]);
        visible[i] = !hidden[i] && parentVisible;
    }
    return visible;
}

std::vector<Transform> Scene::worldTransforms(const std::vector<Transform>& local) const
{
    std::vector<Transform> world(nodes.size());
    for (size_t i = 0; i < nodes.size() && i < local.size(); ++i) {
        const int32_t parent = nodes[i].parent;
        // A parent index not below i has no result yet, so the node counts as a root here, while
        // visibility hides it.
        world[i] = parent < 0 || size_t(parent) >= i ? local[i] : compose(world[size_t(parent)], local[i]);
    }
    return world;
}

int32_t Scene::findNode(std::string_view name) const
{
    // The whole name is tried first, so a node whose own name contains "@#" is still found.
    if (const auto found = names.find(name); found != names.end())
        return found->second.front();
    const size_t marker = name.find("@#");
    if (name.size() < 2 || marker == std::string_view::npos)
        return -1;
    const auto base = names.find(name.substr(0, marker));
    if (base == names.end())
        return -1;
    // Digits that overflow 64 bits read as no number at all: the first node.
    uint64_t n = 0;
    for (size_t i = marker + 2; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) {
        const uint64_t digit = uint64_t(name[i] - '0');
        // Tested before multiplying, as the product could wrap: after 1844674407370955161 a digit
        // 5 still fits, a 6 does not.
        if (n > (std::numeric_limits<uint64_t>::max() - digit) / 10) {
            n = 0;
            break;
        }
        n = n * 10 + digit;
    }
    // With three nodes bearing the base name, "@#2" gives the last and "@#3" gives -1; "@#"
    // without digits gives the first.
    return n < base->second.size() ? base->second[size_t(n)] : -1;
}

} // namespace vrn::render
