#include "assets/file_helpers.hpp"

#include "platform/durable_file.hpp"
#include "platform/text.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace vrn::assets {

std::vector<uint8_t> readFileBytes(const std::filesystem::path& path)
{
    // A folder opens here as a stream, and its "size" can be anything: it is refused as unopenable.
    std::error_code ec;
    std::ifstream in;
    if (!std::filesystem::is_directory(path, ec))
        in.open(path, std::ios::binary | std::ios::ate);
    if (!in.is_open() || !in)
        throw std::runtime_error("cannot open " + platform::pathUtf8(path));
    const std::streamoff size = in.tellg();
    if (size < 0)
        throw std::runtime_error("cannot read " + platform::pathUtf8(path));
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size))
        throw std::runtime_error("cannot read " + platform::pathUtf8(path));
    return bytes;
}

void writeFileReplacing(const std::filesystem::path& path, std::string_view bytes,
                        const std::filesystem::path& temporary)
{
    std::error_code error;
    if (!platform::writeFileFlushed(temporary, bytes)) {
        const int reason = errno;
        std::filesystem::remove(temporary, error);
        // The user asked for `path`: the temporary name beside it would only puzzle them.
        const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
        if (!std::filesystem::is_directory(folder, error))
            throw std::runtime_error("cannot write " + platform::pathUtf8(path) + ": the folder " +
                                     platform::pathUtf8(folder) + " does not exist");
        throw std::runtime_error("cannot write " + platform::pathUtf8(path) +
                                 (reason != 0 ? ": " + std::string(std::strerror(reason)) : std::string()));
    }
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw std::filesystem::filesystem_error("rename", temporary, path, error);
    }
    platform::flushFolder(path.parent_path());
}

std::string toLowerAscii(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Paths are UTF-8 on disk, so the path's own bytes are its UTF-8 text; re-encoding through UTF-16 would
// turn a stray byte into U+FFFD and give a key that no longer finds its file.
std::string toUtf8(const std::filesystem::path& path)
{
    return platform::pathUtf8(path);
}

} // namespace vrn::assets
