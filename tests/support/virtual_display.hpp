#pragma once
// A private X server for one test (Xvfb), on a display number it picks itself; stopped with the object.
#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace vrn::test {

class VirtualDisplay
{
public:
    // The screen's size and depth as Xvfb reads them ("320x240x24"); a window larger than the screen
    // cannot be reached by the pointer beyond its edge.
    explicit VirtualDisplay(const std::string& screen = "320x240x24")
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number_ += c;
        close(fds[0]);
    }
    ~VirtualDisplay()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool ready() const { return pid_ > 0 && !number_.empty(); }
    std::string name() const { return ":" + number_; }

private:
    pid_t pid_ = -1;
    std::string number_;
};

} // namespace vrn::test
