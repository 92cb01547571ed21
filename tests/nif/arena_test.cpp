/*
 * Checks where parsed NIF data lives and how long it lasts, first on a bare Arena and then through
 * whole files. A parsed File owns an arena, and its block list and the containers inside its
 * blocks carry a pointer to that arena in their allocators. Copies into containers made outside
 * must carry a null arena instead, and moving a File must take the arena along with the blocks.
 * The last test covers the switch behind this: makeBlock follows the current arena, which an
 * ArenaScope sets and puts back.
 */
#include "model.hpp"
#include "nif/geometry.hpp"
#include "nif/node.hpp"
#include "nif_fixture.hpp"

#include <cstring>

using namespace vrn::nif;

TEST(NifArena, HandsOutAlignedMemoryThatNoLaterRequestOverwrites)
{
    // Small requests, odd sizes and alignments, and requests larger than the first chunk or any chunk
    // before them.
    const struct
    {
        size_t bytes, alignment;
    } requests[] = {{1, 1},  {3, 2},   {40, 8},     {7, 16}, {100, 4}, {1000, 64},  {5000, 8}, {2, 1},
                    {24, 8}, {64, 32}, {20000, 16}, {1, 1},  {300, 8}, {100000, 4}, {12, 4},   {36, 4}};
    Arena arena(256);
    std::vector<std::pair<unsigned char*, size_t>> taken;
    for (size_t i = 0; i < std::size(requests); ++i) {
        auto* p = static_cast<unsigned char*>(arena.take(requests[i].bytes, requests[i].alignment));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % requests[i].alignment, 0u) << i;
        // Each request gets its own fill value, from 1 to 16, so none is zero like untouched
        // memory might be. The values must fit in a byte: with more than 255 requests memset would
        // cut them down and the comparison below would fail.
        std::memset(p, int(i + 1), requests[i].bytes);
        taken.emplace_back(p, requests[i].bytes);
    }
    // Checked only after the last request, since a later one could overwrite an earlier one. If
    // request 3 overlapped request 1, a 4 would turn up where a 2 belongs.
    for (size_t i = 0; i < taken.size(); ++i)
        for (size_t k = 0; k < taken[i].second; ++k)
            ASSERT_EQ(taken[i].first[k], i + 1) << "request " << i << " byte " << k;
}

TEST(NifArena, AFileKeepsItsObjectsInItsArenaAndCopiesMadeAfterwardsOutliveIt)
{
    nw::ModelOptions options;
    options.columns = 4;
    options.rows = 4;
    const nw::Model model = nw::skinnedModel(options);

    // These are built before the file exists, so their allocators have no arena. The assignments
    // below must copy the elements without taking over the source's allocator, or the checks after
    // the inner scope would read freed memory.
    List<Link> children;
    Array<Vector3> vertices;
    Text name;
    // Standard containers never touch the arena, so they serve as an independent record of what
    // was read.
    std::vector<Link> readChildren;
    std::string readName;
    {
        File parsed = parseComplete(model.bytes);
        // The file can be moved (callers keep it in a shared pointer) without its blocks moving.
        File file = std::move(parsed);
        ASSERT_NE(file.arena, nullptr);
        const NiNode* root = nullptr;
        const NiTriShapeData* mesh = nullptr;
        // Keeps the first block of each class. The pointers do not own anything and are valid only
        // while the file lives.
        for (const auto& block : file.blocks) {
            if (root == nullptr)
                root = dynamic_cast<const NiNode*>(block.get());
            if (mesh == nullptr)
                mesh = dynamic_cast<const NiTriShapeData*>(block.get());
        }
        ASSERT_TRUE(root && mesh);
        ASSERT_FALSE(root->children.empty());
        ASSERT_FALSE(mesh->vertices.empty());
        EXPECT_EQ(root->children.get_allocator().arena, file.arena.get());
        EXPECT_EQ(mesh->vertices.get_allocator().arena, file.arena.get());
        EXPECT_EQ(file.blocks.get_allocator().arena, file.arena.get());

        readChildren.assign(root->children.begin(), root->children.end());
        readName = std::string(root->name) + std::string(20, 'x');
        children = root->children;
        vertices = mesh->vertices;
        name = root->name + Text(20, 'x'); // long enough to leave the string's own buffer
        EXPECT_EQ(children.get_allocator().arena, nullptr);
        EXPECT_EQ(vertices.get_allocator().arena, nullptr);
        EXPECT_EQ(name.get_allocator().arena, nullptr);
    }
    // The file and its arena are gone; the copies still hold what was read.
    EXPECT_EQ(children, readChildren);
    EXPECT_EQ(vertices.size(), size_t(model.vertexCount));
    EXPECT_EQ(name, readName);
}

TEST(NifArena, AFileAssignedOverAnotherHoldsTheNewContentWhole)
{
    nw::ModelOptions small;
    small.columns = small.rows = 2;
    nw::ModelOptions large;
    large.bones = 6;
    const nw::Model first = nw::skinnedModel(small), second = nw::skinnedModel(large);
    File file = parseComplete(first.bytes);
    File replacement = parseComplete(second.bytes);
    // Noted before the move, because the replacement no longer answers for its arena afterwards.
    // It is only compared, not followed.
    const Arena* arena = replacement.arena.get();
    std::vector<std::string> types(replacement.blockTypes.begin(), replacement.blockTypes.end());

    // The target already holds blocks in an arena of its own, so its old content has to be
    // released before that arena goes.
    file = std::move(replacement);
    EXPECT_EQ(file.arena.get(), arena);
    EXPECT_EQ(file.blocks.size(), size_t(second.blockCount));
    EXPECT_EQ(file.blockTypes, types);
    // The type index leads from a block to its name, so blocks, names and indices must all come
    // from the same file.
    for (size_t i = 0; i < file.blocks.size(); ++i)
        EXPECT_EQ(file.blocks[i]->typeName, file.blockTypes[file.blockTypeIndex[i]]);
    const auto* mesh = dynamic_cast<const NiTriShapeData*>(file.blocks[size_t(second.data)].get());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->vertices.size(), size_t(second.vertexCount));
}

TEST(NifArena, BlocksReadOutsideAFileUseTheHeap)
{
    // A scope left open by earlier code would make the heap check below fail for the wrong reason.
    EXPECT_EQ(currentArena(), nullptr);
    const Block block = makeBlock<NiNode>();
    EXPECT_TRUE(block.get_deleter().onHeap);
    Arena arena(1024);
    {
        const ArenaScope scope(arena);
        // Declared after the scope, so it is destroyed first, while both the scope and the arena
        // still exist.
        const Block inArena = makeBlock<NiNode>();
        EXPECT_FALSE(inArena.get_deleter().onHeap);
        EXPECT_EQ(static_cast<const NiNode&>(*inArena).children.get_allocator().arena, &arena);
    }
    EXPECT_EQ(currentArena(), nullptr);
}
