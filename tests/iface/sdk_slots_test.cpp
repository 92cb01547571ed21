// Slot positions of the game-core interfaces and of the core's classes that the engine calls by table
// position: both sides are built from the same headers, so a slot's position is its declaration order,
// and each must sit where the game core expects it.
#include "gamecore/sdk/GkGameCore.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <set>

namespace {

// A pointer to a virtual member holds 1 + the function's byte offset in the table.
template <typename MemberPointer> int slotOf(MemberPointer member)
{
    // The first word is only worth reading if a member pointer is exactly two words, a function
    // word and a this-adjustment. On an ABI with another layout the build stops here, before any
    // slot number can be computed from the wrong bits.
    static_assert(sizeof(MemberPointer) == 2 * sizeof(void*));
    std::uintptr_t raw = 0;
    // Only the first word is copied, so the this-adjustment is dropped. A byte copy is used
    // because the language offers no cast from a member pointer to an integer.
    std::memcpy(&raw, &member, sizeof raw);
    // With 8-byte pointers, a table offset plus one leaves remainder 1, while the aligned address
    // of a non-virtual function does not. This is an EXPECT, so a failure is recorded and the
    // function still returns a number, which the caller then compares as usual.
    EXPECT_EQ(raw % sizeof(void*), 1u) << "not a virtual function";
    // For the fourth virtual function with 8-byte pointers, raw is 1 + 24 = 25; 25 % 8 is 1, and
    // (25 - 1) / 8 gives slot 3.
    return static_cast<int>((raw - 1) / sizeof(void*));
}

// The field order matters: rows are brace-initialised, with the listed number first and the
// measured one second.
struct SlotRow
{
    int expected;
    int actual;
};

// Checks each row's position, then that the list itself has no repeats or holes. Taking the array
// by reference lets N be deduced as the row count. An array has at least one row, so the set is
// not empty when its ends are read below.
template <std::size_t N> void expectSlots(const SlotRow (&rows)[N])
{
    // The set is ordered, so its first and last elements are the lowest and highest listed slots
    // whatever order the rows come in.
    std::set<int> seen;
    for (const SlotRow& row : rows) {
        EXPECT_EQ(row.actual, row.expected);
        // A repeat has to be caught separately because it can hide a hole: slots 0, 1, 1, 3 span 3
        // - 0 + 1 = 4 and there are 4 rows, so the span check below would pass.
        EXPECT_TRUE(seen.insert(row.expected).second) << "slot " << row.expected << " listed twice";
    }
    // With no repeats, the span equals the row count exactly when the slots are contiguous. Rows
    // 0, 1, 3 span 4 but number 3, so this fails. The lowest slot need not be 0.
    EXPECT_EQ(static_cast<std::size_t>(*seen.rbegin() - *seen.begin() + 1), N) << "a slot is missing";
}

// One row of a slot list: the slot it names, and where the SDK's declaration put it. The member pointer is
// cast to the listed signature, which picks the right one of overloaded slots.
#define VRN_SLOT_ROW(Interface, slot, kind, Result, name, Parameters)                                        \
    {slot, slotOf(static_cast<Result(Interface::*) Parameters>(&Interface::name))},

} // namespace

// The list is included with VRN_SLOT defined to produce one row per entry, and undefined
// afterwards so that the next test can define it for another interface. The kind of each entry is
// passed along but not used for positions. Overloads such as clearVector need their own rows,
// since each takes its own place in the table.
TEST(SdkSlots, UtilitySlotsSitWhereTheSlotListSays)
{
    // The directives stand inside the braces, so the included entries become the initialisers of
    // this array. Each expansion ends in a comma, which an initialiser list also allows after its
    // last row.
    const SlotRow rows[] = {
#define VRN_SLOT(...) VRN_SLOT_ROW(GkDLLUtilityIFaceBase, __VA_ARGS__)
#include "iface/utility_slots.inc"
#undef VRN_SLOT
    };
    expectSlots(rows);
}

