/*
 * Starts a program through posix_spawn with its standard output and error sent to two temporary
 * files, then turns its wait status and the files' text into a RunResult. One path blocks until
 * the program ends; the other keeps the process in an object, so a test can poll the growing
 * output, stop and continue the process, and collect the result later. Both share the same spawn
 * helper, which takes open descriptors that the caller closes afterwards.
 */
#include "run_vrncore.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace vrn::test {
namespace {

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts the program with its standard output and error in the two files; 0 when it could not start.
pid_t spawnProgram(const std::string& executable, const std::vector<std::string>& arguments,
                   const std::map<std::string, std::string>& environment, const std::string& workingFolder,
                   int outFd, int errFd)
{
    // Inherited variables that the map names are left out first, so a set value appears once and
    // an empty value leaves the variable absent.
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (!environment.contains(name))
            env.push_back(text);
    }
    for (const auto& [name, value] : environment)
        if (!value.empty())
            env.push_back(name + "=" + value);

    std::vector<char*> argv{const_cast<char*>(executable.c_str())};
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // The pointers are taken only once env is complete, because a later push_back could reallocate
    // it and leave them dangling.
    std::vector<char*> envp;
    for (auto& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    // The folder change happens in the child before the exec, so a relative executable path is
    // resolved from workingFolder.
    if (!workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    pid_t pid = 0;
    if (posix_spawn(&pid, executable.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

} // namespace

RunResult runVrncore(const std::vector<std::string>& arguments,
                     const std::map<std::string, std::string>& environment, const std::string& workingFolder)
{
    return runProgram(VRNCORE_EXE, arguments, environment, workingFolder);
}

RunResult runProgram(const std::string& executable, const std::vector<std::string>& arguments,
                     const std::map<std::string, std::string>& environment, const std::string& workingFolder)
{
    char outPath[] = "/tmp/vrncore-out-XXXXXX";
    char errPath[] = "/tmp/vrncore-err-XXXXXX";
    const int outFd = mkstemp(outPath);
    const int errFd = mkstemp(errPath);
    RunResult result;
    if (const pid_t pid = spawnProgram(executable, arguments, environment, workingFolder, outFd, errFd)) {
        int status = 0;
        waitpid(pid, &status, 0);
        // A run ended by SIGKILL (9) gives exitCode 137 and signal 9; one that could not start
        // keeps exitCode -1.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    close(outFd);
    close(errFd);
    result.out = slurp(outPath);
    result.err = slurp(errPath);
    std::remove(outPath);
    std::remove(errPath);
    return result;
}

RunningVrncore::RunningVrncore(const std::vector<std::string>& arguments,
                               const std::map<std::string, std::string>& environment,
                               const std::string& workingFolder)
{
    char outPath[] = "/tmp/vrncore-out-XXXXXX";
    char errPath[] = "/tmp/vrncore-err-XXXXXX";
    const int outFd = mkstemp(outPath);
    const int errFd = mkstemp(errPath);
    outPath_ = outPath;
    errPath_ = errPath;
    pid_ = spawnProgram(VRNCORE_EXE, arguments, environment, workingFolder, outFd, errFd);
    close(outFd);
    close(errFd);
    // A failed start counts as ended, which keeps pid 0 away from kill and waitpid, where it would
    // mean the test's own process group.
    ended_ = pid_ == 0;
}

RunningVrncore::~RunningVrncore()
{
    kill();
    std::remove(outPath_.c_str());
    std::remove(errPath_.c_str());
}

std::string RunningVrncore::out() const
{
    return slurp(outPath_);
}

bool RunningVrncore::waitForOutput(const std::string& text, std::chrono::milliseconds limit) const
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (out().find(text) != std::string::npos)
            return true;
        // The output is read once more after the end, since the text may have been written between
        // the last look and the exit.
        if (const_cast<RunningVrncore*>(this)->ended())
            return out().find(text) != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Polls without blocking and reaps the process at most once, keeping its status for finish(). The
// signalling methods ask here first, because a reaped pid may belong to another process.
bool RunningVrncore::ended()
{
    if (!ended_ && waitpid(pid_, &status_, WNOHANG) == pid_)
        ended_ = true;
    return ended_;
}

void RunningVrncore::kill()
{
    if (ended())
        return;
    ::kill(pid_, SIGKILL);
    // SIGKILL also ends a process stopped by pause(), so this wait does not need a resume() first.
    waitpid(pid_, &status_, 0);
    ended_ = true;
}

void RunningVrncore::pause()
{
    if (!ended())
        ::kill(pid_, SIGSTOP);
}

void RunningVrncore::resume()
{
    if (!ended())
        ::kill(pid_, SIGCONT);
}

RunResult RunningVrncore::finish(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!ended() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Does nothing when the run ended in time; otherwise status_ now holds the SIGKILL, and the
    // output files are complete before they are read.
    kill();
    RunResult result;
    if (pid_ != 0) {
        result.exitCode = WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
        result.signal = WIFSIGNALED(status_) ? WTERMSIG(status_) : 0;
    }
    result.out = slurp(outPath_);
    result.err = slurp(errPath_);
    return result;
}

} // namespace vrn::test
