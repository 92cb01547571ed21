#pragma once
// The log files of the game core and the scripts: one output stream per file name in the logs folder,
// opened (and truncated) at the first write of the run, kept open and flushed after every write. Names
// come from the game core and from scripts that mods ship, so only a plain file name is joined to the
// folder; any other name writes to the default log.
//
// Used only from the thread that runs the game core, or between game-core jobs; no lock.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace vrn::logs {

class LogFiles
{
public:
    static constexpr const char* defaultName = "vrncore.log";

    // An empty folder means no log files at all.
    explicit LogFiles(std::filesystem::path folder) : folder_(std::move(folder)) {}

    const std::filesystem::path& folder() const { return folder_; }

    // A line of text, echoed to standard output when `console` is set, with the local time in front when
    // `timestamp` is set; a line feed is added unless the text ends in one. A null or empty file name
    // means the default log.
    void logMessage(const char* file, const char* text, bool console, bool timestamp);
    // Raw bytes, unchanged. A file first opened here stays binary for the rest of the run.
    void logBytes(const std::string& file, std::string_view bytes);

    // Whether a name is a plain file name that stays inside the logs folder.
    static bool isPlainFileName(std::string_view name);

private:
    // The open stream for the name, opening it when needed; null when it cannot be opened.
    std::ofstream* stream(const std::string& name, bool binary);
    void checkWritten(const std::string& name, std::ofstream& out);
    void reportOnce(const std::string& name, const char* what);

    std::filesystem::path folder_;
    std::map<std::string, std::ofstream> files_;
    std::set<std::string> reported_;
};

} // namespace vrn::logs
