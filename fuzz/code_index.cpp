// The code index beside a binary, as start-up maps it. The input's first byte is the length of the build
// id the loaded binary carries (a binary's notes may hold an id of any length), its last bytes are that
// id, and what lies between is the index file, so the file starts at the same place whatever the id. An
// index that is accepted names every address from inside its own tables.
#include "fuzz_support.hpp"
#include "platform/code_index_file.hpp"
#include "platform/code_tables.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <vector>

using vrn::fuzz::check;
namespace platform = vrn::platform;

namespace {

// A name the lookup gives is null or a whole string of the index's own strings.
void checkNamed(const char* name, std::span<const char> strings)
{
    if (!name)
        return;
    check(name >= strings.data() && name < strings.data() + strings.size(), "a name lies in the strings");
    const std::size_t room = static_cast<std::size_t>(strings.data() + strings.size() - name);
    check(std::memchr(name, '\0', room) != nullptr, "a name ends inside the strings");
}

void checkLookUp(const platform::CodeTablesView& view, std::uint64_t address)
{
    const platform::CodeName name = platform::lookUpCodeName(view, address);
    checkNamed(name.symbol, view.strings);
    checkNamed(name.file, view.strings);
    check(name.file || name.line == 0, "a line comes with its file");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t idSize = std::min<std::size_t>(data[0], size - 1);
    const std::vector<std::uint8_t> buildId(data + size - idSize, data + size);
    const std::span<const uint8_t> file(data + 1, size - 1 - idSize);

    const std::optional<platform::MappedCodeIndex> index =
        platform::MappedCodeIndex::open(vrn::fuzz::InputFile::with(file), buildId);
    if (!index)
        return 0;
    const platform::CodeTablesView& view = index->view();
    for (const platform::CodeSymbol& symbol : view.symbols)
        for (const std::uint64_t address : {symbol.start, symbol.start + symbol.size / 2, symbol.start - 1})
            checkLookUp(view, address);
    for (const platform::CodeLine& line : view.lines)
        for (const std::uint64_t address : {line.address, line.address - 1})
            checkLookUp(view, address);
    for (const std::uint64_t address : {std::uint64_t{0}, std::numeric_limits<std::uint64_t>::max()})
        checkLookUp(view, address);
    return 0;
}
