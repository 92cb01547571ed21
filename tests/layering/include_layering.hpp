#pragma once
// The include layering of the house and the includes that run back up it. The arrows come from the build
// (cmake/VrnLayering.cmake writes them from the link lists), so the check follows folders as they move:
// - a folder of src/ includes its own files and those of the libraries it links, directly or through them,
//   and the game-core SDK; never tests/;
// - gamecore/sdk includes only itself: both the engine and any game core build from it alone;
// - bench/ never includes tests/;
// - a test folder includes src/, gamecore/sdk, its own files, tests/support and the project's writers in
//   tools/; never another test folder.
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vrn::test {

struct Layering
{
    std::filesystem::path root;
    // In-tree folders includes are searched in, after the including file's own folder.
    std::vector<std::filesystem::path> includeFolders;
    // Folders of test executables, relative to the root; a file belongs to the deepest one holding it,
    // else to its folder right under tests/.
    std::vector<std::string> testFolders;
    // Each folder of src/ that a library or the executable is built from, and the folders of the
    // libraries it links.
    std::map<std::string, std::set<std::string>> links;
};

// Throws std::runtime_error when the file cannot be read or a line is not understood.
Layering readLayering(const std::filesystem::path& file);

struct BackwardInclude
{
    std::string file; // relative to the root
    int line = 0;
    std::string include;
    std::string reason;
};

// Every include in src/, gamecore/sdk, bench/ and tests/ that breaks the layering, in file order.
std::vector<BackwardInclude> backwardIncludes(const Layering& layering);

std::string describe(const BackwardInclude& include);

// Folders of one tree that include each other, directly or around a loop: whatever the link lists allow,
// the folders of a tree form a layering only when their includes have no cycle.
struct IncludeCycle
{
    std::vector<std::string> folders; // relative to the root, sorted
    // One include for every arrow between two of the folders: "file:line includes name".
    std::vector<std::string> arrows;
};

// The cycles among the folders of `tree` (relative to the root, "src" or "gamecore/core"): a file belongs to
// the deepest library folder of the layering that holds it, else to the folder right under the tree.
std::vector<IncludeCycle> includeCycles(const Layering& layering, const std::string& tree);

std::string describe(const IncludeCycle& cycle);

} // namespace vrn::test
