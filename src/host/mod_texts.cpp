/*
 * Derives the three spellings of a mod from one argument. The separators are unified first, then
 * the path is normalised, and only then is the name turned back to backslashes. An absolute
 * argument keeps a real path for the folder text, while a relative one uses the name for both.
 */
#include "host/mod_texts.hpp"

#include "platform/text.hpp"

#include <algorithm>

namespace fs = std::filesystem;

namespace {

fs::path withSlashes(const fs::path& argument)
{
    std::string text = vrn::platform::pathUtf8(argument);
    std::replace(text.begin(), text.end(), '\\', '/');
    return fs::path(text);
}

// "Mods/Foo/" has an empty last component, so its parent is "Mods/Foo". The bare root has no
// relative part and stays "/".
fs::path withoutTrailingSeparator(fs::path path)
{
    if (!path.has_filename() && path.has_relative_path())
        path = path.parent_path();
    return path;
}

std::string withBackslashes(const fs::path& path)
{
    std::string text = vrn::platform::pathUtf8(path);
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

} // namespace

bool isAbsoluteModArgument(const fs::path& argument)
{
    const std::string text = vrn::platform::pathUtf8(argument);
    return !text.empty() && text.front() == '/';
}

// With "/opt/Foo/" the folder is "/opt/Foo", the name "Mods\Foo\" and the folder text "/opt/Foo/".
ModTexts deriveModTexts(const fs::path& expansionFolder, const fs::path& argument)
{
    const fs::path spelled = withSlashes(argument);
    ModTexts texts;
    if (isAbsoluteModArgument(argument)) {
        texts.folder = withoutTrailingSeparator(spelled.lexically_normal());
        texts.name = "Mods\\" + vrn::platform::pathUtf8(texts.folder.filename());
        // The folder text stays a path this system can open, so it keeps its own separator.
        texts.folderText = vrn::platform::pathUtf8(texts.folder);
        if (texts.folderText.back() != '/')
            texts.folderText += '/';
    } else {
        texts.folder = withoutTrailingSeparator((expansionFolder / spelled).lexically_normal());
        texts.name = withBackslashes(spelled.lexically_normal());
    }
    if (texts.name.empty() || texts.name.back() != '\\')
        texts.name += '\\';
    // Copied only now, so that the folder text gets the closing backslash too.
    if (!isAbsoluteModArgument(argument))
        texts.folderText = texts.name;
    return texts;
}