// The same list is expanded elsewhere to check which slots the engine's class answers; here only
// numbers and signatures count. A row whose signature no longer matches the header fails to
// compile rather than failing at run time.
TEST(SdkSlots, InterfaceSlotsSitWhereTheSlotListSays)
{
    const SlotRow rows[] = {
#define VRN_SLOT(...) VRN_SLOT_ROW(GkDLLInterfaceIFaceBase, __VA_ARGS__)
#include "iface/interface_slots.inc"
#undef VRN_SLOT
    };
    expectSlots(rows);
}

TEST(SdkSlots, EngineSlotsSitWhereTheSlotListSays)
{
    const SlotRow rows[] = {
#define VRN_SLOT(...) VRN_SLOT_ROW(GkDLLEngineIFaceBase, __VA_ARGS__)
#include "iface/engine_slots.inc"
#undef VRN_SLOT
    };
    expectSlots(rows);
}

TEST(SdkSlots, EntitySlotsSitWhereTheSlotListSays)
{
    const SlotRow rows[] = {
#define VRN_SLOT(...) VRN_SLOT_ROW(GkDLLEntityIFaceBase, __VA_ARGS__)
#include "iface/entity_slots.inc"
#undef VRN_SLOT
    };
    expectSlots(rows);
}

TEST(SdkSlots, ZAStarSlotsSitWhereTheSlotListSays)
{
    const SlotRow rows[] = {
#define VRN_SLOT(...) VRN_SLOT_ROW(GkDLLZAStarIFaceBase, __VA_ARGS__)
#include "iface/zastar_slots.inc"
#undef VRN_SLOT
    };
    expectSlots(rows);
}

TEST(SdkSlots, XmlSlotsSitWhereTheSlotListSays)
{
    const SlotRow rows[] = {
#define VRN_SLOT(...) VRN_SLOT_ROW(GkDLLXmlIFaceBase, __VA_ARGS__)
#include "iface/xml_slots.inc"
#undef VRN_SLOT
    };
    expectSlots(rows);
}

TEST(SdkSlots, PythonSlotsSitWhereTheSlotListSays)
{
    const SlotRow rows[] = {
#define VRN_SLOT(...) VRN_SLOT_ROW(GkDLLPythonIFaceBase, __VA_ARGS__)
#include "iface/python_slots.inc"
#undef VRN_SLOT
    };
    expectSlots(rows);
}

TEST(SdkSlots, SymbolSlotsSitWhereTheSlotListSays)
{
    const SlotRow rows[] = {
#define VRN_SLOT(...) VRN_SLOT_ROW(GkDLLSymbolIFaceBase, __VA_ARGS__)
#include "iface/symbol_slots.inc"
#undef VRN_SLOT
    };
    expectSlots(rows);
}

// GetKeyValue has overloads for several value types, so its bare name does not identify one slot.
// The signature in each row selects the overload whose position is measured.
TEST(SdkSlots, IniParserSlotsSitWhereTheSlotListSays)
{
    const SlotRow rows[] = {
#define VRN_SLOT(...) VRN_SLOT_ROW(GkDLLIniParserIFaceBase, __VA_ARGS__)
#include "iface/ini_parser_slots.inc"
#undef VRN_SLOT
    };
    expectSlots(rows);
}

TEST(SdkSlots, FeatureSlotsSitWhereTheSlotListSays)
{
    const SlotRow rows[] = {
#define VRN_SLOT(...) VRN_SLOT_ROW(GkDLLFeatureIFaceBase, __VA_ARGS__)
#include "iface/feature_slots.inc"
#undef VRN_SLOT
    };
    expectSlots(rows);
}

TEST(SdkSlots, RouteSlotsSitWhereTheSlotListSays)
{
    const SlotRow rows[] = {
#define VRN_SLOT(...) VRN_SLOT_ROW(GkDLLRouteIFaceBase, __VA_ARGS__)
#include "iface/route_slots.inc"
#undef VRN_SLOT
    };
    expectSlots(rows);
}

