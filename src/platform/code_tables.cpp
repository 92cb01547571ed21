/*
 * Reads function symbols and source lines from ELF files into sorted tables, and finds the names
 * for an address in them. Symbols come from the section headers of an image in memory, lines from
 * libdw through the file's path; both append their text to one string that records refer to by
 * offset. The lookup is a binary search in each table, so it depends on the address order the
 * readers leave behind. The build id functions search an image's notes for the bytes that tie an
 * index to its binary.
 */
#include "platform/code_tables.hpp"

#include "platform/mapped_file.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <elf.h>
#include <elfutils/libdw.h>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>
#include <unordered_map>

namespace vrn::platform {

namespace {

// A typed view of `count` records at `offset`, or null when they do not lie wholly inside the image.
template <typename T>
const T* at(std::span<const std::uint8_t> image, std::uint64_t offset, std::uint64_t count = 1)
{
    // Testing the offset first keeps the subtraction from wrapping, and dividing avoids the
    // overflow that count * sizeof(T) could have.
    if (offset > image.size() || count > (image.size() - offset) / sizeof(T))
        return nullptr;
    return reinterpret_cast<const T*>(image.data() + offset);
}

const Elf64_Ehdr* elfHeader(std::span<const std::uint8_t> image)
{
    const auto* header = at<Elf64_Ehdr>(image, 0);
    if (!header || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 ||
        header->e_ident[EI_CLASS] != ELFCLASS64)
        return nullptr;
    return header;
}

// Global before weak before local, for aliases of one address.
int bindingRank(unsigned char info)
{
    switch (ELF64_ST_BIND(info)) {
    case STB_GLOBAL:
        return 0;
    case STB_WEAK:
        return 1;
    default:
        return 2;
    }
}

std::string demangled(const char* name)
{
    // C++ names mangled by the Itanium scheme start with _Z. A C name such as main is returned as
    // it is, and so is a name the demangler rejects.
    if (name[0] != '_' || name[1] != 'Z')
        return name;
    int status = 0;
    char* text = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string result = status == 0 && text ? text : name;
    // The demangler allocates its result with malloc and leaves it to the caller; freeing null
    // does nothing.
    std::free(text);
    return result;
}

std::uint32_t addString(std::string& strings, std::string_view text)
{
    // An offset stays valid when the string grows and moves its bytes, which a pointer would not.
    const auto offset = static_cast<std::uint32_t>(strings.size());
    strings.append(text);
    strings.push_back('\0');
    return offset;
}

// The NUL-terminated names of a string table, unread past its end.
const char* stringAt(const char* strings, std::uint64_t size, std::uint64_t offset)
{
    if (offset >= size || !std::memchr(strings + offset, '\0', size - offset))
        return nullptr;
    return strings + offset;
}

} // namespace

CodeTablesView CodeTables::view() const
{
    // The spans point into these tables, so adding to the tables afterwards can leave a view
    // dangling.
    return {symbols, lines, files, std::span<const char>(strings.data(), strings.size())};
}

void readCodeSymbols(std::span<const std::uint8_t> image, CodeTables& tables)
{
    const Elf64_Ehdr* header = elfHeader(image);
    if (!header || header->e_shentsize != sizeof(Elf64_Shdr))
        return;
    const auto* sections = at<Elf64_Shdr>(image, header->e_shoff, header->e_shnum);
    if (!sections)
        return;
    const Elf64_Shdr* table = nullptr;
    // A SHT_SYMTAB section replaces an earlier choice, while a SHT_DYNSYM one is taken only if
    // nothing was found yet, so the fuller table wins in either order.
    for (unsigned i = 0; i < header->e_shnum; ++i)
        if (sections[i].sh_type == SHT_SYMTAB || (sections[i].sh_type == SHT_DYNSYM && !table))
            table = &sections[i];
    // For a symbol table, sh_link is the index of the section that holds its names.
    if (!table || table->sh_link >= header->e_shnum || table->sh_entsize != sizeof(Elf64_Sym))
        return;
    const Elf64_Shdr& stringSection = sections[table->sh_link];
    const std::uint64_t count = table->sh_size / sizeof(Elf64_Sym);
    const auto* symbols = at<Elf64_Sym>(image, table->sh_offset, count);
    const auto* strings = at<char>(image, stringSection.sh_offset, stringSection.sh_size);
    if (!symbols || !strings || stringSection.sh_size == 0)
        return;

    struct Ranked
    {
        CodeSymbol symbol;
        int rank = 0;
    };
    std::vector<Ranked> found;
    // The keys view raw names inside the image, which outlives this map. A name that occurs again
    // is demangled and stored only once.
    std::unordered_map<std::string_view, std::uint32_t> known;
    for (std::uint64_t i = 0; i < count; ++i) {
        const Elf64_Sym& symbol = symbols[i];
        const unsigned type = ELF64_ST_TYPE(symbol.st_info);
        // Undefined symbols are imports whose code lies in another file, so they have no address
        // here.
        if ((type != STT_FUNC && type != STT_GNU_IFUNC) || symbol.st_shndx == SHN_UNDEF ||
            symbol.st_value == 0)
            continue;
        const char* raw = stringAt(strings, stringSection.sh_size, symbol.st_name);
        if (!raw || raw[0] == '\0')
            continue;
        auto [slot, added] = known.try_emplace(raw, 0);
        if (added)
            slot->second = addString(tables.strings, demangled(raw));
        found.push_back({{symbol.st_value, symbol.st_size, slot->second, 0}, bindingRank(symbol.st_info)});
    }
    // With a global and a local symbol both at 0x1000, the global sorts first and the loop below
    // drops the local.
    std::sort(found.begin(), found.end(), [](const Ranked& a, const Ranked& b) {
        return a.symbol.start != b.symbol.start ? a.symbol.start < b.symbol.start : a.rank < b.rank;
    });
    // Aliases of one address: the best-ranked name stands for all of them.
    tables.symbols.reserve(tables.symbols.size() + found.size());
    for (const Ranked& ranked : found)
        if (tables.symbols.empty() || tables.symbols.back().start != ranked.symbol.start)
            tables.symbols.push_back(ranked.symbol);
}

void readCodeLines(const std::filesystem::path& file, CodeTables& tables)
{
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    Dwarf* dwarf = dwarf_begin(fd, DWARF_C_READ);
    if (!dwarf) {
        close(fd);
        return;
    }
    std::unordered_map<std::string, std::uint32_t> fileNumbers;
    Dwarf_Off offset = 0, next = 0;
    std::size_t headerSize = 0;
    // Only rows from here on are sorted at the end; rows already in the table keep their places.
    const std::size_t firstRow = tables.lines.size();
    while (dwarf_nextcu(dwarf, offset, &next, &headerSize, nullptr, nullptr, nullptr) == 0) {
        Dwarf_Die unit;
        Dwarf_Lines* lines = nullptr;
        std::size_t count = 0;
        // The unit's first entry follows its header, hence offset + headerSize. A unit without
        // line rows is passed over.
        if (dwarf_offdie(dwarf, offset + headerSize, &unit) &&
            dwarf_getsrclines(&unit, &lines, &count) == 0) {
            const char* lastFile = nullptr;
            std::uint32_t fileNumber = 0;
            int lastLine = -1;
            for (std::size_t i = 0; i < count; ++i) {
                Dwarf_Line* row = dwarf_onesrcline(lines, i);
                Dwarf_Addr address = 0;
                int line = 0;
                bool ends = false;
                if (!row || dwarf_lineaddr(row, &address) != 0 || dwarf_lineno(row, &line) != 0 ||
                    dwarf_lineendsequence(row, &ends) != 0)
                    continue;
                if (ends) {
                    tables.lines.push_back({address, 0, 0});
                    // No row has line -1, so the next sequence's first row is kept even when it
                    // repeats the last line. Dropping it would leave its addresses under the end
                    // row.
                    lastLine = -1;
                    continue;
                }
                const char* source = dwarf_linesrc(row, nullptr, nullptr);
                if (!source || line <= 0)
                    continue;
                if (source != lastFile) {
                    auto [slot, added] =
                        fileNumbers.try_emplace(source, static_cast<std::uint32_t>(tables.files.size()));
                    if (added)
                        tables.files.push_back(addString(tables.strings, source));
                    fileNumber = slot->second;
                } else if (line == lastLine) {
                    continue; // the same line again says nothing new
                }
                lastFile = source;
                lastLine = line;
                tables.lines.push_back({address, fileNumber, static_cast<std::uint32_t>(line)});
            }
        }
        offset = next;
    }
    // libdw does not close a descriptor it was given, so it is closed here, after the session that
    // reads from it.
    dwarf_end(dwarf);
    close(fd);
    // Where one sequence ends at the address the next begins, the beginning wins (it sorts after the end).
    std::stable_sort(tables.lines.begin() + static_cast<std::ptrdiff_t>(firstRow), tables.lines.end(),
                     [](const CodeLine& a, const CodeLine& b) {
                         // An end row compares as 1 > 0 and goes first. The lookup takes the last
                         // row at an address, which is then the beginning.
                         return a.address != b.address ? a.address < b.address
                                                       : (a.line == 0) > (b.line == 0);
                     });
}

CodeTables readCodeTables(const std::filesystem::path& file)
{
    CodeTables tables;
    const MappedFile image(file);
    if (image.empty())
        return tables;
    readCodeSymbols(image.bytes(), tables);
    readCodeLines(file, tables);
    return tables;
}

std::vector<std::uint8_t> buildIdInNotes(std::span<const std::uint8_t> notes)
{
    constexpr std::uint64_t align = 4;
    // Names and descriptions are padded to 4 bytes: 5 takes 8, and 4 stays 4. The 64-bit sum keeps
    // a large 32-bit size from wrapping.
    const auto padded = [](std::uint64_t size) { return (size + align - 1) / align * align; };
    std::uint64_t offset = 0;
    while (const auto* note = at<Elf64_Nhdr>(notes, offset)) {
        const std::uint64_t name = offset + sizeof(Elf64_Nhdr);
        const std::uint64_t description = name + padded(note->n_namesz);
        const std::uint64_t end = description + padded(note->n_descsz);
        if (end > notes.size())
            break;
        // The size in the note counts the name's NUL, as sizeof does: 4 for "GNU".
        if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == sizeof ELF_NOTE_GNU &&
            std::memcmp(notes.data() + name, ELF_NOTE_GNU, sizeof ELF_NOTE_GNU) == 0)
            return {notes.data() + description, notes.data() + description + note->n_descsz};
        offset = end;
    }
    return {};
}

