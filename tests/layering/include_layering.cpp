#include "include_layering.hpp"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace vrn::test {

namespace {

// The trees whose includes are checked, relative to the root.
constexpr const char* checkedTrees[] = {"src", "gamecore/sdk", "bench", "tests"};
constexpr const char* sourceExtensions[] = {".h", ".hpp", ".c", ".cpp", ".inc", ".inl"};

bool isUnder(const std::string& path, const std::string& folder)
{
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              path[folder.size()] == '/');
}

// The deepest of the folders that holds the path; empty when none does.
std::string deepestHolder(const std::string& path, const auto& folders)
{
    std::string best;
    for (const std::string& folder : folders) {
        if (isUnder(path, folder) && folder.size() >= best.size())
            best = folder;
    }
    return best;
}

std::string testFolderOf(const Layering& layering, const std::string& path)
{
    std::string folder = deepestHolder(path, layering.testFolders);
    if (!folder.empty())
        return folder;
    const size_t slash = path.find('/', std::string_view("tests/").size());
    return slash == std::string::npos ? std::string("tests") : path.substr(0, slash);
}

bool isSourceFile(const fs::path& path)
{
    const std::string extension = path.extension().string();
    return std::ranges::find(sourceExtensions, extension, [](const char* e) { return std::string(e); }) !=
           std::end(sourceExtensions);
}

struct Include
{
    int line = 0;
    std::string name;
    bool quoted = false;
};

std::vector<Include> readIncludes(const fs::path& file)
{
    static const std::regex directive(R"(^\s*#\s*include\s*(["<])([^">]+)[">])");
    std::ifstream in(file);
    std::vector<Include> found;
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        std::smatch match;
        if (std::regex_search(text, match, directive))
            found.push_back({line, match[2].str(), match[1].str() == "\""});
    }
    return found;
}

// The project file an include names, relative to the root, searched as the compiler searches: a quoted
// name first beside the including file, then the include folders. Empty for a file outside the project
// (the standard library, system and package headers).
std::string resolve(const Layering& layering, const fs::path& includer, const Include& include)
{
    std::vector<fs::path> candidates;
    if (include.quoted)
        candidates.push_back(includer.parent_path() / include.name);
    for (const fs::path& folder : layering.includeFolders)
        candidates.push_back(folder / include.name);
    for (const fs::path& candidate : candidates) {
        std::error_code error;
        if (!fs::is_regular_file(candidate, error))
            continue;
        const fs::path relative = candidate.lexically_normal().lexically_relative(layering.root);
        if (relative.empty() || *relative.begin() == "..")
            return {};
        return relative.generic_string();
    }
    return {};
}

class Checker
{
public:
    explicit Checker(const Layering& layering) : layering_(layering)
    {
        for (const auto& [folder, linked] : layering.links) {
            folders_.insert(folder);
            folders_.insert(linked.begin(), linked.end());
        }
    }

    // Empty when the arrow from the including file to the included one is allowed.
    std::string reason(const std::string& from, const std::string& to) const
    {
        if (isUnder(from, "gamecore/sdk"))
            return isUnder(to, "gamecore/sdk") ? "" : "the SDK includes nothing outside gamecore/sdk";
        if (isUnder(from, "src"))
            return sourceReason(from, to);
        if (isUnder(from, "bench"))
            return isUnder(to, "tests") ? "benchmarks include nothing of tests/" : "";
        if (isUnder(from, "tests"))
            return testReason(from, to);
        return {};
    }

private:
    std::string sourceReason(const std::string& from, const std::string& to) const
    {
        if (isUnder(to, "tests"))
            return "the engine includes nothing of tests/";
        if (isUnder(to, "gamecore/sdk"))
            return {};
        const std::string own = deepestHolder(from, folders_);
        const std::string target = deepestHolder(to, folders_);
        if (!own.empty() && own == target)
            return {};
        const auto links = layering_.links.find(own);
        if (links != layering_.links.end() && !target.empty() && links->second.contains(target))
            return {};
        if (target.empty())
            return "no library of the build holds " + to;
        return (own.empty() ? from : own) + " does not link the library of " + target;
    }

    std::string testReason(const std::string& from, const std::string& to) const
    {
        if (isUnder(to, "src") || isUnder(to, "gamecore/sdk") || isUnder(to, "tests/support") ||
            isUnder(to, "tools"))
            return {};
        const std::string own = testFolderOf(layering_, from);
        if (isUnder(to, "tests") && testFolderOf(layering_, to) == own)
            return {};
        return own + " includes only src/, gamecore/sdk, its own folder, tests/support and tools/";
    }

    const Layering& layering_;
    std::set<std::string> folders_;
};

} // namespace

Layering readLayering(const fs::path& file)
{
    std::ifstream in(file);
    if (!in)
        throw std::runtime_error("cannot read the layering file " + file.string());
    Layering layering;
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        std::istringstream words(text);
        std::string kind;
        if (!(words >> kind))
            continue;
        std::string value;
        if (kind == "root" && words >> value) {
            layering.root = value;
        } else if (kind == "include" && words >> value) {
            layering.includeFolders.emplace_back(value);
        } else if (kind == "tests" && words >> value) {
            layering.testFolders.push_back(value);
        } else if (kind == "folder" && words >> value) {
            auto& linked = layering.links[value];
            for (std::string folder; words >> folder;)
                linked.insert(folder);
        } else {
            throw std::runtime_error(file.string() + ":" + std::to_string(line) +
                                     ": not understood: " + text);
        }
    }
    if (layering.root.empty())
        throw std::runtime_error(file.string() + " names no root folder");
    return layering;
}

