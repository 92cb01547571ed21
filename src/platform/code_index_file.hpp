#pragma once
// The compact code index the build writes beside a binary ("<binary>.codeindex"): the binary's symbols and
// source lines, already demangled and sorted, in the records the lookup reads. Mapping it costs the
// running program nothing until a frame is named, where reading the debug information took most of its
// start-up. It names the build it was made from; an index of another build is not used.
#include "platform/code_tables.hpp"
#include "platform/mapped_file.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

namespace vrn::platform {

constexpr const char* codeIndexSuffix = ".codeindex";

// Writes the tables as the index of the build `buildId` to `path` (through a temporary file renamed into
// place). Throws std::runtime_error when it cannot.
void writeCodeIndex(const CodeTables& tables, std::span<const std::uint8_t> buildId,
                    const std::filesystem::path& path);

class MappedCodeIndex
{
public:
    // The index at `path` when it is whole and made from the build `buildId`; nothing otherwise (no file,
    // another build, a damaged file).
    static std::optional<MappedCodeIndex> open(const std::filesystem::path& path,
                                               std::span<const std::uint8_t> buildId);

    const CodeTablesView& view() const { return view_; }

private:
    MappedFile file_;
    CodeTablesView view_;
};

} // namespace vrn::platform
