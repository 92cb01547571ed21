// fuzz-seeds OUTPUT SAMPLE_GAME: writes the fuzz targets' generated seed corpora, OUTPUT/<target>/<file>.
// Small files of the sample game are taken as they are; the writers make the variants the sample game
// does not hold (every pixel layout, animated cursors, saves, streams). Text seeds that need no writer
// are kept in the repository instead.
#include "assets/xml_parser.hpp"
#include "host/save_file.hpp"
#include "image_writer.hpp"
#include "net/game_command.hpp"
#include "net/wire.hpp"
#include "platform/code_index_file.hpp"
#include "platform/text.hpp"
#include "streams/memory_stream.hpp"
#include "tools/cursor_writer/cursor_writer.hpp"
#include "tools/zpk_writer/zpk_writer.hpp"

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
namespace iw = vrn::imagewriter;

namespace {

using Bytes = std::vector<uint8_t>;

// Larger sample files slow every fuzzing step and add little that the small ones do not cover.
constexpr uintmax_t largestSampleSeed = 40 * 1024;

// Stores each seed as root/target/name. A second seed with the same target and name replaces the
// first, so names must differ within a target.
class Corpus
{
public:
    explicit Corpus(fs::path root) : root_(std::move(root)) {}

    void add(const std::string& target, const std::string& name, const Bytes& bytes)
    {
        const fs::path folder = root_ / target;
        fs::create_directories(folder);
        std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Flushing here brings out errors that the destructor would swallow. A failed open or
        // write leaves the stream failed as well, so this one test covers all three.
        if (!out.flush())
            throw std::runtime_error("cannot write " + (folder / name).string());
    }
    void add(const std::string& target, const std::string& name, const std::string& text)
    {
        add(target, name, Bytes(text.begin(), text.end()));
    }

private:
    fs::path root_;
};

// Binary mode keeps the bytes exact. A file that cannot be opened gives an empty result, not an
// exception.
Bytes readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A seed name for a sample file: its path below the game folder, one name per file.
std::string flatName(const fs::path& relative)
{
    // The generic form has forward slashes on every platform, so "Art/My Unit.nif" becomes
    // "Art_My_Unit.nif". Seeds have to lie directly in the target's folder because fuzz-replay
    // does not descend into subfolders.
    std::string name = relative.generic_string();
    for (char& c : name)
        if (c == '/' || c == ' ')
            c = '_';
    return name;
}

void addSampleFiles(Corpus& corpus, const fs::path& game)
{
    // Keys include the dot and are compared case and all. The value is a list, so one extension
    // can feed several targets.
    const std::map<std::string, std::vector<std::string>> targetsByExtension = {
        {".xml", {"xml"}},   {".zpk", {"zpk_index"}}, {".nif", {"nif"}}, {".kf", {"nif"}},
        {".kfm", {"kfm"}},   {".tga", {"tga"}},       {".dds", {"dds"}}, {".wav", {"sound"}},
        {".mp3", {"sound"}}, {".thm", {"theme"}},
    };
    for (const auto& entry : fs::recursive_directory_iterator(game)) {
        // The type is tested first, so no size is asked of a folder. A file of exactly 40960 bytes
        // is still taken.
        if (!entry.is_regular_file() || entry.file_size() > largestSampleSeed)
            continue;
        const auto found = targetsByExtension.find(vrn::platform::pathUtf8(entry.path().extension()));
        if (found == targetsByExtension.end())
            continue;
        const Bytes bytes = readAll(entry.path());
        const std::string name = flatName(entry.path().lexically_relative(game));
        for (const std::string& target : found->second)
            corpus.add(target, name, bytes);
        // These files go to a second target on top of the one their extension chose. Files with an
        // extension outside the map never get this far.
        if (entry.path().filename().string().find("Schema") != std::string::npos)
            corpus.add("xml_schema", name, bytes);
    }
}

// Every text of the sample game's text files, for the formatter and the markup conversion.
void addSampleTexts(Corpus& corpus, const fs::path& game)
{
    for (const auto& entry : fs::recursive_directory_iterator(game)) {
        // Only files directly inside a folder named Text count. There is no size limit here,
        // because each text becomes a small seed of its own.
        if (!entry.is_regular_file() || entry.path().parent_path().filename() != "Text" ||
            entry.path().extension() != ".xml")
            continue;
        const Bytes bytes = readAll(entry.path());
        std::unique_ptr<vrn::assets::XmlNode> document;
        std::string error;
        // A document without a top-level element is refused too, since front() below needs one.
        // Either case ends the whole run through the handler in main.
        if (!vrn::assets::parseXml(bytes, document, error) || document->children().empty())
            throw std::runtime_error(entry.path().string() + ": " + error);
        // Under the first top-level element each child is a text, and each of its children is that
        // text in one language. An entry TXT_A with a child English is named TXT_A_English in both
        // targets.
        for (const auto& text : document->children().front()->children()) {
            for (const auto& language : text->children()) {
                const std::string name = std::string(text->name()) + "_" + std::string(language->name());
                corpus.add("text_formatter", name,
                           vrn::platform::utf8FromWide(vrn::assets::wideText(language->text())));
                corpus.add("markup", name,
                           vrn::platform::utf8FromWide(vrn::assets::wideText(language->text())));
            }
        }
    }
}

// Pixels go row by row from y = 0. The pixel at x = 3, y = 2 is {120, 120, 0, 255}, and those in
// row 0 end in 128 instead. The products would wrap past a byte from x = 7 or y = 5, beyond the 5
// by 3 image made here.
std::vector<iw::Bgra> gradient(uint32_t width, uint32_t height)
{
    std::vector<iw::Bgra> pixels;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            pixels.push_back(
                {uint8_t(x * 40), uint8_t(y * 60), uint8_t(x < 2 ? 255 : 0), uint8_t(y ? 255 : 128)});
    return pixels;
}

void addImages(Corpus& corpus)
{
    const auto pixels = gradient(5, 3);
    for (const uint8_t depth : {15, 16, 24, 32}) {
        // Four depths, each plain and run-length coded, give eight files from the same pixels.
        for (const bool rle : {false, true}) {
            const std::string name = "bgr" + std::to_string(depth) + (rle ? "_rle" : "");
            corpus.add("tga", name + ".tga", iw::tgaImage(5, 3, pixels, depth, 0x20, rle).bytes());
        }
    }
    corpus.add("tga", "bgr32_bottom_up_right_to_left.tga",
               iw::tgaImage(5, 3, pixels, 32, 0x10, false).bytes());
    corpus.add("tga", "grey8_rle.tga", iw::tgaImage(5, 3, pixels, 8, 0x20, true, true).bytes());
    corpus.add("tga", "grey16.tga", iw::tgaImage(5, 3, pixels, 16, 0x20, false, true).bytes());
    // Filled in by hand, since the helper used above takes colours and this image stores indices
    // into a colour map.
    iw::TgaFile mapped;
    mapped.id = "mapped";
    mapped.mapType = 1;
    mapped.imageType = 1;
    mapped.mapFirst = 2;
    mapped.mapLength = 3;
    mapped.mapEntryBits = 24;
    mapped.width = 3;
    mapped.height = 2;
    mapped.depth = 8;
    // Three entries of 24 bits make nine bytes. With mapFirst at 2 they answer to the indices 2, 3
    // and 4.
    mapped.map = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    // One index for each of the 3 * 2 pixels. The last, 9, lies outside the map on purpose of
    // coverage: the reader meets an index that has no entry.
    mapped.data = {2, 3, 4, 4, 3, 9};
    corpus.add("tga", "mapped8.tga", mapped.bytes());

    Bytes blocks;
    // 112 bytes, as many as the largest image below needs. The multiplier is odd, so no value
    // repeats within them even though the sum wraps at 256.
    for (uint32_t i = 0; i < 16 * 7; ++i)
        blocks.push_back(uint8_t(i * 37 + 11));
    // DXT1 takes 8 bytes per 4 by 4 block. 5x3 needs two blocks, 2x1 and 1x1 one each, so three
    // levels take 16 + 8 + 8 = 32 bytes.
    corpus.add("dds", "dxt1_5x3_mips.dds",
               iw::ddsCompressed("DXT1", 5, 3, 3, Bytes(blocks.begin(), blocks.begin() + 32)).bytes());
    // DXT3 takes 16 bytes per block: four blocks for 8x8, then one each for 4x4, 2x2 and 1x1,
    // which uses all 112 bytes.
    corpus.add("dds", "dxt3_8x8_mips.dds", iw::ddsCompressed("DXT3", 8, 8, 4, blocks).bytes());
    corpus.add("dds", "dxt5_8x4.dds",
               iw::ddsCompressed("DXT5", 8, 4, 0, Bytes(blocks.begin(), blocks.begin() + 32)).bytes());
    // Two bytes per pixel: 8 for the 2x2 level and 2 for the 1x1 level make the 10 bytes passed.
    corpus.add(
        "dds", "rgb565_2x2.dds",
        iw::ddsRgb(16, 0xF800, 0x07E0, 0x001F, 0, false, 2, 2, 2, Bytes(blocks.begin(), blocks.begin() + 10))
            .bytes());
    corpus.add(
        "dds", "rgb24_3x1.dds",
        iw::ddsRgb(24, 0xFF0000, 0xFF00, 0xFF, 0, false, 3, 1, 0, Bytes(blocks.begin(), blocks.begin() + 9))
            .bytes());
    corpus.add("dds", "argb32_2x2.dds",
               iw::ddsRgb(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, true, 2, 2, 0,
                          Bytes(blocks.begin(), blocks.begin() + 16))
                   .bytes());
}

// Makes a square image whose pixels are palette indices up to 8 bits and direct colours above
// that. The hotspot at 1, 2 needs a size of at least 3 to lie inside.
vrn::tools::CursorImageSource cursorImage(int32_t size, uint16_t bits)
{
    vrn::tools::CursorImageSource image;
    image.width = size;
    image.height = size;
    image.bitsPerPixel = bits;
    image.hotspotX = 1;
    image.hotspotY = 2;
    if (bits <= 8)
        image.palette = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00};
    for (int32_t i = 0; i < size * size; ++i) {
        // Indices cycle through the four palette entries. Direct colours keep 0x80 in the top byte
        // and vary below it, so pixel 5 is 0x80050A0F. At the sizes used here the product never
        // reaches the top byte.
        image.pixels.push_back(bits <= 8 ? uint32_t(i % 4) : 0x80000000u | uint32_t(i) * 0x010203u);
        image.mask.push_back(i % 3 == 0);
    }
    return image;
}

