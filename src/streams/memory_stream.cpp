/*
 * A growable byte buffer with one position shared by reads and writes. size_ marks the end of the
 * valid bytes, and position_ may lie beyond it: a write there fills the gap with zeros, a read
 * gives zeros and sets failed_. Single values take a short path while they fit and otherwise fall
 * back to writeRaw or readRaw; strings are a 32-bit length followed by their units, with no
 * terminator. Writers that may grow the buffer run inside guarded under the name of their public
 * method.
 */
#include "streams/memory_stream.hpp"

#include "platform/slot_guard.hpp"
#include "platform/text.hpp"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace vrn::streams {
namespace {

// Values go to the wire as they lie in memory.
static_assert(std::endian::native == std::endian::little, "the stream's byte format is little-endian");

constexpr size_t wideUnitBytes = 2; // UTF-16 on the wire, whatever wchar_t's width

// The block comes from malloc, so whoever ends up with the pointer must release it with free.
// Callers ask for at most one element more than a 32-bit length can say.
template <typename T> T* allocateText(size_t elements)
{
    void* block = std::malloc(elements * sizeof(T));
    if (!block)
        throw std::bad_alloc();
    return static_cast<T*>(block);
}

// A string longer than a 32-bit length can say is cut, so that what is written can be read back.
uint32_t writableLength(size_t length)
{
    return static_cast<uint32_t>(std::min<size_t>(length, std::numeric_limits<int32_t>::max()));
}

} // namespace

MemoryStream::MemoryStream(std::span<const uint8_t> bytes)
{
    // An empty span may carry a null pointer, which memcpy must not be given even for zero bytes.
    if (bytes.empty())
        return;
    storage_.growTo(bytes.size(), 0);
    std::memcpy(storage_.data(), bytes.data(), bytes.size());
    size_ = bytes.size();
}

MemoryStream::~MemoryStream() = default;

std::vector<uint8_t> MemoryStream::releaseBytes()
{
    // The copy must come before the storage is released. Afterwards the stream is empty and at
    // position 0, but failed_ keeps its value.
    std::vector<uint8_t> bytes(storage_.data(), storage_.data() + size_);
    storage_.release();
    size_ = 0;
    position_ = 0;
    return bytes;
}

// Makes `end` the new size; callers come here only when it lies beyond the old one, and with
// position_ still at the start of their write. At least double the old capacity is asked for, so
// many small writes cause few reallocations: from 256 bytes, an end of 300 asks for 512 and an end
// of 1000 for 1000.
void MemoryStream::extendTo(uint64_t end)
{
    if (storage_.capacity() < end)
        storage_.growTo(std::max<uint64_t>({end, 2 * storage_.capacity(), 256}), size_);
    // Spare room holds whatever was there (bytes a truncation dropped, or never written): a write beyond
    // the end leaves zeros before it.
    if (position_ > size_)
        std::memset(storage_.data() + size_, 0, position_ - size_);
    // Set last, because both the growth and the zero fill need the old size. With size 10 and
    // position 16, a four-byte write zeroes bytes 10 to 15 and leaves size 20.
    size_ = end;
}

void MemoryStream::writeRaw(const void* source, size_t n)
{
    // A write inside the existing bytes overwrites them and leaves the size alone; only one that
    // ends beyond size_ extends the stream.
    const uint64_t end = position_ + n;
    if (size_ < end)
        extendTo(end);
    if (n > 0)
        std::memcpy(storage_.data() + position_, source, n);
    position_ = end;
}

template <typename T> void MemoryStream::writeFixed(T value, const char* slot)
{
    // The members are read before the store: a store through the byte buffer could alias them.
    const uint64_t position = position_, size = size_;
    const uint64_t end = position + sizeof(T);
    // The short path needs a position with no gap before it and room already allocated. A position
    // past the end takes the slow path even when the room is there, since the gap has to be
    // zeroed.
    if (position <= size && end <= storage_.capacity()) {
        std::memcpy(storage_.data() + position, &value, sizeof(T));
        position_ = end;
        // An overwrite in the middle must not shorten the stream.
        size_ = std::max(size, end);
        return;
    }
    writeGrowing(value, slot);
}