std::vector<BackwardInclude> backwardIncludes(const Layering& layering)
{
    const Checker checker(layering);
    std::vector<fs::path> files;
    for (const char* tree : checkedTrees) {
        std::error_code error;
        for (fs::recursive_directory_iterator it(layering.root / tree, error), end; !error && it != end;
             it.increment(error)) {
            if (it->is_regular_file() && isSourceFile(it->path()))
                files.push_back(it->path());
        }
    }
    std::ranges::sort(files);

    std::vector<BackwardInclude> found;
    for (const fs::path& file : files) {
        const std::string from = file.lexically_relative(layering.root).generic_string();
        for (const Include& include : readIncludes(file)) {
            const std::string to = resolve(layering, file, include);
            if (to.empty())
                continue;
            if (std::string reason = checker.reason(from, to); !reason.empty())
                found.push_back({from, include.line, include.name, std::move(reason)});
        }
    }
    return found;
}

namespace {

// The folder of the tree a file counts to.
std::string cycleFolderOf(const Layering& layering, const std::string& tree, const std::string& path)
{
    std::vector<std::string> libraries;
    for (const auto& [folder, linked] : layering.links)
        if (isUnder(folder, tree))
            libraries.push_back(folder);
    std::string folder = deepestHolder(path, libraries);
    if (!folder.empty())
        return folder;
    const size_t start = tree.size() + 1;
    const size_t slash = path.find('/', start);
    return slash == std::string::npos ? tree : path.substr(0, slash);
}

// Tarjan's strongly connected components over the folder graph; the ones of more than one folder are the
// cycles.
class Components
{
public:
    explicit Components(const std::map<std::string, std::set<std::string>>& arrows) : arrows_(arrows)
    {
        for (const auto& [folder, targets] : arrows)
            if (!index_.contains(folder))
                visit(folder);
    }

    std::vector<std::vector<std::string>> cycles;

private:
    void visit(const std::string& folder)
    {
        index_[folder] = low_[folder] = next_++;
        stack_.push_back(folder);
        onStack_.insert(folder);
        if (const auto found = arrows_.find(folder); found != arrows_.end()) {
            for (const std::string& target : found->second) {
                if (!index_.contains(target)) {
                    visit(target);
                    low_[folder] = std::min(low_[folder], low_[target]);
                } else if (onStack_.contains(target)) {
                    low_[folder] = std::min(low_[folder], index_[target]);
                }
            }
        }
        if (low_[folder] != index_[folder])
            return;
        std::vector<std::string> component;
        std::string member;
        do {
            member = stack_.back();
            stack_.pop_back();
            onStack_.erase(member);
            component.push_back(member);
        } while (member != folder);
        if (component.size() > 1) {
            std::ranges::sort(component);
            cycles.push_back(std::move(component));
        }
    }

    const std::map<std::string, std::set<std::string>>& arrows_;
    std::map<std::string, int> index_, low_;
    std::vector<std::string> stack_;
    std::set<std::string> onStack_;
    int next_ = 0;
};

} // namespace

std::vector<IncludeCycle> includeCycles(const Layering& layering, const std::string& tree)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(layering.root / tree, error), end; !error && it != end;
         it.increment(error))
        if (it->is_regular_file() && isSourceFile(it->path()))
            files.push_back(it->path());
    std::ranges::sort(files);

    std::map<std::string, std::set<std::string>> arrows;
    // The first include seen for each arrow, as the example the report names.
    std::map<std::pair<std::string, std::string>, std::string> examples;
    for (const fs::path& file : files) {
        const std::string from = file.lexically_relative(layering.root).generic_string();
        const std::string own = cycleFolderOf(layering, tree, from);
        for (const Include& include : readIncludes(file)) {
            const std::string to = resolve(layering, file, include);
            if (to.empty() || !isUnder(to, tree))
                continue;
            const std::string target = cycleFolderOf(layering, tree, to);
            if (target == own)
                continue;
            arrows[own].insert(target);
            examples.try_emplace({own, target},
                                 from + ":" + std::to_string(include.line) + " includes " + include.name);
        }
    }

    std::vector<IncludeCycle> found;
    for (std::vector<std::string>& folders : Components(arrows).cycles) {
        IncludeCycle cycle;
        for (const std::string& from : folders)
            for (const std::string& to : folders)
                if (const auto example = examples.find({from, to}); example != examples.end())
                    cycle.arrows.push_back(example->second);
        cycle.folders = std::move(folders);
        found.push_back(std::move(cycle));
    }
    return found;
}

std::string describe(const IncludeCycle& cycle)
{
    std::string text;
    for (const std::string& folder : cycle.folders)
        text += (text.empty() ? "" : ", ") + folder;
    text += " include each other:";
    for (const std::string& arrow : cycle.arrows)
        text += "\n    " + arrow;
    return text;
}

std::string describe(const BackwardInclude& include)
{
    return include.file + ":" + std::to_string(include.line) + ": includes \"" + include.include +
           "\": " + include.reason;
}

} // namespace vrn::test
