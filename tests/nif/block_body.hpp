#pragma once
// Reads one block body with its reader at a chosen version, so a test can check what was kept and exactly
// how many bytes the reader consumed.
#include "nif_fixture.hpp"

#include <fmt/format.h>
#include <memory>

template <class T> struct BodyRead
{
    nw::Bytes bytes;
    vrn::nif::Block object;
    const T* block = nullptr;
    uint64_t position = 0;

    bool consumed() const { return position == bytes.size(); }
};

template <class T, class ReadFn>
BodyRead<T> readBody(ReadFn read, uint32_t version, nw::Bytes bytes, uint32_t userVersion = 0)
{
    BodyRead<T> result;
    result.bytes = std::move(bytes);
    vrn::nif::Reader r(result.bytes.data(), result.bytes.size());
    r.version = version;
    r.userVersion = userVersion;
    result.object = read(r);
    result.position = r.position;
    result.block = dynamic_cast<const T*>(result.object.get());
    EXPECT_NE(result.block, nullptr);
    return result;
}

// The reader must throw a ParseError whose whole text is the message and the offset.
template <class ReadFn>
void expectBodyFailure(ReadFn read, uint32_t version, const nw::Bytes& bytes, const std::string& message,
                       uint64_t offset)
{
    vrn::nif::Reader r(bytes.data(), bytes.size());
    r.version = version;
    try {
        read(r);
        ADD_FAILURE() << "expected " << message;
    } catch (const vrn::assets::ParseError& e) {
        EXPECT_EQ(std::string(e.what()), fmt::format("{} at offset 0x{:X}", message, offset));
        EXPECT_EQ(e.offset, offset);
    }
}