// Out of line, so that the common case above keeps the value in its register.
template <typename T> void MemoryStream::writeGrowing(T value, const char* slot)
{
    writeGrowing(&value, sizeof(T), slot);
}

// Kept apart from the single-value writes so that their common case, room at hand, stays a few
// instructions: only growing the buffer can fail.
void MemoryStream::writeGrowing(const void* source, size_t n, const char* slot)
{
    guarded(slot, [&] { writeRaw(source, n); });
}

template <size_t N> void MemoryStream::readFixed(void* destination)
{
    // The size is known at compile time, so the usual copy is a plain load and store; a value that
    // runs past the end goes to readRaw.
    if (position_ + N <= size_) {
        std::memcpy(destination, storage_.data() + position_, N);
        position_ += N;
        return;
    }
    readRaw(destination, N);
}

// The destination is filled completely whatever is left. With three bytes remaining and n = 4,
// three are copied, the fourth becomes zero, failed_ is set and the position ends one past the
// size. Later good reads do not clear the flag.
void MemoryStream::readRaw(void* destination, size_t n)
{
    const size_t available = static_cast<size_t>(std::min<uint64_t>(remaining(), n));
    if (available > 0)
        std::memcpy(destination, storage_.data() + position_, available);
    if (available < n) {
        std::memset(static_cast<uint8_t*>(destination) + available, 0, n - available);
        failed_ = true;
    }
    position_ += n;
}

uint64_t MemoryStream::remaining() const
{
    // Both are unsigned, so subtracting from a position past the end would wrap to a huge count.
    return position_ < size_ ? size_ - position_ : 0;
}

// Reads a string's length and checks it against the bytes that are left, before any caller
// allocates for it. Five units of two bytes with nine bytes remaining give -1 and set failed_. The
// length's own four bytes stay consumed either way. The product is taken in 64 bits, so a large
// length cannot wrap past the check.
int64_t MemoryStream::readLength(size_t unitSize)
{
    int length = 0;
    readInt(&length);
    if (length < 0 || remaining() < static_cast<uint64_t>(length) * unitSize) {
        failed_ = true;
        return -1;
    }
    return length;
}

// Returns the bytes of text written, without the four of the length in front.
uint32_t MemoryStream::writeNarrow(std::string_view text)
{
    const uint32_t length = writableLength(text.size());
    writeLength(length);
    writeRaw(text.data(), length);
    return length;
}

void MemoryStream::writeLength(uint32_t length)
{
    const auto value = static_cast<int32_t>(length);
    writeRaw(&value, sizeof(value));
}

uint32_t MemoryStream::writeWide(std::wstring_view text)
{
    // The length counts units on the wire, where a character above U+FFFF takes a pair; a text longer
    // than a 32-bit length can say is cut before the character that would not fit.
    constexpr size_t longest = std::numeric_limits<int32_t>::max();
    char16_t pair[2];
    size_t units = 0;
    // A first pass only counts, because the length goes out before the text and characters may
    // take one or two units.
    for (wchar_t c : text)
        units += static_cast<size_t>(platform::utf16Units(c, pair));
    size_t kept = text.size();
    if (units > longest) {
        units = 0;
        for (kept = 0; kept < text.size(); ++kept) {
            const size_t n = static_cast<size_t>(platform::utf16Units(text[kept], pair));
            // A pair is never split: with room for one unit and a character that needs two, the
            // text ends one unit short of the limit.
            if (units + n > longest)
                break;
            units += n;
        }
    }
    writeLength(static_cast<uint32_t>(units));

    // Room for the whole text is made before `out` is taken, since growing may move the storage
    // and leave the pointer dangling.
    const uint64_t end = position_ + units * wideUnitBytes;
    if (size_ < end)
        extendTo(end);
    uint8_t* out = storage_.data() + position_;
    for (size_t i = 0; i < kept; ++i) {
        // The same conversion as in the counting pass, so the units stored match the length
        // already written. Each goes out low byte first.
        const int n = platform::utf16Units(text[i], pair);
        for (int k = 0; k < n; ++k) {
            *out++ = static_cast<uint8_t>(pair[k]);
            *out++ = static_cast<uint8_t>(pair[k] >> 8);
        }
    }
    position_ = end;
    return static_cast<uint32_t>(units);
}

