#pragma once
// The byte stream that carries saves, game commands and state dumps: a growable buffer with a read/write
// position, handed to the game core as its ZDataStreamBase. Values are raw little-endian bytes back to
// back; strings are a signed 32-bit length and then their bytes (narrow) or UTF-16LE units (wide), with
// no terminator.
//
// Reads never fail loudly and never leave the buffer: a read past the end yields zeros and sets the
// failed flag, which the host checks after the game core has finished reading; a write that finds no
// memory sets it too. A stream belongs to one code path and is never shared between threads.
#include "gamecore/sdk/ZDataStreamBase.h"
#include "platform/slot_guard.hpp"
#include "streams/stream_storage.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vrn::streams {

class MemoryStream final : public ZDataStreamBase
{
public:
    MemoryStream() = default;
    // A stream holding a copy of `bytes`, positioned at their start.
    explicit MemoryStream(std::span<const uint8_t> bytes);
    ~MemoryStream();
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    // The host's side.
    std::span<const uint8_t> bytes() const { return {storage_.data(), static_cast<size_t>(size_)}; }
    // The stream's bytes, handed out; the stream is left empty.
    std::vector<uint8_t> releaseBytes();
    uint64_t position() const { return position_; }
    uint64_t size() const { return size_; }
    bool failed() const { return failed_; }

    // The game core's slots, in table order.
    void rewind() override;
    bool atEnd() override;
    uint64_t fastForward() override;
    uint32_t getPosition() override;
    uint32_t setPosition(uint32_t position) override;
    void truncate() override;
    void reserved6() override;
    uint32_t getSize() override;
    uint32_t bytesLeft() override;
    void copyAll(void* destination, size_t capacity) override;
    uint32_t writeWStrings(int count, const std::wstring* values) override;
    uint32_t writeStrings(int count, const std::string* values) override;
    uint32_t writeWString(const std::wstring& value) override;
    uint32_t writeString(const std::string& value) override;
    uint32_t writeCString(const char* text) override;
    uint32_t writeWCString(const wchar_t* text) override;
    char* readMallocCString() override;
    uint32_t readWStrings(int count, std::wstring* values) override;
    uint32_t readStrings(int count, std::string* values) override;
    uint32_t readWString(std::wstring& value) override;
    uint32_t readString(std::string& value) override;
    uint32_t readIntoWBuffer(wchar_t* buffer, size_t capacity) override;
    uint32_t readIntoBuffer(char* buffer, size_t capacity) override;
    wchar_t* readMallocWCString() override;

    void readDoubleArray(int count, double* values) override;
    void readDouble(double* value) override;
    void readFloatArray(int count, float* values) override;
    void readFloat(float* value) override;
    void readLongArray(int count, int32_t* values) override;
    void readULongArray(int count, uint32_t* values) override;
    void readLong(int32_t* value) override;
    void readULong(uint32_t* value) override;
    void readIntArray(int count, int* values) override;
    void readUIntArray(int count, unsigned* values) override;
    void readUInt(unsigned* value) override;
    void readInt(int* value) override;
    void readShortArray(int count, int16_t* values) override;
    void readUShortArray(int count, uint16_t* values) override;
    void readShort(int16_t* value) override;
    void readUShort(uint16_t* value) override;
    void readCharArray(int count, char* values) override;
    void readChar(char* value) override;
    void readByteArray(int count, uint8_t* values) override;
    void readBoolArray(int count, bool* values) override;
    void readByte(uint8_t* value) override;
    void readBool(bool* value) override;

    void writeDoubleArray(int count, const double* values) override;
    void writeDouble(double value) override;
    void writeFloatArray(int count, const float* values) override;
    void writeFloat(float value) override;
    void writeLongArray(int count, const int32_t* values) override;
    void writeULongArray(int count, const uint32_t* values) override;
    void writeLong(int32_t value) override;
    void writeULong(uint32_t value) override;
    void writeIntArray(int count, const int* values) override;
    void writeUIntArray(int count, const unsigned* values) override;
    void writeUInt(unsigned value) override;
    void writeInt(int value) override;
    void writeShortArray(int count, const int16_t* values) override;
    void writeUShortArray(int count, const uint16_t* values) override;
    void writeShort(int16_t value) override;
    void writeUShort(uint16_t value) override;
    void writeCharArray(int count, const char* values) override;
    void writeChar(char value) override;
    void writeByteArray(int count, const uint8_t* values) override;
    void writeBoolArray(int count, const bool* values) override;
    void writeByte(uint8_t value) override;
    void writeBool(bool value) override;

private:
    void writeRaw(const void* source, size_t n);
    void readRaw(void* destination, size_t n);
    // Single values: a copy of a known size when the bytes are at hand, the general path otherwise.
    template <typename T> void writeFixed(T value, const char* slot);
    void writeGrowing(const void* source, size_t n, const char* slot);
    template <typename T> [[gnu::noinline]] void writeGrowing(T value, const char* slot);
    template <size_t N> void readFixed(void* destination);
    // Makes room for `end` bytes, zeroing any gap between the old end and the position.
    void extendTo(uint64_t end);
    uint64_t remaining() const;
    // The length of the next string whose elements take `unitSize` bytes, or -1 (flag set) when the
    // stored length is negative or more than the bytes left.
    int64_t readLength(size_t unitSize);
    // The string slots' work, which the array slots repeat without a guard of their own.
    void writeLength(uint32_t length);
    uint32_t writeNarrow(std::string_view text);
    // Writes a wide text as its length in UTF-16 units and the units; returns the length.
    uint32_t writeWide(std::wstring_view text);
    uint32_t readNarrow(std::string& value);
    uint32_t readWide(std::wstring& value);
    // Reads `units` UTF-16 units (the caller has checked that they are there) into at most `capacity`
    // characters and returns how many it wrote; units that do not fit are skipped and set the flag.
    size_t readUnits(wchar_t* characters, size_t units, size_t capacity);

    // A slot's body: what it throws (only memory running out) is reported in one line and leaves the
    // failed flag set, so that the host refuses what was written or read.
    template <typename Body> auto guarded(const char* slot, Body&& body) -> decltype(body())
    {
        return platform::guardSlot(slot, static_cast<Body&&>(body), [this] {
            failed_ = true;
            return decltype(body())();
        });
    }

    template <typename T> void readArray(int count, T* values)
    {
        if (count >= 1)
            readRaw(values, static_cast<size_t>(count) * sizeof(T));
    }
    template <typename T> void writeArray(int count, const T* values)
    {
        if (count >= 1)
            writeRaw(values, static_cast<size_t>(count) * sizeof(T));
    }

    // The storage grows geometrically ahead of the data: bytes past size_ are spare room, never cleared in
    // advance, not data. Not a vector: growing neither clears the new room nor, for large buffers, copies
    // the old bytes, which is most of a fresh write's cost.
    StreamStorage storage_;
    uint64_t size_ = 0;
    uint64_t position_ = 0;
    bool failed_ = false;
};

} // namespace vrn::streams