// River has its own table, so its IsHidden is checked here even though the call is forwarded when
// it runs. A correct position in the route or symbol table says nothing about this one.
TEST(SdkSlots, RiverSlotsSitWhereTheSlotListSays)
{
    const SlotRow rows[] = {
#define VRN_SLOT(...) VRN_SLOT_ROW(GkDLLRiverIFaceBase, __VA_ARGS__)
#include "iface/river_slots.inc"
#undef VRN_SLOT
    };
    expectSlots(rows);
}

TEST(SdkSlots, PlotBuilderSlotsSitWhereTheSlotListSays)
{
    const SlotRow rows[] = {
#define VRN_SLOT(...) VRN_SLOT_ROW(GkDLLPlotBuilderIFaceBase, __VA_ARGS__)
#include "iface/plot_builder_slots.inc"
#undef VRN_SLOT
    };
    expectSlots(rows);
}

// The destroy slot here takes an entity pointer, where the plot builder's takes a handle pointer.
// The cast in each row keeps the two signatures apart as well as their positions.
TEST(SdkSlots, FlagEntitySlotsSitWhereTheSlotListSays)
{
    const SlotRow rows[] = {
#define VRN_SLOT(...) VRN_SLOT_ROW(GkDLLFlagEntityIFaceBase, __VA_ARGS__)
#include "iface/flag_entity_slots.inc"
#undef VRN_SLOT
    };
    expectSlots(rows);
}

// These rows are written by hand and carry no cast, so each name must stay free of overloads:
// slotOf could not deduce its argument from an overloaded name.
TEST(SdkSlots, DataStreamSlotsSitInDeclarationOrder)
{
    // Slots 0 to 67 make 68 rows, which satisfies the span check. The reserved slot needs its row
    // too, or the span would exceed the count. As rewind is slot 0, no virtual function may come
    // ahead of it in the table.
    const SlotRow rows[] = {
        {0, slotOf(&ZDataStreamBase::rewind)},
        {1, slotOf(&ZDataStreamBase::atEnd)},
        {2, slotOf(&ZDataStreamBase::fastForward)},
        {3, slotOf(&ZDataStreamBase::getPosition)},
        {4, slotOf(&ZDataStreamBase::setPosition)},
        {5, slotOf(&ZDataStreamBase::truncate)},
        {6, slotOf(&ZDataStreamBase::reserved6)},
        {7, slotOf(&ZDataStreamBase::getSize)},
        {8, slotOf(&ZDataStreamBase::bytesLeft)},
        {9, slotOf(&ZDataStreamBase::copyAll)},
        {10, slotOf(&ZDataStreamBase::writeWStrings)},
        {11, slotOf(&ZDataStreamBase::writeStrings)},
        {12, slotOf(&ZDataStreamBase::writeWString)},
        {13, slotOf(&ZDataStreamBase::writeString)},
        {14, slotOf(&ZDataStreamBase::writeCString)},
        {15, slotOf(&ZDataStreamBase::writeWCString)},
        {16, slotOf(&ZDataStreamBase::readMallocCString)},
        {17, slotOf(&ZDataStreamBase::readWStrings)},
        {18, slotOf(&ZDataStreamBase::readStrings)},
        {19, slotOf(&ZDataStreamBase::readWString)},
        {20, slotOf(&ZDataStreamBase::readString)},
        {21, slotOf(&ZDataStreamBase::readIntoWBuffer)},
        {22, slotOf(&ZDataStreamBase::readIntoBuffer)},
        {23, slotOf(&ZDataStreamBase::readMallocWCString)},
        {24, slotOf(&ZDataStreamBase::readDoubleArray)},
        {25, slotOf(&ZDataStreamBase::readDouble)},
        {26, slotOf(&ZDataStreamBase::readFloatArray)},
        {27, slotOf(&ZDataStreamBase::readFloat)},
        {28, slotOf(&ZDataStreamBase::readLongArray)},
        {29, slotOf(&ZDataStreamBase::readULongArray)},
        {30, slotOf(&ZDataStreamBase::readLong)},
        {31, slotOf(&ZDataStreamBase::readULong)},
        {32, slotOf(&ZDataStreamBase::readIntArray)},
        {33, slotOf(&ZDataStreamBase::readUIntArray)},
        {34, slotOf(&ZDataStreamBase::readUInt)},
        {35, slotOf(&ZDataStreamBase::readInt)},
        {36, slotOf(&ZDataStreamBase::readShortArray)},
        {37, slotOf(&ZDataStreamBase::readUShortArray)},
        {38, slotOf(&ZDataStreamBase::readShort)},
        {39, slotOf(&ZDataStreamBase::readUShort)},
        {40, slotOf(&ZDataStreamBase::readCharArray)},
        {41, slotOf(&ZDataStreamBase::readChar)},
        {42, slotOf(&ZDataStreamBase::readByteArray)},
        {43, slotOf(&ZDataStreamBase::readBoolArray)},
        {44, slotOf(&ZDataStreamBase::readByte)},
        {45, slotOf(&ZDataStreamBase::readBool)},
        {46, slotOf(&ZDataStreamBase::writeDoubleArray)},
        {47, slotOf(&ZDataStreamBase::writeDouble)},
        {48, slotOf(&ZDataStreamBase::writeFloatArray)},
        {49, slotOf(&ZDataStreamBase::writeFloat)},
        {50, slotOf(&ZDataStreamBase::writeLongArray)},
        {51, slotOf(&ZDataStreamBase::writeULongArray)},
        {52, slotOf(&ZDataStreamBase::writeLong)},
        {53, slotOf(&ZDataStreamBase::writeULong)},
        {54, slotOf(&ZDataStreamBase::writeIntArray)},
        {55, slotOf(&ZDataStreamBase::writeUIntArray)},
        {56, slotOf(&ZDataStreamBase::writeUInt)},
        {57, slotOf(&ZDataStreamBase::writeInt)},
        {58, slotOf(&ZDataStreamBase::writeShortArray)},
        {59, slotOf(&ZDataStreamBase::writeUShortArray)},
        {60, slotOf(&ZDataStreamBase::writeShort)},
        {61, slotOf(&ZDataStreamBase::writeUShort)},
        {62, slotOf(&ZDataStreamBase::writeCharArray)},
        {63, slotOf(&ZDataStreamBase::writeChar)},
        {64, slotOf(&ZDataStreamBase::writeByteArray)},
        {65, slotOf(&ZDataStreamBase::writeBoolArray)},
        {66, slotOf(&ZDataStreamBase::writeByte)},
        {67, slotOf(&ZDataStreamBase::writeBool)},
    };
    expectSlots(rows);
}

