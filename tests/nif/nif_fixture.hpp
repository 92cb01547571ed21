#pragma once
// Helpers shared by the NIF suites: files made by the project's NIF writer, parsed by the reader.
#include "blocks.hpp"
#include "nif/file.hpp"
#include "nif_writer.hpp"

#include <gtest/gtest.h>

namespace nw = vrn::nifwriter;

// Parses bytes that must form a complete file.
inline vrn::nif::File parseComplete(const nw::Bytes& bytes)
{
    vrn::nif::File file = vrn::nif::parseFile(bytes.data(), bytes.size());
    EXPECT_FALSE(file.error.has_value()) << *file.error;
    return file;
}

// A file of one block; the block read back as T (null, with a test failure, when it is not a T).
template <class T> struct Single
{
    vrn::nif::File file;
    const T* block = nullptr;
};

template <class T>
Single<T> single(const nw::NifWriter& writer, const std::string& type, const nw::Bytes& body)
{
    nw::NifWriter w = writer;
    w.add(type, body);
    Single<T> result{parseComplete(w.file({0}))};
    if (result.file.blocks.size() == 1)
        result.block = dynamic_cast<const T*>(result.file.blocks[0].get());
    EXPECT_NE(result.block, nullptr) << type;
    return result;
}

// A reader over record bytes at a version, for the shared records that no block of their own reads yet.
struct RecordBytes
{
    nw::Bytes bytes;
    vrn::nif::Reader reader;

    RecordBytes(const nw::Out& out) : bytes(out.bytes), reader(bytes.data(), bytes.size())
    {
        reader.version = out.version;
    }
    bool consumed() const { return reader.position == bytes.size(); }
};

// Expects the call to throw a ParseError whose text starts with the message.
template <class F> void expectFailure(F&& f, const std::string& message)
{
    try {
        f();
        ADD_FAILURE() << "expected " << message;
    } catch (const vrn::assets::ParseError& e) {
        EXPECT_EQ(std::string(e.what()).substr(0, message.size()), message) << e.what();
    }
}
