/*
 * Defines the abstract stream through which game state is saved and restored, one table slot for
 * each kind of value. The first slots move the position and report sizes, the next carry text, and
 * the rest carry numbers, first the readers and then the writers in the same order. No slot takes
 * a name or tag for a value, so a reader has to make the same sequence of calls as the writer did:
 * writeInt then writeString is read back by readInt then readString. The position is shared by all
 * users of one stream, so a skipped or extra call shifts everything after it.
 */
#pragma once
// The data stream the game core serialises into and reads from (saves, game commands). The engine always
// hands over a memory stream. Declaration order is slot order (trailing numbers); every slot has its own
// name so that no overload grouping can move a slot. Counts are element counts: a count below 1 moves
// nothing. Reads copy into the caller's memory; the buffer readers take the buffer's capacity in
// characters, terminating zero included.
#include <cstddef>
#include <cstdint>
#include <string>

class ZDataStreamBase
{
public:
    virtual void rewind() = 0;                                                        // 0
    virtual bool atEnd() = 0;                                                         // 1
    virtual std::uint64_t fastForward() = 0;                                          // 2
    // Positions and sizes are 32-bit values, so they reach 4,294,967,295 at most. A value from
    // getPosition can be kept and given to setPosition to return to the same place.
    virtual std::uint32_t getPosition() = 0;                                          // 3
    virtual std::uint32_t setPosition(std::uint32_t position) = 0;                    // 4
    virtual void truncate() = 0;                                                      // 5
    // Keeps getSize at slot 7. It is pure virtual like the others, so a concrete stream must still
    // define it.
    virtual void reserved6() = 0;                                                     // 6
    virtual std::uint32_t getSize() = 0;                                              // 7
    virtual std::uint32_t bytesLeft() = 0;                                            // 8
    // The pointer carries no size, so capacity is all the stream is told about the room behind
    // destination.
    virtual void copyAll(void* destination, std::size_t capacity) = 0;                // 9
    virtual std::uint32_t writeWStrings(int count, const std::wstring* values) = 0;   // 10
    virtual std::uint32_t writeStrings(int count, const std::string* values) = 0;     // 11
    virtual std::uint32_t writeWString(const std::wstring& value) = 0;                // 12
    virtual std::uint32_t writeString(const std::string& value) = 0;                  // 13
    // A bare pointer has no length, so the text ends at its first zero character. A std::string
    // that may hold zeros inside belongs in writeString.
    virtual std::uint32_t writeCString(const char* text) = 0;                         // 14
    virtual std::uint32_t writeWCString(const wchar_t* text) = 0;                     // 15
    // Takes no destination: the memory comes from the stream's side, unlike readString, which
    // fills an object the caller already has.
    virtual char* readMallocCString() = 0;                                            // 16
    // The array must already hold count constructed strings, since they are assigned in place; raw
    // memory will not do.
    virtual std::uint32_t readWStrings(int count, std::wstring* values) = 0;          // 17
    virtual std::uint32_t readStrings(int count, std::string* values) = 0;            // 18
    virtual std::uint32_t readWString(std::wstring& value) = 0;                       // 19
    virtual std::uint32_t readString(std::string& value) = 0;                         // 20
    // Pass the number of elements, not sizeof: a wchar_t buffer[64] has capacity 64 and holds up
    // to 63 characters and the zero. With a 4-byte wchar_t, sizeof would give 256 and allow
    // writing far past the end.
    virtual std::uint32_t readIntoWBuffer(wchar_t* buffer, std::size_t capacity) = 0; // 21
    virtual std::uint32_t readIntoBuffer(char* buffer, std::size_t capacity) = 0;     // 22
    virtual wchar_t* readMallocWCString() = 0;                                        // 23

