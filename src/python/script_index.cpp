// The game's scripts by bare module name: the asset layers' files under "python/" first (so they win over
// public maps of the same name), then the .py files lying directly in the public-maps folders.
#include "platform/text.hpp"
#include "python/python_host.hpp"

#include <cctype>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace vrn::python {

namespace {

// Only the bytes 'A' to 'Z' change, so the multi-byte sequences of UTF-8 pass through untouched
// and the result does not depend on the C locale.
std::string lowerBytes(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// A plain file is indexed by its name without ".py", a package by the folder holding its
// __init__.py: "python/ui/panel.py" gives "panel" and "python/ui/__init__.py" gives "ui". The
// names are not folded here, so findScript, which looks up in lower case, relies on the resolver's
// keys being lower case.
void addAssetScripts(const assets::AssetResolver& resolver, PythonHost::ScriptIndex& index)
{
    constexpr std::string_view folder = "python/";
    for (assets::AssetResolver::Location& location : resolver.findAll(".py")) {
        const std::string& key = location.key;
        if (key.size() < folder.size() || key.compare(0, folder.size(), folder) != 0)
            continue;
        const std::size_t slash = key.rfind('/');
        const std::string fileName = key.substr(slash + 1);
        std::string moduleName;
        bool isPackage = false;
        if (fileName == "__init__.py") {
            const std::string packageFolder = key.substr(0, slash);
            const std::size_t parent = packageFolder.rfind('/');
            // "python/__init__.py" itself has no slash left in its folder and becomes the module
            // "python".
            moduleName = parent == std::string::npos ? packageFolder : packageFolder.substr(parent + 1);
            isPackage = true;
        } else {
            moduleName = fileName.substr(0, fileName.size() - 3);
        }
        // The first entry of a name stays. `key` refers into `location`, so it must not be read
        // after this move.
        index.try_emplace(std::move(moduleName), PythonHost::ScriptEntry{std::move(location), isPackage});
    }
}

// A folder that cannot be opened is skipped, while an error in the middle of the listing throws.
void addPublicMaps(const fs::path& folder, PythonHost::ScriptIndex& index)
{
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error)
        return;
    for (const fs::directory_iterator end; entries != end;) {
        const fs::directory_entry& entry = *entries;
        std::error_code statusError;
        const fs::file_status status = entry.status(statusError);
        // An entry that vanished since it was listed, or a link to nothing, is passed over as not
        // being a regular file.
        if (statusError && statusError != std::errc::no_such_file_or_directory)
            throw fs::filesystem_error("directory_entry::status", entry.path(), statusError);
        if (fs::is_regular_file(status) &&
            lowerBytes(platform::pathUtf8(entry.path().extension())) == ".py") {
            const fs::path& path = entry.path();
            assets::AssetResolver::Location location;
            location.key = "publicmaps/" + lowerBytes(platform::pathUtf8(path.filename()));
            location.layer = 0;
            location.path = path;
            index.try_emplace(lowerBytes(platform::pathUtf8(path.stem())),
                              PythonHost::ScriptEntry{location, false});
        }
        entries.increment(error);
        if (error)
            throw fs::filesystem_error("directory_iterator::operator++", folder, error);
    }
}

} // namespace

void PythonHost::buildScriptIndex()
{
    addAssetScripts(*resolver_, scriptIndex_);
    for (const fs::path& folder : publicMapsFolders)
        addPublicMaps(folder, scriptIndex_);
}

// Only the part after the last dot counts, so "Pkg.Sub.Mod" looks up "mod". The result points into
// the index, or is null for an unknown name.
const PythonHost::ScriptEntry* PythonHost::findScript(std::string moduleName) const
{
    moduleName = lowerBytes(std::move(moduleName));
    const std::size_t dot = moduleName.rfind('.');
    if (dot != std::string::npos)
        moduleName.erase(0, dot + 1);
    const auto found = scriptIndex_.find(moduleName);
    return found == scriptIndex_.end() ? nullptr : &found->second;
}

} // namespace vrn::python