void addCursors(Corpus& corpus)
{
    for (const uint16_t bits : {1, 4, 8, 24, 32})
        corpus.add("cursor", "cursor" + std::to_string(bits) + ".cur",
                   vrn::tools::buildCursorFile(cursorImage(4, bits)));
    auto icon = cursorImage(3, 8);
    icon.type = 1;
    // Matches the four entries that cursorImage puts in the palette.
    icon.colorsUsed = 4;
    corpus.add("cursor", "icon8.ico", vrn::tools::buildCursorFile(icon));

    vrn::tools::AnimatedCursorSource animated;
    animated.frames = {vrn::tools::buildCursorFile(cursorImage(4, 32)),
                       vrn::tools::buildCursorFile(cursorImage(4, 4))};
    // Three steps over two frames, so rates and sequence hold three entries each, and the sequence
    // shows frame 0 twice.
    animated.steps = 3;
    animated.rates = {5, 10, 20};
    animated.sequence = {0, 1, 0};
    corpus.add("cursor", "animated.ani", vrn::tools::buildAnimatedCursorFile(animated));
    // Reuses the same frames, now without the header, rates or sequence.
    animated.withHeader = false;
    animated.rates.clear();
    animated.sequence.clear();
    corpus.add("cursor", "animated_without_header.ani", vrn::tools::buildAnimatedCursorFile(animated));
}

