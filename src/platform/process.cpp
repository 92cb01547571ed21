#include "platform/process.hpp"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vrn::platform {

namespace {

// The spawn attributes and file actions live exactly as long as one start.
class SpawnSetup
{
public:
    SpawnSetup()
    {
        actionsReady_ = posix_spawn_file_actions_init(&actions) == 0;
        attributesReady_ = posix_spawnattr_init(&attributes) == 0;
    }
    ~SpawnSetup()
    {
        if (actionsReady_)
            posix_spawn_file_actions_destroy(&actions);
        if (attributesReady_)
            posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    bool ready() const { return actionsReady_ && attributesReady_; }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;

private:
    bool actionsReady_ = false;
    bool attributesReady_ = false;
};

// The new process's id, or 0 when it could not be started.
pid_t spawnProcess(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                   const std::filesystem::path& workingFolder)
{
    SpawnSetup setup;
    if (!setup.ready())
        return false;
    // Only the standard streams go over: open files, sockets and the interpreter's descriptors stay ours.
    if (posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3) != 0)
        return false;
    if (!workingFolder.empty() &&
        posix_spawn_file_actions_addchdir_np(&setup.actions, workingFolder.c_str()) != 0)
        return false;
    // A fresh program starts with the default signal handling, whatever this one installed or blocked.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    if (posix_spawnattr_setsigmask(&setup.attributes, &none) != 0 ||
        posix_spawnattr_setsigdefault(&setup.attributes, &all) != 0 ||
        posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) != 0)
        return false;

    std::vector<std::string> texts;
    texts.reserve(arguments.size() + 1);
    texts.push_back(executable.string());
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(texts.size() + 1);
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    pid_t child = 0;
    if (posix_spawn(&child, executable.c_str(), &setup.actions, &setup.attributes, argv.data(), environ) != 0)
        return 0;
    return child;
}

} // namespace

int runProcess(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
               const std::filesystem::path& workingFolder)
{
    const pid_t child = spawnProcess(executable, arguments, workingFolder);
    if (child == 0)
        return -1;
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

} // namespace vrn::platform
