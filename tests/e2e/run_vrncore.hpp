#pragma once
// Runs the vrncore executable as a player would and captures what it prints.
#include <map>
#include <string>
#include <vector>

namespace vrn::test {

struct RunResult
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs vrncore with `arguments` in `workingFolder` (the current one when empty); `environment` entries
// are set (an empty value removes the variable). Never goes through a shell.
RunResult runVrncore(const std::vector<std::string>& arguments,
                     const std::map<std::string, std::string>& environment = {},
                     const std::string& workingFolder = {});

} // namespace vrn::test
