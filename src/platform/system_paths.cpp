/*
 * Asks Linux for two locations, the executable through the /proc/self/exe link and the documents
 * folder through the environment; failure gives an empty path, not an exception.
 */
#include "platform/system_paths.hpp"

#include <cstdlib>
#include <system_error>

namespace vrn::platform {

std::filesystem::path executablePath()
{
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
}

std::filesystem::path documentsFolder()
{
    // A variable set to an empty string counts as unset.
    if (const char* documents = std::getenv("XDG_DOCUMENTS_DIR"); documents && *documents)
        return documents;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / "Documents";
    return {};
}

} // namespace vrn::platform
