/*
 * Packs serialised game bytes into counted chunks of one zlib stream, unpacks such a stream under
 * a size limit, and computes the digest stored beside it. The two directions are not mirror
 * images: deflating writes the chunk counts and the closing zero, while inflating expects the bare
 * stream, its counts already taken out by the caller. The functions share no state; each call owns
 * its zlib stream through a guard that frees it even when a throw leaves the function.
 */
#include "host/save_data.hpp"

#include <algorithm>
#include <cstring>
#include <fmt/format.h>
#include <openssl/evp.h>
#include <stdexcept>
#include <zlib.h>

namespace vrn::host {

namespace {

constexpr size_t deflateBufferBytes = 65536;
constexpr size_t inflateBufferBytes = 1048576;
// zlib counts in 32 bits: larger inputs are handed over in pieces.
constexpr uint64_t maxPieceBytes = uint64_t{1} << 30;

// Low byte first, whatever the machine's own order: 65536 is stored as 00 00 01 00.
void appendU32(std::vector<uint8_t>& output, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        output.push_back(static_cast<uint8_t>(value >> shift));
}

class DeflateStream
{
public:
    DeflateStream()
    {
        // Positive window bits ask for the zlib header that inflateInit expects. When this throws,
        // the destructor does not run, so deflateEnd is not called for a stream that was never set
        // up.
        if (deflateInit2(&stream, 6, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::runtime_error("deflateInit failed");
    }
    // The stream is left unfinished on purpose; zlib's complaint about that is no error here.
    ~DeflateStream() { deflateEnd(&stream); }
    // A copy would share zlib's internal state, and both destructors would try to free it.
    DeflateStream(const DeflateStream&) = delete;
    DeflateStream& operator=(const DeflateStream&) = delete;

    z_stream stream{};
};

class InflateStream
{
public:
    InflateStream()
    {
        if (inflateInit(&stream) != Z_OK)
            throw std::runtime_error("inflateInit failed");
    }
    ~InflateStream() { inflateEnd(&stream); }
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;

    z_stream stream{};
};

} // namespace

void deflateGameData(std::span<const uint8_t> bytes, std::vector<uint8_t>& output)
{
    DeflateStream deflater;
    z_stream& stream = deflater.stream;
    uint8_t buffer[deflateBufferBytes];
    uint64_t given = 0;
    for (;;) {
        if (stream.avail_in == 0 && given < bytes.size()) {
            const uint64_t piece = std::min<uint64_t>(bytes.size() - given, maxPieceBytes);
            stream.next_in = const_cast<Bytef*>(bytes.data() + given);
            stream.avail_in = static_cast<uInt>(piece);
            given += piece;
        }
        // Only the last piece is flushed, so the stream holds one synchronisation point, at its end.
        const int flush = given == bytes.size() ? Z_SYNC_FLUSH : Z_NO_FLUSH;
        stream.next_out = buffer;
        stream.avail_out = sizeof buffer;
        deflate(&stream, flush);
        const size_t produced = sizeof buffer - stream.avail_out;
        // A pass may yield nothing while zlib gathers input; writing its count of 0 would look
        // like the end mark.
        if (produced > 0) {
            appendU32(output, static_cast<uint32_t>(produced));
            output.insert(output.end(), buffer, buffer + produced);
        }
        // Room left in the buffer shows that the flush has nothing more to deliver; a full buffer
        // needs another pass. Empty input flushes on the first pass and ends here too.
        if (flush == Z_SYNC_FLUSH && stream.avail_in == 0 && stream.avail_out != 0)
            break;
    }
    appendU32(output, 0);
}

uint64_t gameDataLimitFor(uint64_t compressedBytes, uint64_t cap)
{
    // Dividing first keeps the product from overflowing. With the default cap, 100 KiB scales to
    // 6.25 MiB and is lifted to the 32 MiB floor, 1 MiB allows 64 MiB, and 5 MiB gets the 256 MiB
    // cap. A cap below the floor wins over it.
    const uint64_t scaled =
        compressedBytes > cap / gameDataInflationRatio ? cap : compressedBytes * gameDataInflationRatio;
    return std::min(cap, std::max(gameDataFloorBytes, scaled));
}

std::vector<uint8_t> inflateGameData(std::span<const uint8_t> compressed, uint64_t limit)
{
    InflateStream inflater;
    z_stream& stream = inflater.stream;
    std::vector<uint8_t> output;
    std::vector<uint8_t> buffer(inflateBufferBytes);
    uint64_t given = 0;
    int result = Z_OK;
    bool filled = false;
    do {
        if (stream.avail_in == 0 && given < compressed.size()) {
            const uint64_t piece = std::min<uint64_t>(compressed.size() - given, maxPieceBytes);
            stream.next_in = const_cast<Bytef*>(compressed.data() + given);
            stream.avail_in = static_cast<uInt>(piece);
            given += piece;
        }
        stream.next_out = buffer.data();
        stream.avail_out = static_cast<uInt>(buffer.size());
        result = inflate(&stream, Z_SYNC_FLUSH);
        const size_t produced = buffer.size() - stream.avail_out;
        const uint64_t needed = output.size() + produced;
        // Tested before the output grows, so at most one buffer of excess is ever inflated; a
        // total equal to the limit passes.
        if (needed > limit)
            throw GameDataTooLarge(limit);
        // Grown by doubling as usual, but never past the limit: a stream refused at the limit has held
        // no more than that.
        if (needed > output.capacity())
            output.reserve(std::min<uint64_t>(limit, std::max<uint64_t>(needed, 2 * output.capacity())));
        output.insert(output.end(), buffer.data(), buffer.data() + produced);
        // A full buffer may leave output inside zlib although all input is used up; without
        // another pass that tail would be lost.
        filled = stream.avail_out == 0;
    } while (result == Z_OK && (stream.avail_in > 0 || given < compressed.size() || filled));

    const bool allConsumed = stream.avail_in == 0 && given == compressed.size();
    // A stream that is never finished ends with zlib asking for more input: that is its normal end.
    if (result == Z_STREAM_END || result == Z_OK || (result == Z_BUF_ERROR && allConsumed))
        return output;
    throw std::runtime_error("corrupt compressed data in save");
}

GameDataTooLarge::GameDataTooLarge(uint64_t limit)
    : std::runtime_error(fmt::format("save game data is larger than {} bytes", limit)), limit_(limit)
{}

std::string md5Hex(std::span<const uint8_t> bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The call fails where the crypto library is set up without MD5, as in FIPS mode.
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1 || length != 16)
        throw std::runtime_error("MD5 is unavailable");
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 15];
    }
    return text;
}

} // namespace vrn::host
