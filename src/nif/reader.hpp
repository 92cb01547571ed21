#pragma once
// The reading context of every NIF block reader: the bounded byte cursor plus the file's version numbers,
// which the block layouts consult for their version gates.
#include "assets/binary_reader.hpp"
#include "nif/values.hpp"

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace vrn::nif {

// a.b.c.d as the file stores it, so that gates are plain integer comparisons.
constexpr uint32_t nifVersion(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    return a << 24 | b << 16 | c << 8 | d;
}

class Reader : public assets::BinaryReader
{
public:
    using assets::BinaryReader::BinaryReader;

    uint32_t version = 0;
    uint32_t userVersion = 0;

    int32_t i32() { return static_cast<int32_t>(u32()); }

    // A bool stored as a u32 in the oldest files and as a byte from 4.1.0.1 on.
    bool nifBool() { return version < nifVersion(4, 1, 0, 1) ? u32() != 0 : u8() != 0; }
    bool byteBool() { return u8() != 0; }

    // Viewed in place: assigned to a Text field, it is copied once, into the field.
    std::string_view string() { return sizedText(maxString); }
    // The same, straight into a field. Most names in real models are empty and cost only their length;
    // the others are appended to the field, which skips the aliasing checks of an assignment.
    void string(Text& into)
    {
        const std::string_view text = string();
        into.clear();
        if (!text.empty())
            into.append(text.data(), text.size());
    }

    int32_t link() { return i32(); }
    List<int32_t> linkList() { return i32Array(u32()); }
    // The same, into a field: an empty list, the usual case, costs no more than its count.
    void linkList(List<int32_t>& into) { list(into, u32()); }

    List<int32_t> i32Array(uint64_t count) { return array<int32_t>(count); }
    List<uint16_t> u16Array(uint64_t count) { return array<uint16_t>(count); }

    Vector3 vector3() { return value<Vector3>(); }
    Colour3 colour3() { return value<Colour3>(); }
    Quaternion quaternion() { return value<Quaternion>(); }
    Matrix3 matrix3() { return value<Matrix3>(); }

    // count elements of a fixed-size value type, checked against the remaining bytes before the vector
    // exists and then copied in one piece. Numbers go into lists; structs into an Array, which is sized
    // without touching its elements.
    template <class T> using ArrayOf = std::conditional_t<std::is_arithmetic_v<T>, List<T>, Array<T>>;

    template <class T> ArrayOf<T> array(uint64_t count)
    {
        requireArray(count, sizeof(T));
        ArrayOf<T> out(count);
        if (count != 0)
            std::memcpy(out.data(), bytes(count * sizeof(T)).data(), count * sizeof(T));
        return out;
    }

    // The same, into a field.
    template <class T, class A> void list(std::vector<T, A>& into, uint64_t count)
    {
        into.clear();
        if (count == 0)
            return;
        requireArray(count, sizeof(T));
        std::vector<T, A> filled(count, into.get_allocator());
        std::memcpy(filled.data(), bytes(count * sizeof(T)).data(), count * sizeof(T));
        into.swap(filled);
    }

    template <class T> T value()
    {
        T out;
        std::memcpy(&out, bytes(sizeof(T)).data(), sizeof(T));
        return out;
    }

    static constexpr uint64_t maxString = 1 << 20;
};

} // namespace vrn::nif
