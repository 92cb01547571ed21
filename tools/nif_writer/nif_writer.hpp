#pragma once
// Emits NIF files: a header for any version layout, blocks given as finished bodies, and the footer. Every
// count the header stores can be overridden, so tests can make files that lie.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vrn::nifwriter {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t ver(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    return a << 24 | b << 16 | c << 8 | d;
}

// The version the game's own models use.
constexpr uint32_t usualVersion = ver(20, 0, 0, 4);

// Little-endian output with the format's version-dependent primitives.
class Out
{
public:
    Out(uint32_t version, uint8_t marker = 0xCD) : version(version), marker(marker) {}

    void u8(uint8_t v) { bytes.push_back(v); }
    void u16(uint16_t v);
    void u32(uint32_t v);
    void i32(int32_t v) { u32(uint32_t(v)); }
    void f32(float v);
    void floats(std::initializer_list<float> values);
    void floats(const float* values, size_t count);
    // u32 length, then the bytes.
    void str(const std::string& s);
    // A bool as the file's version stores it: four bytes before 4.1.0.1, one byte from then on.
    void nifBool(bool v);
    void linkList(const std::vector<int32_t>& links);
    // Bytes the reader must skip, filled with the marker so that a misread shows up as a strange value.
    void skipped(size_t n) { bytes.insert(bytes.end(), n, marker); }
    void raw(const Bytes& b) { bytes.insert(bytes.end(), b.begin(), b.end()); }

    uint32_t version;
    uint8_t marker;
    Bytes bytes;
};

class NifWriter
{
public:
    explicit NifWriter(uint32_t version, uint32_t userVersion = 0);

    uint32_t version;
    uint32_t userVersion;
    std::string headerLine; // defaults to the format's line for the version
    uint8_t endian = 1;
    uint8_t marker = 0xCD;
    std::vector<uint32_t> groups;

    // Lies and damage.
    std::optional<uint32_t> blockCount;                // the count stored in the header
    std::optional<std::vector<uint16_t>> typeIndex;    // the header's block-type index
    std::optional<std::vector<std::string>> typeNames; // the header's type table
    std::map<size_t, uint32_t> separators;             // non-zero separators before chosen blocks
    Bytes trailing;                                    // bytes after the footer

    // A fresh output at this writer's version, for a block body.
    Out out() const { return Out(version, marker); }

    // Appends a block; returns its index.
    int32_t add(const std::string& type, const Bytes& body);

    // The whole file. blockStart[i] is where block i's entry begins (its name or separator), bodyStart[i]
    // where its body begins, footerStart where the footer begins.
    Bytes file(const std::vector<int32_t>& roots = {0});

    std::vector<size_t> blockStart;
    std::vector<size_t> bodyStart;
    size_t footerStart = 0;

    bool oldLayout() const { return version <= ver(5, 0, 0, 0); }

private:
    struct Block
    {
        std::string type;
        Bytes body;
    };
    std::vector<Block> blocks;
};

} // namespace vrn::nifwriter
