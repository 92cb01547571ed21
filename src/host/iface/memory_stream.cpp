/*
 * Reads and writes numbers, arrays and length-prefixed strings in one growing buffer, with a
 * single position that reads and writes share. Single values take a short path through writeFixed
 * and readFixed, which fall back on writeRaw and readRaw when the buffer must grow or the data
 * runs out. size_ is the logical end of the stream; buffer_ may be longer, and its spare bytes
 * carry no meaning. A read that runs short yields zeros and sets failed_, which seeking does not
 * clear, so a caller can read a whole record and check once.
 */
#include "host/iface/memory_stream.hpp"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace vrn::host {
namespace {

// Values go to the wire as they lie in memory.
static_assert(std::endian::native == std::endian::little, "the stream's byte format is little-endian");

constexpr size_t wideUnitBytes = 2; // UTF-16 on the wire, whatever wchar_t's width

// The block comes from malloc, so whoever receives the text releases it with free, not delete.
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
    // The limit is that of a signed length, because readLength turns negative lengths down.
    return static_cast<uint32_t>(std::min<size_t>(length, std::numeric_limits<int32_t>::max()));
}

} // namespace

std::vector<uint8_t> MemoryStream::releaseBytes()
{
    // Spare room is cut off first, so the caller gets exactly the bytes written.
    buffer_.resize(size_);
    std::vector<uint8_t> bytes = std::move(buffer_);
    // A moved-from vector has no promised contents; clearing it along with size and position
    // leaves an empty stream that can be written again. failed_ keeps its value.
    buffer_.clear();
    size_ = 0;
    position_ = 0;
    return bytes;
}

// Makes end the new size and leaves the position alone. Callers come here only when size_ < end,
// so the stream never shrinks, and they fill the bytes from the position to end right afterwards.
void MemoryStream::extendTo(uint64_t end)
{
    // Growing at least twofold keeps long runs of small writes cheap. A first write of 4 bytes
    // allocates 256; a later one that ends at 300 grows the buffer to 512.
    if (buffer_.size() < end)
        buffer_.resize(std::max<uint64_t>({end, 2 * static_cast<uint64_t>(buffer_.size()), 256}));
    // Spare room may hold bytes that a truncation dropped: a write beyond the end leaves zeros before it.
    if (position_ > size_)
        std::memset(buffer_.data() + size_, 0, position_ - size_);
    size_ = end;
}

void MemoryStream::writeRaw(const void* source, size_t n)
{
    const uint64_t end = position_ + n;
    // An empty write past the end extends the stream too: at position 10 in a stream of 4 bytes, n
    // = 0 makes the size 10, with zeros in the gap.
    if (size_ < end)
        extendTo(end);
    // memcpy must not get a null pointer even for no bytes, and writeCString passes one on for a
    // null text.
    if (n > 0)
        std::memcpy(buffer_.data() + position_, source, n);
    position_ = end;
}

template <size_t N> void MemoryStream::writeFixed(const void* source)
{
    const uint64_t end = position_ + N;
    // The short path needs a position inside the stream, so that no gap has to be zeroed, and a
    // buffer that already has the room.
    if (position_ <= size_ && end <= buffer_.size()) {
        std::memcpy(buffer_.data() + position_, source, N);
        position_ = end;
        // Overwriting in the middle must not cut off what follows, hence the larger of the two.
        size_ = std::max(size_, end);
        return;
    }
    writeRaw(source, N);
}

template <size_t N> void MemoryStream::readFixed(void* destination)
{
    if (position_ + N <= size_) {
        std::memcpy(destination, buffer_.data() + position_, N);
        position_ += N;
        return;
    }
    readRaw(destination, N);
}

// With 3 bytes left and n = 4, three are copied, the last is zeroed and failed_ is set. The
// destination is thus filled in full whatever the stream holds.
void MemoryStream::readRaw(void* destination, size_t n)
{
    const size_t available = static_cast<size_t>(std::min<uint64_t>(remaining(), n));
    if (available > 0)
        std::memcpy(destination, buffer_.data() + position_, available);
    if (available < n) {
        std::memset(static_cast<uint8_t*>(destination) + available, 0, n - available);
        failed_ = true;
    }
    // The position moves by all of n even after a short read and may pass the end; remaining then
    // gives 0 and later reads keep yielding zeros.
    position_ += n;
}

uint64_t MemoryStream::remaining() const
{
    return position_ < size_ ? size_ - position_ : 0;
}

// Reads a length prefix and accepts it only if that many units are still there, so a damaged
// length cannot make a caller allocate far more than the stream holds. A length of 10 two-byte
// units with 12 bytes left gives -1 and sets failed_. The position stays just behind the prefix.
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

void MemoryStream::writeUnits(const wchar_t* units, size_t count)
{
    const uint64_t end = position_ + count * wideUnitBytes;
    if (size_ < end)
        extendTo(end);
    // Taken after extendTo, because growing may move the buffer.
    uint8_t* out = buffer_.data() + position_;
    for (size_t i = 0; i < count; ++i) {
        // Each unit goes out as 16 bits, low byte first: U+20AC becomes AC 20.
        const auto unit = static_cast<uint16_t>(units[i]);
        out[2 * i] = static_cast<uint8_t>(unit);
        out[2 * i + 1] = static_cast<uint8_t>(unit >> 8);
    }
    position_ = end;
}

