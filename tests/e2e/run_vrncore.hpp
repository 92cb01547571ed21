#pragma once
// Runs the vrncore executable as a player would and captures what it prints.
#include <map>
#include <string>
#include <vector>

namespace vrn::test {

struct RunResult
{
    int exitCode = -1; // 128 + the signal when a signal ended the run
    int signal = 0;    // the signal that ended the run, 0 when it exited
    std::string out;
    std::string err;
};

// Runs vrncore with `arguments` in `workingFolder` (the current one when empty); `environment` entries
// are set (an empty value removes the variable). Never goes through a shell.
RunResult runVrncore(const std::vector<std::string>& arguments,
                     const std::map<std::string, std::string>& environment = {},
                     const std::string& workingFolder = {});

// The same for another executable of the build.
RunResult runProgram(const std::string& executable, const std::vector<std::string>& arguments,
                     const std::map<std::string, std::string>& environment = {},
                     const std::string& workingFolder = {});

} // namespace vrn::test
