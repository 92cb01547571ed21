// The save reader over any file: a clear error, or a record whose game data matches its digest and which
// the writer stores and the reader reads back unchanged.
#include "host/save_file.hpp"

#include "assets/file_helpers.hpp"
#include "fuzz_support.hpp"
#include "host/save_data.hpp"

#include <stdexcept>

using vrn::fuzz::check;

namespace {

// Far below the engine's cap, which only a huge input could reach, so a run stays inside its memory limit.
constexpr uint64_t gameDataLimit = uint64_t{16} << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vrn::host::SaveRecord record;
    try {
        record = vrn::host::readSaveFile(vrn::fuzz::InputFile::with({data, size}), gameDataLimit);
    } catch (const std::runtime_error&) {
        return 0;
    }
    check(record.version == vrn::host::saveVersion, "only the current version is read");
    check(record.gameData.size() <= gameDataLimit, "the game data stays inside its limit");
    check(vrn::assets::toLowerAscii(record.digest) == vrn::host::md5Hex(record.gameData),
          "the game data matches its digest");

    const auto copy = vrn::fuzz::scratchFolder() / "copy.sav";
    vrn::host::writeSaveFile(record, copy);
    const vrn::host::SaveRecord again = vrn::host::readSaveFile(copy, gameDataLimit);
    check(again.mod == record.mod && again.initCore == record.initCore && again.gameData == record.gameData &&
              again.python == record.python,
          "a save read back from the writer is the save that was written");
    return 0;
}