// Decodes UTF-16 into wide characters and returns how many were stored, without a terminator. The
// bytes of all the units must be in the buffer, which callers establish through readLength;
// nothing is checked here.
size_t MemoryStream::readUnits(wchar_t* characters, size_t units, size_t capacity)
{
    // Nothing to read may come with a position past the buffer, or with no buffer at all.
    if (units == 0 || capacity == 0)
        return 0;
    const uint8_t* in = storage_.data() + position_;
    // Built from single bytes, as text may start at an odd offset where a char16_t could not be
    // read directly.
    auto unitAt = [in](size_t i) { return static_cast<char16_t>(in[2 * i] | (in[2 * i + 1] << 8)); };
    size_t count = 0;
    size_t i = 0;
    while (i < units && count < capacity) {
        // Runs without surrogates, nearly every text, copy unit for unit.
        const size_t run = std::min(units - i, capacity - count);
        size_t k = 0;
        for (; k < run; ++k) {
            const char16_t unit = unitAt(i + k);
            if (unit >= 0xD800 && unit <= 0xDFFF)
                break;
            characters[count + k] = static_cast<wchar_t>(unit);
        }
        i += k;
        count += k;
        // A full run means the units or the room are used up, and the loop is over in both cases.
        if (k == run)
            break;
        // A pair becomes the one character it stands for, so a wide character above U+FFFF comes back as
        // it was written; a lone surrogate stays as it is.
        const char16_t unit = unitAt(i++);
        // A surrogate in the last unit has no partner to look at. When D83D DE00 joins to U+1F600,
        // i moves by two and count by one.
        const char32_t joined = i < units ? platform::joinSurrogates(unit, unitAt(i)) : 0;
        if (joined != 0)
            ++i;
        characters[count++] = static_cast<wchar_t>(joined != 0 ? joined : unit);
    }
    // Moves past the whole string, not just the part that fitted, so the next value is read from
    // its own start.
    position_ += units * wideUnitBytes;
    // Units left over mean the text was cut: four plain units with room for three stop at i = 3.
    if (i < units)
        failed_ = true;
    return count;
}

// Does not clear failed_.
void MemoryStream::rewind()
{
    position_ = 0;
}

bool MemoryStream::atEnd()
{
    // Also true for a position beyond the end, and at once for an empty stream.
    return position_ >= size_;
}

uint64_t MemoryStream::fastForward()
{
    // From a position beyond the end this moves back to it.
    position_ = size_;
    return position_;
}

uint32_t MemoryStream::getPosition()
{
    return static_cast<uint32_t>(position_);
}

// The position is not checked against the size; what a place past the end means is settled by the
// next read or write.
uint32_t MemoryStream::setPosition(uint32_t position)
{
    position_ = position;
    return position;
}

// Cuts the stream at the position; a position past the end changes nothing. The capacity stays,
// and the dropped bytes remain in it as spare room.
void MemoryStream::truncate()
{
    size_ = std::min(size_, position_);
}

void MemoryStream::reserved6()
{}

uint32_t MemoryStream::getSize()
{
    return static_cast<uint32_t>(size_);
}

uint32_t MemoryStream::bytesLeft()
{
    return static_cast<uint32_t>(remaining());
}

// Copies from the start whatever the position is, and moves nothing. A small destination gets the
// first `capacity` bytes without failed_ being set; a null one is ignored.
void MemoryStream::copyAll(void* destination, size_t capacity)
{
    const size_t n = static_cast<size_t>(std::min<uint64_t>(size_, capacity));
    if (destination && n > 0)
        std::memcpy(destination, storage_.data(), n);
}

