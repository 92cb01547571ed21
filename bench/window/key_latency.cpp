// A real key press to the frame that shows it, in a window on the CPU driver: vrncore plays a saved game in
// a window of its own X server (Xvfb) while this program presses Z there through the XTest extension, as a
// keyboard would, at random moments, and times each press to the moment vrncore reports the frame after the
// game step that took it as drawn ("input shown by frame N at T ns", on the same steady clock). Runs with
// the window's pacing (the default frame rate) and with frames drawn back to back (VRN_FRAME_RATE=0)
// alternate, so both are measured on the same machine at the same time.
//
//   key_latency <save> <width>x<height> [keys a run] [runs]
// vrncore's environment (VRN_TARQ_DIR, the Vulkan driver) is this program's own.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <regex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;
using std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& what, const std::string& out = {})
{
    std::fprintf(stderr, "key_latency: %s\n%s\n", what.c_str(), out.c_str());
    std::exit(1);
}

bool waitFor(const std::function<bool()>& condition, nanoseconds limit)
{
    const auto end = steady_clock::now() + limit;
    while (!condition()) {
        if (steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Starts the program with the extra environment, its standard output read into `out` by a thread.
class Child
{
public:
    Child(const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
    {
        int fds[2];
        if (pipe(fds) != 0)
            fail("no pipe");
        // The extra entries replace those of the same name: the first of a name is the one read.
        const auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
        std::vector<std::string> env(environment);
        for (char** entry = environ; *entry; ++entry)
            if (std::none_of(environment.begin(), environment.end(),
                             [&](const std::string& extra) { return nameOf(extra) == nameOf(*entry); }))
                env.emplace_back(*entry);
        std::vector<char*> argv, envp;
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            fail("cannot start " + arguments[0]);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        reader_ = std::thread([this, fd = fds[0]] {
            char buffer[4096];
            for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
                const std::lock_guard lock(mutex_);
                out_.append(buffer, size_t(n));
            }
            close(fd);
        });
    }
    ~Child()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        reader_.join();
    }

    std::string out() const
    {
        const std::lock_guard lock(mutex_);
        return out_;
    }
    // Waits for the end; false when it did not come in time or the exit was not 0.
    bool finish(nanoseconds limit)
    {
        int status = 0;
        const bool ended = waitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, limit);
        if (ended)
            pid_ = 0;
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t pid_ = 0;
    mutable std::mutex mutex_;
    std::string out_;
    std::thread reader_;
};

// An Xvfb of its own, on the display number it picks.
class OwnDisplay
{
public:
    OwnDisplay()
    {
        int fds[2];
        if (pipe(fds) != 0)
            fail("no pipe");
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number_ += c;
        close(fds[0]);
        if (number_.empty())
            fail("Xvfb did not start");
    }
    ~OwnDisplay()
    {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    std::string name() const { return ":" + number_; }

private:
    pid_t pid_ = -1;
    std::string number_;
};

// Keys made inside the X server for the one shown window with a title, as a keyboard makes them.
class Keyboard
{
public:
    explicit Keyboard(const std::string& display) : display_(XOpenDisplay(display.c_str()))
    {
        if (!display_)
            fail("cannot open " + display);
    }
    ~Keyboard() { XCloseDisplay(display_); }

    bool findWindow()
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count))
            return false;
        for (unsigned int i = 0; i < count && window_ == 0; ++i) {
            XWindowAttributes attributes{};
            char* name = nullptr;
            if (XGetWindowAttributes(display_, children[i], &attributes) &&
                attributes.map_state == IsViewable && XFetchName(display_, children[i], &name) && name &&
                *name)
                window_ = children[i];
            if (name)
                XFree(name);
        }
        if (children)
            XFree(children);
        return window_ != 0;
    }
    // Down or up; the X server has taken it when this returns.
    void press(const char* key, bool down)
    {
        XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, XStringToKeysym(key)), down ? True : False,
                          CurrentTime);
        XSync(display_, False);
    }
    // As a window manager's close button asks.
    void close()
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window_;
        event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        XSendEvent(display_, window_, False, NoEventMask, &event);
        XSync(display_, False);
    }

private:
    Display* display_;
    Window window_ = 0;
};

struct Shown
{
    long long frame = 0;
    nanoseconds at{0};
};

struct Figures
{
    std::vector<double> latencyMs;
    double intervalMs = 0;
    double cpuMsPerSecond = 0;
};

