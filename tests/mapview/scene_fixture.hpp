/*
 * Keeps type names and bodies in two parallel lists, so a block's index is its place in them and
 * can be linked to while its body is still empty. Tests add blocks through the helpers or pair
 * reserve with a later set, then call file, which writes the lists out and parses the bytes back.
 * The public writer w also encodes the bodies, so bodies and file share its settings.
 */
#pragma once
// NIF files for the scene, clip and particle tests, made with the project's NIF writer. Blocks may link
// forwards: an index is reserved before its body is written.
#include "animation_blocks.hpp"
#include "blocks.hpp"
#include "effect_blocks.hpp"
#include "nif/file.hpp"
#include "texturing_blocks.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace nw = vrn::nifwriter;

class NifFixture
{
public:
    nw::NifWriter w{nw::usualVersion};

    int32_t reserve(const std::string& type)
    {
        types_.push_back(type);
        bodies_.emplace_back();
        return int32_t(types_.size() - 1);
    }
    void set(int32_t block, nw::Bytes body) { bodies_[size_t(block)] = std::move(body); }
    int32_t add(const std::string& type, nw::Bytes body)
    {
        const int32_t block = reserve(type);
        set(block, std::move(body));
        return block;
    }

    // Works on a copy of w, so one fixture can be written several times. A block that was reserved
    // but never set makes value() throw.
    nw::Bytes bytes(const std::vector<int32_t>& roots) const
    {
        nw::NifWriter writer = w;
        for (size_t i = 0; i < types_.size(); ++i)
            writer.add(types_[i], bodies_[i].value());
        return writer.file(roots);
    }
    // The file must read completely.
    std::shared_ptr<const vrn::nif::File> file(const std::vector<int32_t>& roots = {0}) const
    {
        const nw::Bytes data = bytes(roots);
        auto parsed = std::make_shared<vrn::nif::File>(vrn::nif::parseFile(data.data(), data.size()));
        EXPECT_FALSE(parsed->error.has_value()) << parsed->error.value_or("");
        return parsed;
    }

    // A node with the given children.
    int32_t node(const std::string& name, std::vector<int32_t> children = {},
                 nw::Vec3 translation = {0, 0, 0}, uint16_t flags = 0)
    {
        nw::Node n;
        n.name = name;
        n.children = std::move(children);
        n.translation = translation;
        n.flags = flags;
        return add("NiNode", nw::node(w, n));
    }

    // A shape of one triangle per three vertices given; its data follows it.
    int32_t triangleShape(const std::string& name, std::vector<nw::Vec3> vertices,
                          std::vector<int32_t> properties = {}, int32_t skin = -1,
                          std::vector<int32_t> extraData = {}, std::vector<nw::Tri> triangles = {})
    {
        // Reserved before its data is added, which puts the shape first although its body needs
        // the data's index.
        const int32_t shape = reserve("NiTriShape");
        nw::TriShapeData data;
        data.vertexCount = uint16_t(vertices.size());
        data.vertices = std::move(vertices);
        // Vertices left over from a group of three get no triangle: with four, only {0, 1, 2} is
        // made, as i = 3 fails 3 + 2 < 4.
        if (triangles.empty())
            for (uint16_t i = 0; i + 2 < data.vertexCount; i += 3)
                triangles.push_back({i, uint16_t(i + 1), uint16_t(i + 2)});
        data.triangleCount = uint16_t(triangles.size());
        data.triangles = std::move(triangles);
        nw::Geometry g;
        g.name = name;
        g.properties = std::move(properties);
        g.skinInstance = skin;
        g.extraData = std::move(extraData);
        g.data = add("NiTriShapeData", nw::triShapeData(w, data));
        set(shape, nw::triShape(w, g));
        return shape;
    }

private:
    std::vector<std::string> types_;
    std::vector<std::optional<nw::Bytes>> bodies_;
};
