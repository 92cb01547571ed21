/*
 * Echoes messages to standard output and writes them, or raw bytes, to streams kept in one map
 * under the logs folder. Both logging calls reduce the given name to a plain one, fetch or open
 * its stream, write, then flush and check the result. A failure costs only that write: it is
 * reported through the warning channel and the next call tries again.
 */
#include "logs/log_files.hpp"

#include "platform/text.hpp"
#include "platform/warn.hpp"

#include <ctime>
#include <fmt/format.h>

namespace vrn::logs {

// The backslash is refused too, although Linux allows it in a file name; "a/b", ".." and "" all
// fail.
bool LogFiles::isPlainFileName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string_view::npos;
}

// The set is keyed by the name alone, so a reported open failure also silences a later write
// failure of the same file.
void LogFiles::reportOnce(const std::string& name, const char* what)
{
    if (reported_.insert(name).second)
        platform::warn("cannot {} the log file {}", what, platform::pathUtf8(folder_ / name));
}

std::ofstream* LogFiles::stream(const std::string& name, bool binary)
{
    // Creates a closed stream on first use; it stays in the map after a failed open, so the next
    // call tries again.
    std::ofstream& out = files_[name];
    if (!out.is_open()) {
        out.clear();
        out.open(folder_ / std::filesystem::path(name),
                 binary ? std::ios::out | std::ios::trunc | std::ios::binary
                        : std::ios::out | std::ios::trunc);
        if (!out.is_open()) {
            out.setstate(std::ios::failbit);
            reportOnce(name, "open");
            return nullptr;
        }
        out.clear();
    }
    return &out;
}

void LogFiles::checkWritten(const std::string& name, std::ofstream& out)
{
    out.flush();
    if (!out.good()) {
        reportOnce(name, "write");
        // Without this the stream would stay failed and ignore every later write.
        out.clear();
    }
}

void LogFiles::logMessage(const char* file, const char* text, bool console, bool timestamp)
{
    const std::string_view line = text != nullptr ? std::string_view(text) : std::string_view();
    if (console && !line.empty()) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
    }
    if (folder_.empty())
        return;

    std::string name = file != nullptr ? file : "";
    if (!isPlainFileName(name))
        name = defaultName;
    std::ofstream* out = stream(name, false);
    if (out == nullptr)
        return;
    if (timestamp) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        // The stamp takes 11 characters and the terminating NUL, so it fits.
        char stamp[16];
        std::strftime(stamp, sizeof stamp, "[%H:%M:%S] ", &local);
        *out << stamp;
    }
    *out << line;
    // The empty test guards back(), which is undefined on an empty view.
    if (text != nullptr && (line.empty() || line.back() != '\n'))
        *out << '\n';
    checkWritten(name, *out);
}

void LogFiles::logBytes(const std::string& file, std::string_view bytes)
{
    if (folder_.empty())
        return;
    const std::string name = isPlainFileName(file) ? file : std::string(defaultName);
    std::ofstream* out = stream(name, true);
    if (out == nullptr)
        return;
    out->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    checkWritten(name, *out);
}

} // namespace vrn::logs