// The frames that showed input, as the run has reported them so far.
std::vector<Shown> shownSoFar(const std::string& out)
{
    static const std::regex line("  input shown by frame ([0-9]+) at ([0-9]+) ns\n");
    std::vector<Shown> shown;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
        shown.push_back({std::stoll((*it)[1]), nanoseconds(std::stoll((*it)[2]))});
    return shown;
}

Figures measure(const std::string& save, const std::string& size, const char* frameRate, int keys,
                std::mt19937& random)
{
    const std::filesystem::path documents =
        std::filesystem::temp_directory_path() / ("key_latency_" + std::to_string(getpid()));
    std::filesystem::create_directories(documents);
    const OwnDisplay display;
    Child run({VRNCORE_EXE, "--play", "--load", save, "--view-size", size, "--view-seconds", "900"},
              {"DISPLAY=" + display.name(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "VRN_SOUND=0",
               "VRN_PLAY_LOG=1", "XDG_DOCUMENTS_DIR=" + documents.string(),
               std::string("VRN_FRAME_RATE=") + frameRate});
    Keyboard keyboard(display.name());
    if (!waitFor([&] { return keyboard.findWindow(); }, 300s))
        fail("no window shown", run.out());
    if (!waitFor([&] { return run.out().find("  your turn ") != std::string::npos; }, 300s))
        fail("the player's turn did not come", run.out());
    // A key the game ignores focuses the window; the first frames of the game's interface pass meanwhile.
    keyboard.press("Shift_L", true);
    keyboard.press("Shift_L", false);
    std::this_thread::sleep_for(2s);

    Figures figures;
    std::uniform_int_distribution<int> pause(0, 250);
    std::vector<Shown> shown;
    for (int k = 0; k < keys; ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
        const nanoseconds pressed = steady_clock::now().time_since_epoch();
        keyboard.press("z", true);
        keyboard.press("z", false);
        if (!waitFor([&] { return (shown = shownSoFar(run.out())).size() > size_t(k); }, 120s))
            fail("key " + std::to_string(k + 1) + " was not shown", run.out());
        figures.latencyMs.push_back(
            std::chrono::duration<double, std::milli>(shown[size_t(k)].at - pressed).count());
    }
    const Shown& first = shown.front();
    const Shown& last = shown.back();
    figures.intervalMs = std::chrono::duration<double, std::milli>(last.at - first.at).count() /
                         double(std::max(1LL, last.frame - first.frame));
    keyboard.close();
    if (!run.finish(120s))
        fail("the run did not end well", run.out());
    std::filesystem::remove_all(documents);
    const std::string out = run.out();
    std::smatch frames, cpu;
    if (!std::regex_search(out, frames, std::regex("\n  map view: ([0-9]+) frames in ([0-9.]+)s")) ||
        !std::regex_search(out, cpu, std::regex("\n  process CPU per frame: ([0-9.]+) ms")))
        fail("the run printed no summary", out);
    figures.cpuMsPerSecond = std::stod(cpu[1]) * std::stod(frames[1]) / std::max(0.001, std::stod(frames[2]));
    return figures;
}

double mean(const std::vector<double>& values)
{
    double sum = 0;
    for (const double v : values)
        sum += v;
    return values.empty() ? 0 : sum / double(values.size());
}

void report(const char* name, const std::vector<Figures>& runs)
{
    std::vector<double> latencies, intervals, cpu;
    double longest = 0;
    for (const Figures& f : runs) {
        latencies.push_back(mean(f.latencyMs));
        intervals.push_back(f.intervalMs);
        cpu.push_back(f.cpuMsPerSecond);
        for (const double l : f.latencyMs)
            longest = std::max(longest, l / f.intervalMs);
    }
    const double latency = mean(latencies), interval = mean(intervals);
    std::printf("%-22s key to its frame %6.1f ms = %.2f frames (the longest %.2f); a frame every %5.1f ms "
                "(%.1f a second); %5.0f ms of process CPU a second\n",
                name, latency, latency / interval, longest, interval, 1000 / interval, mean(cpu));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: key_latency <save> <width>x<height> [keys a run] [runs]\n");
        return 2;
    }
    const std::string save = argv[1], size = argv[2];
    const int keys = argc > 3 ? std::max(2, std::atoi(argv[3])) : 30;
    const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 2;
    std::mt19937 random(42);
    std::vector<Figures> backToBack, paced;
    for (int r = 0; r < runs; ++r) {
        backToBack.push_back(measure(save, size, "0", keys, random));
        paced.push_back(measure(save, size, "", keys, random));
    }
    std::printf("key press to its frame in a %s window, %d keys in each of %d runs:\n", size.c_str(), keys,
                runs);
    report("frames back to back:", backToBack);
    report("paced (the default):", paced);
    return 0;
}