void addArchives(Corpus& corpus)
{
    // The first two names differ only in case and slashes. The others bring in a leading "./", a
    // doubled slash, a ".." step and a file without content.
    corpus.add("zpk_index", "names.zpk",
               vrn::tools::buildZpk({{"Assets\\Art\\Units\\Warrior.NIF", {1, 2, 3}, 7},
                                     {"assets/art/units/warrior.nif", {4}, 0},
                                     {"./Assets//XML\\Empty.xml", {}, 0},
                                     {"Assets\\..\\Outside.txt", {5, 6}, 0}}));
}

// Both saves pass through one scratch file, which the second write replaces, so each must be read
// back before the next is written. Only the file is removed here; main removes the folder.
void addSaves(Corpus& corpus, const fs::path& scratch)
{
    vrn::host::SaveRecord record;
    const fs::path path = scratch / "seed.sav";
    fs::create_directories(scratch);
    vrn::host::writeSaveFile(record, path);
    corpus.add("save_file", "empty.sav", readAll(path));
    record.mod = "Harbor Lights";
    record.initCore = {1, 2, 3, 4};
    // Every seventh byte takes the low byte of its index and the rest are zero: byte 7 holds 7,
    // and byte 259 holds 3.
    for (int i = 0; i < 600; ++i)
        record.gameData.push_back(uint8_t(i % 7 == 0 ? i : 0));
    record.python = "{'turn': 12}";
    vrn::host::writeSaveFile(record, path);
    corpus.add("save_file", "game.sav", readAll(path));
    fs::remove(path);
}

