#pragma once
// Starting another program: the counterpart of creating a process with a command line. The arguments go
// over as a vector, never through a shell, so no argument can turn into a command.
#include <filesystem>
#include <string>
#include <vector>

namespace vrn::platform {

// Runs `executable` with `arguments` (after the executable's own path as the first element) in
// `workingFolder`, with this process's environment and only its three standard streams, and waits for it
// to end: its exit code, 128 + the signal that ended it, or -1 when it could not be started.
int runProcess(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
               const std::filesystem::path& workingFolder);

} // namespace vrn::platform