std::vector<std::uint8_t> buildIdOfImage(std::span<const std::uint8_t> image)
{
    const Elf64_Ehdr* header = elfHeader(image);
    if (!header || header->e_phentsize != sizeof(Elf64_Phdr))
        return {};
    const auto* segments = at<Elf64_Phdr>(image, header->e_phoff, header->e_phnum);
    if (!segments)
        return {};
    for (unsigned i = 0; i < header->e_phnum; ++i) {
        const Elf64_Phdr& segment = segments[i];
        // The image has the file's layout, so the notes are found by file offset and size, not by
        // the address they are loaded at.
        if (segment.p_type != PT_NOTE || !at<std::uint8_t>(image, segment.p_offset, segment.p_filesz))
            continue;
        std::vector<std::uint8_t> id = buildIdInNotes(image.subspan(segment.p_offset, segment.p_filesz));
        if (!id.empty())
            return id;
    }
    return {};
}

CodeName lookUpCodeName(const CodeTablesView& tables, std::uint64_t address)
{
    CodeName name;
    const auto named = [&](std::uint32_t offset) {
        return offset < tables.strings.size() ? tables.strings.data() + offset : nullptr;
    };

    const auto symbols = tables.symbols;
    const auto after =
        std::upper_bound(symbols.begin(), symbols.end(), address,
                         [](std::uint64_t value, const CodeSymbol& symbol) { return value < symbol.start; });
    // A few symbols back at most: one that starts earlier may still enclose the address.
    constexpr int reach = 8;
    auto candidate = after;
    for (int step = 0; step < reach && candidate != symbols.begin(); ++step) {
        --candidate;
        // Candidates start at or before the address, so the subtraction cannot wrap. For 0x1050, a
        // symbol at 0x1020 of size 0x10 fails (0x30 is past its end), then one at 0x1000 of size
        // 0x100 encloses it. A symbol without a size matches only as the nearest one.
        if (candidate->size == 0 ? candidate + 1 == after : address - candidate->start < candidate->size) {
            name.symbol = named(candidate->name);
            name.symbolStart = candidate->start;
            break;
        }
    }

    const auto lines = tables.lines;
    const auto row =
        std::upper_bound(lines.begin(), lines.end(), address,
                         [](std::uint64_t value, const CodeLine& line) { return value < line.address; });
    if (row != lines.begin()) {
        const CodeLine& line = *(row - 1);
        // An end row gives no line, and the file index is checked because the view may come from a
        // mapped file.
        if (line.line != 0 && line.file < tables.files.size()) {
            name.file = named(tables.files[line.file]);
            name.line = name.file ? line.line : 0;
        }
    }
    return name;
}

} // namespace vrn::platform