// A stream of every kind of value, led by the operations that read it back in order (see the target).
// What peers send: the selector byte of the network target, then a payload its encoders made.
void addNetMessages(Corpus& corpus)
{
    using namespace vrn::host;
    using namespace vrn::net;
    // The selector must be the case number that the network target switches on, or the payload
    // reaches the wrong reader.
    auto add = [&](const std::string& name, uint8_t selector, const Bytes& payload) {
        Bytes bytes{selector};
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        corpus.add("net_messages", name, bytes);
    };
    // The start record below is for seat 1, which is in this list but not at its front, so it
    // meets the target's checks on seats.
    const int32_t humans[] = {0, 1, 3};
    const uint8_t game[] = {1, 2, 3, 4};
    add("start", 0, encodeStart(1, humans, game));
    Frame frame;
    frame.number = 30;
    frame.commands = {encodeKillDeal(1, 7), encodePlayerOption(0, 2, true), encodePlayerLeft(3)};
    add("frame", 1, encodeFrame(frame));
    add("sync", 2, encodeSync(30, -123456, true));
    // The leading 1 is what EmptyGame turns into a claim for player 1 if the message type is odd.
    const uint8_t body[] = {1, 0, 0, 0, 5, 0, 0, 0};
    add("command_message", 3, encodeNetMessage(1, 3, body));
    add("command_diplo", 3, encodeDiploEvent(1, 2, 4, 5, -6));
    add("command_kill_deal", 3, encodeKillDeal(2, 9));
    add("hello", 4, encodeHello({protocolVersion, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}}));
    // The escape sequence and line break are control characters that must not come through in the
    // printed text.
    const std::string refusal = "refused by the host: \x1B[2J\r\nthe game is full";
    add("refusal", 5, Bytes(refusal.begin(), refusal.end()));
}

// The order of these writes is a contract with the operation list below: each value must be read
// by the matching call, or all later reads start at the wrong byte.
void addStreams(Corpus& corpus)
{
    vrn::streams::MemoryStream stream;
    stream.writeByte(7);
    stream.writeBool(true);
    stream.writeShort(-2);
    stream.writeInt(123456);
    stream.writeULong(0xDEADBEEF);
    stream.writeFloat(1.5f);
    stream.writeDouble(-2.25);
    stream.writeString("narrow");
    stream.writeWString(L"wide \u00e9");
    stream.writeCString("c string");
    stream.writeWCString(L"wide c string");
    // Read back by 11 + 4 * 26 = 115, which decodes to operation 11 with count 4. Six characters
    // do not fit four places, so at most three are kept before the terminator.
    stream.writeString("buffer");
    // Eleven characters against a capacity of 8, so the wide read is cut as well.
    stream.writeWString(L"wide buffer");
    const uint8_t bytes[5] = {1, 2, 3, 4, 5};
    // The count in the operation, 5, has to equal the length written here. After this the list
    // rewinds, moves, truncates, writes and copies, and its last string read starts at the very
    // end of the stream.
    stream.writeByteArray(5, bytes);
    // Operation numbers and counts as the target decodes them: op + count * 26.
    const Bytes ops = {0,           1,           2,           3,  4,  5,  6,           7,  8,  9, 10,
                       11 + 4 * 26, 12 + 8 * 26, 15 + 5 * 26, 21, 20, 23, 24 + 3 * 26, 25, 22, 7};
    // The target takes this byte as the number of operations, 21 here, and treats everything after
    // them as the stream. A list longer than 255 would not fit.
    Bytes input{uint8_t(ops.size())};
    input.insert(input.end(), ops.begin(), ops.end());
    input.insert(input.end(), stream.bytes().begin(), stream.bytes().end());
    corpus.add("memory_stream", "every_value.bin", input);
}

