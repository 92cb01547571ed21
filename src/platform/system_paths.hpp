#pragma once
// Where the operating system keeps the running executable and the user's documents.
#include <filesystem>

namespace vrn::platform {

// The running executable's full path; empty when the system cannot tell.
std::filesystem::path executablePath();

// $XDG_DOCUMENTS_DIR, else $HOME/Documents; empty when neither variable is set.
std::filesystem::path documentsFolder();

} // namespace vrn::platform
