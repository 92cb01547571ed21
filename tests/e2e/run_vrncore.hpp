#pragma once
// Runs the vrncore executable as a player would and captures what it prints.
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <sys/types.h>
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

// The environment of a run that plays the sample game headless on the CPU Vulkan driver with the play log
// on, the player's documents (profile, saves) in `documents`.
inline std::map<std::string, std::string> headlessPlay(const std::filesystem::path& documents)
{
    return {{"VRN_TARQ_DIR", VRN_SAMPLE_GAME},
            {"XDG_DOCUMENTS_DIR", documents.string()},
            {"VK_DRIVER_FILES", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json"},
            {"LP_NUM_THREADS", "2"},
            {"VRN_PLAY_LOG", "1"}};
}

// The same for another executable of the build.
RunResult runProgram(const std::string& executable, const std::vector<std::string>& arguments,
                     const std::map<std::string, std::string>& environment = {},
                     const std::string& workingFolder = {});

// A vrncore run that goes on while the test watches it; killed when the object dies before it ended.
class RunningVrncore
{
public:
    RunningVrncore(const std::vector<std::string>& arguments,
                   const std::map<std::string, std::string>& environment,
                   const std::string& workingFolder = {});
    ~RunningVrncore();
    RunningVrncore(const RunningVrncore&) = delete;
    RunningVrncore& operator=(const RunningVrncore&) = delete;

    // What it printed on its standard output so far.
    std::string out() const;
    // Waits until its output holds `text` or the run ended; true when the text came.
    bool waitForOutput(const std::string& text, std::chrono::milliseconds limit) const;
    // Waits for its end; kills it when it takes longer than `limit` (the result then names the signal).
    RunResult finish(std::chrono::milliseconds limit);
    void kill();
    // Stops the run where it is until resume(): input sent meanwhile waits in its queue, as it does
    // behind a frame that takes long.
    void pause();
    void resume();

private:
    bool ended();
    pid_t pid_ = 0;
    bool ended_ = false;
    int status_ = 0;
    std::string outPath_;
    std::string errPath_;
};

} // namespace vrn::test
