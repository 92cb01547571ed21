#pragma once
// The names of one ELF file's code: its function symbols (demangled) and, where it carries debug
// information, its source lines, at the addresses the file itself gives (before the loader moves it).
// Read from the file by the build, which writes them beside it as a compact index, or by the running
// program for a file that has none; looked up through a view that allocates, locks and prints nothing.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace vrn::platform {

struct CodeSymbol
{
    std::uint64_t start = 0;
    std::uint64_t size = 0; // 0 when the file gives none: it then runs to the next symbol
    std::uint32_t name = 0; // offset into the strings
    std::uint32_t unused = 0;
};

struct CodeLine
{
    std::uint64_t address = 0;
    std::uint32_t file = 0; // index into the file names
    std::uint32_t line = 0; // 0 ends a sequence: the addresses from here on have no line
};

// Tables in address order, borrowed from their owner (the tables read in memory or a mapped index).
// `strings` ends with a NUL, so every offset below its size names a whole string.
struct CodeTablesView
{
    std::span<const CodeSymbol> symbols;
    std::span<const CodeLine> lines;
    std::span<const std::uint32_t> files; // offsets into the strings
    std::span<const char> strings;
};

struct CodeTables
{
    std::vector<CodeSymbol> symbols;
    std::vector<CodeLine> lines;
    std::vector<std::uint32_t> files;
    std::string strings;

    CodeTablesView view() const;
};

// What a view knows of an address (file-relative), as pointers into the view; null where it knows nothing.
struct CodeName
{
    const char* symbol = nullptr;
    std::uint64_t symbolStart = 0;
    const char* file = nullptr;
    unsigned line = 0;
};

// Allocates, locks and prints nothing.
CodeName lookUpCodeName(const CodeTablesView& tables, std::uint64_t address);

// The function symbols of the fullest symbol table in an ELF image held in memory (a mapped file, or the
// kernel's virtual library as it is mapped), added to `tables`.
void readCodeSymbols(std::span<const std::uint8_t> image, CodeTables& tables);

// The source lines of an ELF file with debug information, added to `tables`; nothing without it.
void readCodeLines(const std::filesystem::path& file, CodeTables& tables);

// Symbols and lines of an ELF file; empty tables when it cannot be read.
CodeTables readCodeTables(const std::filesystem::path& file);

// The GNU build id in an ELF image's notes: the bytes that tell one build of a file from another. Empty
// when it has none.
std::vector<std::uint8_t> buildIdOfImage(std::span<const std::uint8_t> image);

// The build id in notes as the loader maps them (a PT_NOTE segment's bytes).
std::vector<std::uint8_t> buildIdInNotes(std::span<const std::uint8_t> notes);

} // namespace vrn::platform