    // Array readers take the count from the caller, so an array of varying length needs its count
    // stored first: writeInt(3) and writeIntArray(3, v) are read back by readInt, which gives 3,
    // and readIntArray(3, v).
    virtual void readDoubleArray(int count, double* values) = 0;        // 24
    virtual void readDouble(double* value) = 0;                         // 25
    virtual void readFloatArray(int count, float* values) = 0;          // 26
    virtual void readFloat(float* value) = 0;                           // 27
    // Long means 32 bits in these names, whatever the size of the compiler's own long. A long*
    // argument does not compile where long is 64 bits, but writeLong would quietly cut such a
    // value down.
    virtual void readLongArray(int count, std::int32_t* values) = 0;    // 28
    virtual void readULongArray(int count, std::uint32_t* values) = 0;  // 29
    virtual void readLong(std::int32_t* value) = 0;                     // 30
    virtual void readULong(std::uint32_t* value) = 0;                   // 31
    virtual void readIntArray(int count, int* values) = 0;              // 32
    virtual void readUIntArray(int count, unsigned* values) = 0;        // 33
    // The unsigned form stands before the signed one here and at slots 56 and 57, the reverse of
    // the long and short pairs. Putting them in the usual order would swap two slots.
    virtual void readUInt(unsigned* value) = 0;                         // 34
    virtual void readInt(int* value) = 0;                               // 35
    virtual void readShortArray(int count, std::int16_t* values) = 0;   // 36
    virtual void readUShortArray(int count, std::uint16_t* values) = 0; // 37
    virtual void readShort(std::int16_t* value) = 0;                    // 38
    virtual void readUShort(std::uint16_t* value) = 0;                  // 39
    virtual void readCharArray(int count, char* values) = 0;            // 40
    virtual void readChar(char* value) = 0;                             // 41
    virtual void readByteArray(int count, std::uint8_t* values) = 0;    // 42
    // Needs real bool objects side by side. A std::vector<bool> packs its bits and has no bool* to
    // give, so it has to go through a plain array or one value at a time.
    virtual void readBoolArray(int count, bool* values) = 0;            // 43
    virtual void readByte(std::uint8_t* value) = 0;                     // 44
    virtual void readBool(bool* value) = 0;                             // 45

    // Each number writer stands 22 slots after its reader, for example readInt at 35 and writeInt
    // at 57. A new kind of value put among the readers would move every slot after it, so
    // additions belong after slot 67.
    virtual void writeDoubleArray(int count, const double* values) = 0;        // 46
    virtual void writeDouble(double value) = 0;                                // 47
    virtual void writeFloatArray(int count, const float* values) = 0;          // 48
    virtual void writeFloat(float value) = 0;                                  // 49
    virtual void writeLongArray(int count, const std::int32_t* values) = 0;    // 50
    virtual void writeULongArray(int count, const std::uint32_t* values) = 0;  // 51
    virtual void writeLong(std::int32_t value) = 0;                            // 52
    virtual void writeULong(std::uint32_t value) = 0;                          // 53
    virtual void writeIntArray(int count, const int* values) = 0;              // 54
    virtual void writeUIntArray(int count, const unsigned* values) = 0;        // 55
    virtual void writeUInt(unsigned value) = 0;                                // 56
    virtual void writeInt(int value) = 0;                                      // 57
    virtual void writeShortArray(int count, const std::int16_t* values) = 0;   // 58
    virtual void writeUShortArray(int count, const std::uint16_t* values) = 0; // 59
    // An int argument is narrowed without an error: 40000 is stored as 40000 - 65536 = -25536.
    // Check the range first or use writeInt.
    virtual void writeShort(std::int16_t value) = 0;                           // 60
    virtual void writeUShort(std::uint16_t value) = 0;                         // 61
    virtual void writeCharArray(int count, const char* values) = 0;            // 62
    virtual void writeChar(char value) = 0;                                    // 63
    virtual void writeByteArray(int count, const std::uint8_t* values) = 0;    // 64
    virtual void writeBoolArray(int count, const bool* values) = 0;            // 65
    // Keeps only the low eight bits of a larger argument, so 300 is stored as 44.
    virtual void writeByte(std::uint8_t value) = 0;                            // 66
    virtual void writeBool(bool value) = 0;                                    // 67

protected:
    // Construction and copying are left to derived classes, so outside code cannot copy one stream
    // over another through base references.
    ZDataStreamBase() = default;
    ZDataStreamBase(const ZDataStreamBase&) = default;
    ZDataStreamBase& operator=(const ZDataStreamBase&) = default;
    // Not virtual, so it takes no slot, and protected, so delete through a ZDataStreamBase pointer
    // does not compile: code that is handed a stream can use it but not destroy it.
    ~ZDataStreamBase() = default;
};