// The number of strings is not written, so the reader must know it. The result adds up the text
// units without the lengths, and a count of zero or less writes nothing.
uint32_t MemoryStream::writeWStrings(int count, const std::wstring* values)
{
    return guarded("ZDataStreamBase::writeWStrings", [&] {
        uint32_t total = 0;
        for (int i = 0; i < count; ++i)
            total += writeWide(values[i]);
        return total;
    });
}

uint32_t MemoryStream::writeStrings(int count, const std::string* values)
{
    return guarded("ZDataStreamBase::writeStrings", [&] {
        uint32_t total = 0;
        for (int i = 0; i < count; ++i)
            total += writeNarrow(values[i]);
        return total;
    });
}

uint32_t MemoryStream::writeWString(const std::wstring& value)
{
    return guarded("ZDataStreamBase::writeWString", [&] { return writeWide(value); });
}

uint32_t MemoryStream::writeString(const std::string& value)
{
    return guarded("ZDataStreamBase::writeString", [&] { return writeNarrow(value); });
}

// A null pointer is written as an empty string, so it reads back as empty, not as null.
uint32_t MemoryStream::writeCString(const char* text)
{
    return guarded("ZDataStreamBase::writeCString",
                   [&] { return writeNarrow(text ? std::string_view(text) : std::string_view()); });
}

uint32_t MemoryStream::writeWCString(const wchar_t* text)
{
    return guarded("ZDataStreamBase::writeWCString",
                   [&] { return writeWide(text ? std::wstring_view(text) : std::wstring_view()); });
}

// Returns a zero-terminated block to be released with free. A bad length gives an empty string and
// sets failed_; the result is not null for it.
char* MemoryStream::readMallocCString()
{
    return guarded("ZDataStreamBase::readMallocCString", [&] {
        const int64_t length = readLength(1);
        const size_t n = length < 0 ? 0 : static_cast<size_t>(length);
        char* text = allocateText<char>(n + 1);
        readRaw(text, n);
        text[n] = 0;
        return text;
    });
}

// A damaged string does not stop the loop: every element is assigned, and those past the end of
// the stream become empty.
uint32_t MemoryStream::readWStrings(int count, std::wstring* values)
{
    return guarded("ZDataStreamBase::readWStrings", [&] {
        uint32_t total = 0;
        for (int i = 0; i < count; ++i)
            total += readWide(values[i]);
        return total;
    });
}

uint32_t MemoryStream::readStrings(int count, std::string* values)
{
    return guarded("ZDataStreamBase::readStrings", [&] {
        uint32_t total = 0;
        for (int i = 0; i < count; ++i)
            total += readNarrow(values[i]);
        return total;
    });
}

uint32_t MemoryStream::readWString(std::wstring& value)
{
    return guarded("ZDataStreamBase::readWString", [&] { return readWide(value); });
}

uint32_t MemoryStream::readString(std::string& value)
{
    return guarded("ZDataStreamBase::readString", [&] { return readNarrow(value); });
}

// The unit count is an upper limit for the characters, so the string is sized for it and then cut
// to what was decoded: three units holding one joined pair leave two characters.
uint32_t MemoryStream::readWide(std::wstring& value)
{
    const int64_t length = readLength(wideUnitBytes);
    const size_t units = length < 0 ? 0 : static_cast<size_t>(length);
    value.resize(units);
    value.resize(readUnits(value.data(), units, units));
    return static_cast<uint32_t>(value.size());
}

uint32_t MemoryStream::readNarrow(std::string& value)
{
    const int64_t length = readLength(1);
    // readLength has checked that these bytes exist, so a damaged length cannot cause a huge
    // allocation.
    value.resize(length < 0 ? 0 : static_cast<size_t>(length));
    readRaw(value.data(), value.size());
    return static_cast<uint32_t>(value.size());
}

// `capacity` counts characters including the terminator: with 4, the text "hello" gives "hel", a
// result of 3 and failed_ set.
uint32_t MemoryStream::readIntoWBuffer(wchar_t* buffer, size_t capacity)
{
    if (!buffer)
        capacity = 0;
    const int64_t length = readLength(wideUnitBytes);
    if (length < 0) {
        // A bad length still leaves a terminated, empty buffer.
        if (capacity > 0)
            buffer[0] = 0;
        return 0;
    }
    // A string longer than the buffer is cut (the flag is set); the rest is skipped so that later values
    // stay in place.
    const size_t kept = readUnits(buffer, static_cast<size_t>(length), capacity == 0 ? 0 : capacity - 1);
    if (capacity > 0)
        buffer[kept] = 0;
    return static_cast<uint32_t>(kept);
}