// Indexes as the build writes them, each with the build id the target is asked to match (see the
// target); one is asked for another build's id.
void addCodeIndexes(Corpus& corpus, const fs::path& scratch)
{
    vrn::platform::CodeTables tables;
    // The explicit length is needed because the text holds zero bytes and would otherwise end
    // after "main". The names start at offsets 0, 5, 17, 22 and 28, which the tables below refer
    // to; a changed name shifts those after it.
    tables.strings = std::string("main\0helper(int)\0tail\0a.cpp\0b.hpp\0", 34);
    // The third number is the name's offset, so 5 is "helper(int)" and 17 is "tail". The middle
    // symbol has a zero where the others have a size.
    tables.symbols = {{0x1000, 0x40, 0, 0}, {0x1040, 0, 5, 0}, {0x1080, 0x10, 17, 0}};
    tables.files = {22, 28};
    tables.lines = {{0x1000, 0, 3}, {0x1010, 1, 40}, {0x1040, 0, 9}, {0x1060, 0, 0}, {0x1080, 1, 2}};
    const Bytes buildId = {0x5e, 0xed, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    const fs::path path = scratch / "seed.codeindex";
    fs::create_directories(scratch);
    auto add = [&](const std::string& name, const vrn::platform::CodeTables& written, const Bytes& writtenId,
                   const Bytes& askedId) {
        vrn::platform::writeCodeIndex(written, writtenId, path);
        // The layout is the asked id's length, the index file, then the asked id. The length up
        // front lets the id be split off the end; it fits a byte, as the longest id here has 64.
        Bytes bytes{uint8_t(askedId.size())};
        const Bytes file = readAll(path);
        bytes.insert(bytes.end(), file.begin(), file.end());
        bytes.insert(bytes.end(), askedId.begin(), askedId.end());
        corpus.add("code_index", name, bytes);
    };
    add("symbols_and_lines.bin", tables, buildId, buildId);
    // Asks for the first 19 of the 20 bytes, so the ids differ in length alone and a comparison of
    // just the shared bytes would wrongly match.
    add("another_build.bin", tables, buildId, Bytes(buildId.begin(), buildId.end() - 1));
    const Bytes longestId(64, 0x1d); // as long as an index holds
    add("longest_build_id.bin", tables, longestId, longestId);
    // A copy, so the full tables stay as they were. The strings still hold the file names, though
    // nothing refers to them now.
    vrn::platform::CodeTables symbolsOnly = tables;
    symbolsOnly.lines.clear();
    symbolsOnly.files.clear();
    add("symbols_only.bin", symbolsOnly, buildId, buildId);
    add("empty.bin", vrn::platform::CodeTables(), buildId, buildId);
    fs::remove(path);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz-seeds OUTPUT SAMPLE_GAME\n");
        return 2;
    }
    try {
        // Both arguments are taken as UTF-8, whatever the platform's own narrow encoding is.
        const fs::path output = fs::u8path(argv[1]);
        const fs::path game = fs::u8path(argv[2]);
        // Rewritten whole, so a seed that is no longer made does not linger.
        fs::remove_all(output);
        Corpus corpus(output);
        addSampleFiles(corpus, game);
        addSampleTexts(corpus, game);
        addImages(corpus);
        addCursors(corpus);
        addArchives(corpus);
        // The scratch folder lies inside the output, so it must go once the saves and indexes are
        // made, or it would stand among the targets' folders.
        addSaves(corpus, output / "scratch");
        addCodeIndexes(corpus, output / "scratch");
        fs::remove_all(output / "scratch");
        addStreams(corpus);
        addNetMessages(corpus);
    } catch (const std::exception& e) {
        // Any failure ends the run here with status 1; seeds written before it stay on disk.
        std::fprintf(stderr, "fuzz-seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