// Adding, removing or moving a virtual function ahead of one of these, in the class or its base,
// shifts its position and fails the row.
TEST(SdkSlots, ExportedClassesCallableByPositionSitWhereTheEngineCallsThem)
{
    // The rows mix several classes, so numbers repeat and leave gaps: read is slot 1 in three of
    // them, and GkPlayer jumps from 28 to 64.
    const SlotRow rows[] = {
        {1, slotOf(&GkInitCore::read)},
        {2, slotOf(&GkInitCore::write)},
        {1, slotOf(&GkGame::read)},
        {2, slotOf(&GkGame::write)},
        {1, slotOf(&GkMap::read)},
        {2, slotOf(&GkMap::write)},
        {33, slotOf(&GkTeam::read)},
        {34, slotOf(&GkTeam::write)},
        {21, slotOf(&GkPlayer::AI_isWillingToTalk)},
        {27, slotOf(&GkPlayer::AI_considerOffer)},
        {28, slotOf(&GkPlayer::AI_counterPropose)},
        {64, slotOf(&GkPlayer::read)},
        {65, slotOf(&GkPlayer::write)},
        {2, slotOf(&GkMessageData::execute)},
        {3, slotOf(&GkMessageData::write)},
        {4, slotOf(&GkMessageData::read)},
        {1, slotOf(&GkDLLButtonPopup::OnOkClicked)},
        {3, slotOf(&GkDLLButtonPopup::OnFocus)},
        {2, slotOf(&GkInfoBase::getButton)},
    };
    // The comparison is done directly because expectSlots would reject those repeats and gaps.
    for (const SlotRow& row : rows)
        EXPECT_EQ(row.actual, row.expected);
}
