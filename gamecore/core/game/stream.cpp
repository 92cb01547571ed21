/*
 * Moves numbers, texts and byte blocks between the game state and the engine's stream or a byte
 * buffer, and folds the same fields into a checksum. A Writer has one target, fixed by its
 * constructor, and its larger values are built from i32, u8 and block. No field carries a name or
 * type, so a Reader has to repeat the writer's calls in the same order. It checks the bytes left
 * before taking them and throws DamagedData when they fall short, with earlier fields already
 * consumed. StateHash keeps its lanes, the next lane and up to three waiting bytes between calls,
 * so its result depends on the order of the calls.
 */
#include "gamecore/core/game/stream.hpp"

#include <cstring>

namespace gk {

namespace {

void appendLittle(std::vector<std::uint8_t>& bytes, std::uint64_t value, int size)
{
    // The cast keeps the lowest 8 bits of each shift: 0x01020304 in 4 bytes becomes 04 03 02 01.
    for (int i = 0; i < size; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

} // namespace

// The lanes' multiplies are scalar on purpose: packed into vector registers (which lack a 64-bit multiply)
// they become long runs of shifts and adds, several times slower.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-vectorize")))
#endif
void StateHash::words(const std::uint32_t* data, std::size_t count)
{
    // Bytes still waiting came before these words and have to be mixed before them. Pairs are
    // mixed differently from single words, so the same numbers given through word() generally hash
    // to another value; sides that compare checksums must feed them alike.
    flush();
    // Two words to a mix, the lanes in registers while the pairs go round them.
    std::uint64_t lane[4] = {lanes_[0], lanes_[1], lanes_[2], lanes_[3]};
    // The first word fills the low half and the second the high half. It reads data[i + 1], so
    // each loop first makes sure two words remain.
    const auto pair = [data](std::size_t i) { return data[i] | std::uint64_t{data[i + 1]} << 32; };
    unsigned next = next_;
    std::size_t i = 0;
    // Brings the turn round to lane 0, where the loop of eight has to start: with next at 2, two
    // pairs go to lanes 2 and 3. If the words run out first, the loops below have no pair left to
    // take.
    for (; i + 2 <= count && next != 0; i += 2, next = (next + 1) & 3u)
        lane[next] = (lane[next] ^ pair(i)) * prime;
    // Eight words are one pair for each lane, so next is still 0 afterwards.
    for (; i + 8 <= count; i += 8) {
        lane[0] = (lane[0] ^ pair(i)) * prime;
        lane[1] = (lane[1] ^ pair(i + 2)) * prime;
        lane[2] = (lane[2] ^ pair(i + 4)) * prime;
        lane[3] = (lane[3] ^ pair(i + 6)) * prime;
    }
    // Fewer than eight words remain here, so at most three pairs.
    for (; i + 2 <= count; i += 2, next = (next + 1) & 3u)
        lane[next] = (lane[next] ^ pair(i)) * prime;
    for (int k = 0; k < 4; ++k)
        lanes_[k] = lane[k];
    // The lanes and next_ have to be stored back before mix, which works on the members. Of 11
    // words starting at lane 0, eight go through the large loop, a pair goes to lane 0 and the
    // last word alone to lane 1.
    next_ = next;
    if (i < count)
        mix(data[i]);
}

void StateHash::bytes(const std::uint8_t* data, std::size_t size)
{
    std::size_t i = 0;
    // Completes a word begun by earlier bytes, so the way bytes are split over calls does not
    // matter: 3 and then 5 hash the same as 8 at once.
    while (i < size && pendingBytes_ != 0)
        byte(data[i++]);
    for (; i + 4 <= size; i += 4)
        mix(static_cast<std::uint32_t>(data[i]) | static_cast<std::uint32_t>(data[i + 1]) << 8 |
            static_cast<std::uint32_t>(data[i + 2]) << 16 | static_cast<std::uint32_t>(data[i + 3]) << 24);
    for (; i < size; ++i)
        byte(data[i]);
}

std::uint32_t StateHash::value()
{
    // A word of fewer than four bytes is mixed with zeros in its upper part. Asking again without
    // new input gives the same value, but bytes added later start a new word.
    flush();
    // The lanes folded one after another (each fold one-to-one in the lane it takes), then the last mix
    // spreads every bit of the 64 over the 32 answered.
    std::uint64_t h = lanes_[0];
    for (int k = 1; k < 4; ++k)
        h = (h ^ lanes_[k]) * prime + static_cast<std::uint64_t>(k);
    // A multiply carries changes only upwards, so the shifts bring the high bits down into the low
    // 32 that are returned.
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return static_cast<std::uint32_t>(h);
}

void Writer::put(std::int32_t value)
{
    if (bytes_ != nullptr)
        appendLittle(*bytes_, static_cast<std::uint32_t>(value), 4);
    else
        stream_->writeLong(value);
}

void Writer::u64(std::uint64_t value)
{
    // Low half first, as Reader::u64 expects; going through i32 makes it work for all three
    // targets.
    i32(static_cast<std::int32_t>(value & 0xFFFFFFFFu));
    i32(static_cast<std::int32_t>(value >> 32));
}

void Writer::putByte(std::uint8_t value)
{
    if (bytes_ != nullptr)
        bytes_->push_back(value);
    else
        stream_->writeByte(value);
}

void Writer::block(const std::vector<std::uint8_t>& bytes)
{
    // The length goes into the hash as well, so the blocks "ab", "c" and "a", "bc" do not feed it
    // the same input. An empty block is its length and nothing more.
    i32(static_cast<std::int32_t>(bytes.size()));
    if (hash_ != nullptr)
        hash_->bytes(bytes.data(), bytes.size());
    else if (bytes_ != nullptr)
        bytes_->insert(bytes_->end(), bytes.begin(), bytes.end());
    else if (!bytes.empty())
        stream_->writeByteArray(static_cast<int>(bytes.size()), bytes.data());
}

void Writer::wide(const std::wstring& text)
{
    // UTF-16 units, two bytes each: the engine's wide text holds one unit per character.
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() * 2);
    // The cast keeps 16 bits of each character. The length written by block counts bytes, so "abc"
    // is stored with a length of 6.
    for (const wchar_t unit : text)
        appendLittle(bytes, static_cast<std::uint16_t>(unit), 2);
    block(bytes);
}

void Writer::narrow(const std::string& text)
{
    block(std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::size_t Reader::left() const
{
    // The subtraction cannot wrap below zero, because position_ moves only over bytes already
    // checked against left().
    return bytes_ != nullptr ? bytes_->size() - position_ : stream_->bytesLeft();
}

void Reader::need(std::size_t bytes, const char* what) const
{
    if (bytes > left())
        throw DamagedData(std::string(what) + " runs past the end of the data");
}

std::int32_t Reader::i32()
{
    need(4, "a number");
    if (bytes_ != nullptr) {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<std::uint32_t>((*bytes_)[position_++]) << (8 * i);
        return static_cast<std::int32_t>(value);
    }
    std::int32_t value = 0;
    stream_->readLong(&value);
    return value;
}

std::uint64_t Reader::u64()
{
    // Two statements, because the order of two calls inside one expression is not fixed, and the
    // low half must be read first.
    const std::uint64_t low = u32();
    const std::uint64_t high = u32();
    return low | (high << 32);
}

std::uint8_t Reader::u8()
{
    need(1, "a byte");
    if (bytes_ != nullptr)
        return (*bytes_)[position_++];
    std::uint8_t value = 0;
    stream_->readByte(&value);
    return value;
}

std::vector<std::uint8_t> Reader::block(const char* what)
{
    // A length in bytes: its faults are told as a length, not as a count of things.
    const std::int32_t size = i32();
    // Tested before the cast to an unsigned size further down, which would turn -1 into an
    // enormous length.
    if (size < 0)
        throw DamagedData(std::string("the length of ") + what + " is negative (" + std::to_string(size) +
                          ")");
    if (size > maxCount)
        throw DamagedData(std::string("the length of ") + what + " (" + std::to_string(size) +
                          " bytes) is more than a block may hold");
    // Checked before the vector is made, so a damaged length cannot cause a large allocation.
    if (static_cast<std::size_t>(size) > left())
        throw DamagedData(std::string("the length of ") + what + " (" + std::to_string(size) +
                          " bytes) runs past the end of the data");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (size == 0)
        return bytes;
    if (bytes_ != nullptr) {
        std::memcpy(bytes.data(), bytes_->data() + position_, bytes.size());
        position_ += bytes.size();
    } else {
        stream_->readByteArray(size, bytes.data());
    }
    return bytes;
}

std::wstring Reader::wide()
{
    const std::vector<std::uint8_t> bytes = block("a text");
    if (bytes.size() % 2 != 0)
        throw DamagedData("a text of an odd number of bytes");
    std::wstring text(bytes.size() / 2, L'\0');
    // Lowest byte first, as written: 41 04 becomes 0x0441.
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<wchar_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return text;
}

std::string Reader::narrow()
{
    const std::vector<std::uint8_t> bytes = block("a text");
    return std::string(bytes.begin(), bytes.end());
}

int Reader::count(const char* what, int minBytes, int limit)
{
    const std::int32_t value = i32();
    if (value < 0 || value > limit)
        throw DamagedData(std::string("the count of ") + what + ", " + std::to_string(value) +
                          ", is out of range (0 to " + std::to_string(limit) + ")");
    // The product is taken in 64 bits so that it cannot overflow. 100 elements of at least 8 bytes
    // need 800, so with 799 left the count is refused.
    if (static_cast<std::uint64_t>(value) * static_cast<std::uint64_t>(minBytes) > left())
        throw DamagedData(std::to_string(value) + " " + what + " would run past the end of the data");
    return value;
}

int Reader::index(const char* what, int size)
{
    const std::int32_t value = i32();
    // A table of 10 accepts -1 to 9, so callers must test for -1 before they use the answer as an
    // index.
    if (value < -1 || value >= size)
        throw DamagedData(std::string(what) + " " + std::to_string(value) + " is out of range");
    return value;
}

std::int32_t Reader::ranged(const char* what, std::int32_t low, std::int32_t high)
{
    const std::int32_t value = i32();
    if (value < low || value > high)
        throw DamagedData(std::string(what) + " " + std::to_string(value) + " is out of range (" +
                          std::to_string(low) + " to " + std::to_string(high) + ")");
    return value;
}

} // namespace gk
