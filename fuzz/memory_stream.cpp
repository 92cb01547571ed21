// The memory stream's reads over any bytes, in any order. The input's first byte says how many of the
// next bytes are operations (each picks a call and a small count); the rest is the stream. No read leaves
// the buffer, the position bookkeeping stays consistent, a failure is never forgotten, and narrow text
// written into the stream reads back as written.
#include "streams/memory_stream.hpp"

#include "fuzz_support.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

using vrn::fuzz::check;
using vrn::streams::MemoryStream;

namespace {

enum Op : uint8_t
{
    ReadByte,
    ReadBool,
    ReadShort,
    ReadInt,
    ReadULong,
    ReadFloat,
    ReadDouble,
    ReadString,
    ReadWString,
    ReadMallocCString,
    ReadMallocWCString,
    ReadIntoBuffer,
    ReadIntoWBuffer,
    ReadStrings,
    ReadWStrings,
    ReadByteArray,
    ReadBoolArray,
    ReadShortArray,
    ReadIntArray,
    ReadDoubleArray,
    SetPosition,
    Rewind,
    FastForward,
    Truncate,
    WriteStringAndReadBack,
    CopyAll,
    OpCount
};

// The largest count an operation byte can give.
constexpr uint32_t maxCount = 255 / OpCount;

// A bool's stored byte, looked at without loading the bool (a stray value would be undefined to load).
bool holdsZeroOrOne(const bool& value)
{
    uint8_t byte;
    std::memcpy(&byte, &value, 1);
    return byte <= 1;
}

// A narrow string read at `from` is the stream's own bytes after the length.
void checkNarrowText(const MemoryStream& stream, uint64_t from, const char* text, size_t length)
{
    if (length == 0)
        return;
    const auto bytes = stream.bytes();
    check(from + 4 + length <= bytes.size() && std::memcmp(bytes.data() + from + 4, text, length) == 0,
          "a narrow string is the stream's bytes after its length");
}

void run(MemoryStream& stream, Op op, uint32_t count)
{
    const uint64_t before = stream.position();
    switch (op) {
    case ReadByte: {
        uint8_t v;
        stream.readByte(&v);
        break;
    }
    case ReadBool: {
        bool v;
        stream.readBool(&v);
        check(holdsZeroOrOne(v), "a bool reads as 0 or 1");
        break;
    }
    case ReadShort: {
        int16_t v;
        stream.readShort(&v);
        break;
    }
    case ReadInt: {
        int v;
        stream.readInt(&v);
        break;
    }
    case ReadULong: {
        uint32_t v;
        stream.readULong(&v);
        break;
    }
    case ReadFloat: {
        float v;
        stream.readFloat(&v);
        break;
    }
    case ReadDouble: {
        double v;
        stream.readDouble(&v);
        break;
    }
    case ReadString: {
        std::string v;
        check(stream.readString(v) == v.size(), "readString answers the length it read");
        checkNarrowText(stream, before, v.data(), v.size());
        break;
    }
    case ReadWString: {
        std::wstring v;
        check(stream.readWString(v) == v.size(), "readWString answers the length it read");
        break;
    }
    case ReadMallocCString: {
        char* v = stream.readMallocCString();
        check(v != nullptr, "a read C string is never null");
        checkNarrowText(stream, before, v, std::strlen(v));
        std::free(v);
        break;
    }
    case ReadMallocWCString: {
        wchar_t* v = stream.readMallocWCString();
        check(v != nullptr, "a read wide C string is never null");
        std::free(v);
        break;
    }
    case ReadIntoBuffer: {
        // Exactly `count` bytes, so that a write past the capacity is caught.
        std::unique_ptr<char[]> buffer(count ? new char[count] : nullptr);
        const uint32_t kept = stream.readIntoBuffer(buffer.get(), count);
        check(count == 0 ? kept == 0 : kept < count && buffer[kept] == 0, "a buffer read is cut and ended");
        break;
    }
    case ReadIntoWBuffer: {
        std::unique_ptr<wchar_t[]> buffer(count ? new wchar_t[count] : nullptr);
        const uint32_t kept = stream.readIntoWBuffer(buffer.get(), count);
        check(count == 0 ? kept == 0 : kept < count && buffer[kept] == 0, "a buffer read is cut and ended");
        break;
    }
    case ReadStrings: {
        std::array<std::string, maxCount> v;
        stream.readStrings(static_cast<int>(count), v.data());
        break;
    }
    case ReadWStrings: {
        std::array<std::wstring, maxCount> v;
        stream.readWStrings(static_cast<int>(count), v.data());
        break;
    }
    case ReadByteArray: {
        std::array<uint8_t, maxCount> v;
        stream.readByteArray(static_cast<int>(count), v.data());
        break;
    }
    case ReadBoolArray: {
        std::array<bool, maxCount> v;
        stream.readBoolArray(static_cast<int>(count), v.data());
        for (uint32_t i = 0; i < count; ++i)
            check(holdsZeroOrOne(v[i]), "a bool reads as 0 or 1");
        break;
    }
    case ReadShortArray: {
        std::array<int16_t, maxCount> v;
        stream.readShortArray(static_cast<int>(count), v.data());
        break;
    }
    case ReadIntArray: {
        std::array<int, maxCount> v;
        stream.readIntArray(static_cast<int>(count), v.data());
        break;
    }
    case ReadDoubleArray: {
        std::array<double, maxCount> v;
        stream.readDoubleArray(static_cast<int>(count), v.data());
        break;
    }
    case SetPosition: {
        // Anywhere up to a little past the end, as a damaged stream might ask.
        uint32_t v = 0;
        stream.readULong(&v);
        const uint32_t to = static_cast<uint32_t>(v % (stream.size() + 16));
        check(stream.setPosition(to) == to && stream.position() == to, "setPosition moves to the position");
        break;
    }
    case Rewind:
        stream.rewind();
        check(stream.position() == 0, "rewind goes to the start");
        break;
    case FastForward:
        check(stream.fastForward() == stream.size() && stream.atEnd(), "fastForward goes to the end");
        break;
    case Truncate:
        stream.truncate();
        check(stream.size() <= before, "truncate drops what follows the position");
        break;
    case WriteStringAndReadBack: {
        // Written wherever the position is (past the end too), then read back from there.
        const bool failed = stream.failed();
        const std::string text(count, 'w');
        stream.writeString(text);
        check(stream.position() == before + 4 + count, "a written string moves the position past it");
        stream.setPosition(static_cast<uint32_t>(before));
        std::string back;
        stream.readString(back);
        check(back == text && stream.failed() == failed, "a written string reads back as written");
        break;
    }
    case CopyAll: {
        std::vector<uint8_t> copy(stream.size());
        stream.copyAll(copy.data(), copy.size());
        check(std::equal(copy.begin(), copy.end(), stream.bytes().begin()), "copyAll copies the stream");
        break;
    }
    case OpCount:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t opCount = std::min<size_t>(data[0], size - 1);
    const uint8_t* ops = data + 1;
    MemoryStream stream(std::vector<uint8_t>(ops + opCount, data + size));
    bool failed = false;
    for (size_t i = 0; i < opCount; ++i) {
        run(stream, static_cast<Op>(ops[i] % OpCount), ops[i] / OpCount);
        check(!failed || stream.failed(), "a failed stream stays failed");
        failed = stream.failed();
        const uint64_t left = stream.position() < stream.size() ? stream.size() - stream.position() : 0;
        check(stream.bytesLeft() == left && stream.atEnd() == (left == 0) &&
                  stream.getSize() == stream.size(),
              "the position, the size and what is left agree");
        check(stream.bytes().size() == stream.size(), "the stream's bytes are its size");
    }
    return 0;
}