uint32_t MemoryStream::readIntoBuffer(char* buffer, size_t capacity)
{
    // With no capacity nothing is stored through the null pointer, while the string is still
    // skipped below.
    if (!buffer)
        capacity = 0;
    const int64_t length = readLength(1);
    if (length < 0) {
        if (capacity > 0)
            buffer[0] = 0;
        return 0;
    }
    const size_t whole = static_cast<size_t>(length);
    // One place is kept for the terminator. Ten bytes into a capacity of 4 store three, skip seven
    // and set failed_.
    const size_t kept = capacity == 0 ? 0 : std::min(whole, capacity - 1);
    readRaw(buffer, kept);
    position_ += whole - kept;
    if (capacity > 0)
        buffer[kept] = 0;
    if (kept < whole)
        failed_ = true;
    return static_cast<uint32_t>(kept);
}

wchar_t* MemoryStream::readMallocWCString()
{
    return guarded("ZDataStreamBase::readMallocWCString", [&] {
        const int64_t length = readLength(wideUnitBytes);
        const size_t n = length < 0 ? 0 : static_cast<size_t>(length);
        wchar_t* text = allocateText<wchar_t>(n + 1);
        // Joined pairs can make the text shorter than n, so the terminator goes where readUnits
        // stopped, not at the end of the block.
        text[readUnits(text, n, n)] = 0;
        return text;
    });
}

void MemoryStream::readDoubleArray(int count, double* values)
{
    readArray(count, values);
}
void MemoryStream::readDouble(double* value)
{
    // The width on the wire comes from the pointed-to type, here and in the other single-value
    // readers; changing a parameter's type changes the format.
    readFixed<sizeof(*value)>(value);
}
void MemoryStream::readFloatArray(int count, float* values)
{
    readArray(count, values);
}
void MemoryStream::readFloat(float* value)
{
    readFixed<sizeof(*value)>(value);
}
void MemoryStream::readLongArray(int count, int32_t* values)
{
    readArray(count, values);
}
void MemoryStream::readULongArray(int count, uint32_t* values)
{
    readArray(count, values);
}
// Four bytes, even on platforms where long has eight.
void MemoryStream::readLong(int32_t* value)
{
    readFixed<sizeof(*value)>(value);
}
void MemoryStream::readULong(uint32_t* value)
{
    readFixed<sizeof(*value)>(value);
}
void MemoryStream::readIntArray(int count, int* values)
{
    readArray(count, values);
}
void MemoryStream::readUIntArray(int count, unsigned* values)
{
    readArray(count, values);
}
void MemoryStream::readUInt(unsigned* value)
{
    readFixed<sizeof(*value)>(value);
}
// readLength takes its length through here and writeLength stores an int32_t, so int has to be 32
// bits wide.
void MemoryStream::readInt(int* value)
{
    readFixed<sizeof(*value)>(value);
}
void MemoryStream::readShortArray(int count, int16_t* values)
{
    readArray(count, values);
}
void MemoryStream::readUShortArray(int count, uint16_t* values)
{
    readArray(count, values);
}
void MemoryStream::readShort(int16_t* value)
{
    readFixed<sizeof(*value)>(value);
}
void MemoryStream::readUShort(uint16_t* value)
{
    readFixed<sizeof(*value)>(value);
}
void MemoryStream::readCharArray(int count, char* values)
{
    readArray(count, values);
}
void MemoryStream::readChar(char* value)
{
    readFixed<1>(value);
}
void MemoryStream::readByteArray(int count, uint8_t* values)
{
    readArray(count, values);
}