// The caller has checked that the units are there.
void MemoryStream::readUnits(wchar_t* units, size_t count)
{
    // Nothing to read may come with a position past the buffer, or with no buffer at all.
    if (count == 0)
        return;
    const uint8_t* in = buffer_.data() + position_;
    // Each 16-bit unit fills one wchar_t, even where that is wider; a surrogate pair stays two
    // elements.
    for (size_t i = 0; i < count; ++i)
        units[i] = static_cast<wchar_t>(in[2 * i] | (in[2 * i + 1] << 8));
    position_ += count * wideUnitBytes;
}

void MemoryStream::rewind()
{
    position_ = 0;
}

bool MemoryStream::atEnd()
{
    return position_ >= size_;
}

uint64_t MemoryStream::fastForward()
{
    // Also brings a position that lies past the end back to it.
    position_ = size_;
    return position_;
}

uint32_t MemoryStream::getPosition()
{
    return static_cast<uint32_t>(position_);
}

uint32_t MemoryStream::setPosition(uint32_t position)
{
    // The position is not checked against the size. Past the end, a read yields zeros and sets
    // failed_, and a write first fills the gap with zeros.
    position_ = position;
    return position;
}

void MemoryStream::truncate()
{
    // The smaller value keeps a position past the end from growing the stream. The buffer itself
    // is not shortened, so the dropped bytes stay behind as spare room.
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

void MemoryStream::copyAll(void* destination, size_t capacity)
{
    // Copies from the start wherever the position is, and moves nothing. A capacity below the size
    // cuts the copy without setting failed_.
    const size_t n = static_cast<size_t>(std::min<uint64_t>(size_, capacity));
    if (destination && n > 0)
        std::memcpy(destination, buffer_.data(), n);
}

// The number of strings is not stored, so the reader has to know it. The result counts characters
// without prefixes: strings of 3 and 5 give 8, though they take 24 bytes.
uint32_t MemoryStream::writeWStrings(int count, const std::wstring* values)
{
    uint32_t total = 0;
    for (int i = 0; i < count; ++i)
        total += writeWString(values[i]);
    return total;
}

uint32_t MemoryStream::writeStrings(int count, const std::string* values)
{
    uint32_t total = 0;
    for (int i = 0; i < count; ++i)
        total += writeString(values[i]);
    return total;
}

uint32_t MemoryStream::writeWString(const std::wstring& value)
{
    const uint32_t length = writableLength(value.size());
    writeInt(static_cast<int>(length));
    writeUnits(value.data(), length);
    return length;
}

uint32_t MemoryStream::writeString(const std::string& value)
{
    const uint32_t length = writableLength(value.size());
    writeInt(static_cast<int>(length));
    writeRaw(value.data(), length);
    return length;
}

uint32_t MemoryStream::writeCString(const char* text)
{
    // A null text is written as length 0 and reads back as an empty string.
    const uint32_t length = text ? writableLength(std::strlen(text)) : 0;
    writeInt(static_cast<int>(length));
    writeRaw(text, length);
    return length;
}

uint32_t MemoryStream::writeWCString(const wchar_t* text)
{
    const uint32_t length = text ? writableLength(std::wcslen(text)) : 0;
    writeInt(static_cast<int>(length));
    writeUnits(text, length);
    return length;
}

char* MemoryStream::readMallocCString()
{
    const int64_t length = readLength(1);
    // A bad length still gives an allocated, empty string that the caller has to free; only
    // failed_ tells it from a stored empty one.
    const size_t n = length < 0 ? 0 : static_cast<size_t>(length);
    char* text = allocateText<char>(n + 1);
    readRaw(text, n);
    text[n] = 0;
    return text;
}

uint32_t MemoryStream::readWStrings(int count, std::wstring* values)
{
    uint32_t total = 0;
    for (int i = 0; i < count; ++i)
        total += readWString(values[i]);
    return total;
}

uint32_t MemoryStream::readStrings(int count, std::string* values)
{
    uint32_t total = 0;
    for (int i = 0; i < count; ++i)
        total += readString(values[i]);
    return total;
}

uint32_t MemoryStream::readWString(std::wstring& value)
{
    const int64_t length = readLength(wideUnitBytes);
    // A bad length empties the string, so no earlier contents remain.
    value.resize(length < 0 ? 0 : static_cast<size_t>(length));
    readUnits(value.data(), value.size());
    return static_cast<uint32_t>(value.size());
}

uint32_t MemoryStream::readString(std::string& value)
{
    const int64_t length = readLength(1);
    value.resize(length < 0 ? 0 : static_cast<size_t>(length));
    readRaw(value.data(), value.size());
    return static_cast<uint32_t>(value.size());
}

uint32_t MemoryStream::readIntoWBuffer(wchar_t* buffer, size_t capacity)
{
    // Without a buffer the string is skipped; failed_ is set only if it was not empty.
    if (!buffer)
        capacity = 0;
    const int64_t length = readLength(wideUnitBytes);
    if (length < 0) {
        if (capacity > 0)
            buffer[0] = 0;
        return 0;
    }
    // A string longer than the buffer is cut; the rest is skipped so that later values stay in place.
    const size_t whole = static_cast<size_t>(length);
    // One element is kept for the terminator. With a capacity of 4 and 6 stored units, 3 are kept,
    // the other 3 (6 bytes) are skipped, failed_ is set and 3 is returned.
    const size_t kept = capacity == 0 ? 0 : std::min(whole, capacity - 1);
    readUnits(buffer, kept);
    position_ += (whole - kept) * wideUnitBytes;
    if (capacity > 0)
        buffer[kept] = 0;
    if (kept < whole)
        failed_ = true;
    return static_cast<uint32_t>(kept);
}

uint32_t MemoryStream::readIntoBuffer(char* buffer, size_t capacity)
{
    if (!buffer)
        capacity = 0;
    const int64_t length = readLength(1);
    if (length < 0) {
        if (capacity > 0)
            buffer[0] = 0;
        return 0;
    }
    const size_t whole = static_cast<size_t>(length);
    const size_t kept = capacity == 0 ? 0 : std::min(whole, capacity - 1);
    readRaw(buffer, kept);
    // Steps over the part that did not fit, so the next value is read from its proper place.
    position_ += whole - kept;
    if (capacity > 0)
        buffer[kept] = 0;
    if (kept < whole)
        failed_ = true;
    return static_cast<uint32_t>(kept);
}

wchar_t* MemoryStream::readMallocWCString()
{
    const int64_t length = readLength(wideUnitBytes);
    const size_t n = length < 0 ? 0 : static_cast<size_t>(length);
    wchar_t* text = allocateText<wchar_t>(n + 1);
    readUnits(text, n);
    text[n] = 0;
    return text;
}

void MemoryStream::readDoubleArray(int count, double* values)
{
    readArray(count, values);
}
void MemoryStream::readDouble(double* value)
{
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
void MemoryStream::readLong(int32_t* value)
{
    // The width follows the parameter's type, so this is 4 bytes whatever the platform's long is.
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
    // Goes one by one through readBool, so that each byte is turned into 0 or 1.
    for (int i = 0; i < count; ++i)
        readBool(values + i);
}
void MemoryStream::readByte(uint8_t* value)
{
    readFixed<1>(value);
}
void MemoryStream::readBool(bool* value)
{
    // Read into a plain byte first, since any value may be stored there.
    uint8_t byte = 0;
    readFixed<1>(&byte);
    *value = byte != 0;
}

void MemoryStream::writeDoubleArray(int count, const double* values)
{
    writeArray(count, values);
}
void MemoryStream::writeDouble(double value)
{
    writeFixed<sizeof(value)>(&value);
}
void MemoryStream::writeFloatArray(int count, const float* values)
{
    writeArray(count, values);
}
void MemoryStream::writeFloat(float value)
{
    writeFixed<sizeof(value)>(&value);
}
void MemoryStream::writeLongArray(int count, const int32_t* values)
{
    writeArray(count, values);
}
void MemoryStream::writeULongArray(int count, const uint32_t* values)
{
    writeArray(count, values);
}
void MemoryStream::writeLong(int32_t value)
{
    writeFixed<sizeof(value)>(&value);
}
void MemoryStream::writeULong(uint32_t value)
{
    writeFixed<sizeof(value)>(&value);
}
void MemoryStream::writeIntArray(int count, const int* values)
{
    writeArray(count, values);
}
void MemoryStream::writeUIntArray(int count, const unsigned* values)
{
    writeArray(count, values);
}
void MemoryStream::writeUInt(unsigned value)
{
    writeFixed<sizeof(value)>(&value);
}
void MemoryStream::writeInt(int value)
{
    writeFixed<sizeof(value)>(&value);
}
void MemoryStream::writeShortArray(int count, const int16_t* values)
{
    writeArray(count, values);
}
void MemoryStream::writeUShortArray(int count, const uint16_t* values)
{
    writeArray(count, values);
}
void MemoryStream::writeShort(int16_t value)
{
    writeFixed<sizeof(value)>(&value);
}
void MemoryStream::writeUShort(uint16_t value)
{
    writeFixed<sizeof(value)>(&value);
}
void MemoryStream::writeCharArray(int count, const char* values)
{
    writeArray(count, values);
}
void MemoryStream::writeChar(char value)
{
    writeFixed<1>(&value);
}
void MemoryStream::writeByteArray(int count, const uint8_t* values)
{
    writeArray(count, values);
}
void MemoryStream::writeBoolArray(int count, const bool* values)
{
    writeArray(count, values);
}
void MemoryStream::writeByte(uint8_t value)
{
    writeFixed<1>(&value);
}
void MemoryStream::writeBool(bool value)
{
    // One byte on the wire, as readBool expects.
    writeFixed<1>(&value);
}

} // namespace vrn::host