// A bool holds only 0 or 1: any other byte from a damaged stream reads as true instead of becoming a
// value the compiler assumes cannot exist.
void MemoryStream::readBoolArray(int count, bool* values)
{
    // Goes value by value so that each byte is normalised by readBool; elements past the end
    // become false.
    for (int i = 0; i < count; ++i)
        readBool(values + i);
}
void MemoryStream::readByte(uint8_t* value)
{
    readFixed<1>(value);
}
void MemoryStream::readBool(bool* value)
{
    uint8_t byte = 0;
    readFixed<1>(&byte);
    *value = byte != 0;
}

void MemoryStream::writeDoubleArray(int count, const double* values)
{
    // One guard covers the whole array, while single values hand their name to writeFixed, which
    // enters the guard only when the short path fails.
    guarded("ZDataStreamBase::writeDoubleArray", [&] { writeArray(count, values); });
}
void MemoryStream::writeDouble(double value)
{
    // The parameter's type is the template argument and so decides how many bytes are stored.
    writeFixed(value, "ZDataStreamBase::writeDouble");
}
void MemoryStream::writeFloatArray(int count, const float* values)
{
    guarded("ZDataStreamBase::writeFloatArray", [&] { writeArray(count, values); });
}
void MemoryStream::writeFloat(float value)
{
    writeFixed(value, "ZDataStreamBase::writeFloat");
}
void MemoryStream::writeLongArray(int count, const int32_t* values)
{
    guarded("ZDataStreamBase::writeLongArray", [&] { writeArray(count, values); });
}
void MemoryStream::writeULongArray(int count, const uint32_t* values)
{
    guarded("ZDataStreamBase::writeULongArray", [&] { writeArray(count, values); });
}
void MemoryStream::writeLong(int32_t value)
{
    writeFixed(value, "ZDataStreamBase::writeLong");
}
void MemoryStream::writeULong(uint32_t value)
{
    writeFixed(value, "ZDataStreamBase::writeULong");
}
void MemoryStream::writeIntArray(int count, const int* values)
{
    guarded("ZDataStreamBase::writeIntArray", [&] { writeArray(count, values); });
}
void MemoryStream::writeUIntArray(int count, const unsigned* values)
{
    guarded("ZDataStreamBase::writeUIntArray", [&] { writeArray(count, values); });
}
void MemoryStream::writeUInt(unsigned value)
{
    writeFixed(value, "ZDataStreamBase::writeUInt");
}
void MemoryStream::writeInt(int value)
{
    writeFixed(value, "ZDataStreamBase::writeInt");
}
void MemoryStream::writeShortArray(int count, const int16_t* values)
{
    guarded("ZDataStreamBase::writeShortArray", [&] { writeArray(count, values); });
}
void MemoryStream::writeUShortArray(int count, const uint16_t* values)
{
    guarded("ZDataStreamBase::writeUShortArray", [&] { writeArray(count, values); });
}
void MemoryStream::writeShort(int16_t value)
{
    writeFixed(value, "ZDataStreamBase::writeShort");
}
void MemoryStream::writeUShort(uint16_t value)
{
    writeFixed(value, "ZDataStreamBase::writeUShort");
}
void MemoryStream::writeCharArray(int count, const char* values)
{
    guarded("ZDataStreamBase::writeCharArray", [&] { writeArray(count, values); });
}
void MemoryStream::writeChar(char value)
{
    writeFixed(value, "ZDataStreamBase::writeChar");
}
void MemoryStream::writeByteArray(int count, const uint8_t* values)
{
    guarded("ZDataStreamBase::writeByteArray", [&] { writeArray(count, values); });
}
void MemoryStream::writeBoolArray(int count, const bool* values)
{
    guarded("ZDataStreamBase::writeBoolArray", [&] { writeArray(count, values); });
}
void MemoryStream::writeByte(uint8_t value)
{
    writeFixed(value, "ZDataStreamBase::writeByte");
}
void MemoryStream::writeBool(bool value)
{
    // Stores sizeof(bool) bytes where readBool takes exactly one, so the two match only while bool
    // is one byte wide.
    writeFixed(value, "ZDataStreamBase::writeBool");
}

} // namespace vrn::streams
