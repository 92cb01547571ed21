// The forwarding slots of the stub-only interfaces reach their targets through the game core's root, so
// the game core is loaded and bound here and handed a root whose getters return the stub objects.
#include "coreimports/game_core_imports.hpp"
#include "gamecore/sdk/GkGlobals.h"
#include "iface/stub_ifaces.hpp"
#include "iface/unimplemented.hpp"
#include "platform/shared_library.hpp"
#include "stand_ins.hpp"

#include <gtest/gtest.h>

namespace {

// Stands at the far end of the forwarding and keeps the arguments that arrive. The fields start at
// null and false, values no test expects, so a call that never arrives is noticed.
struct RecordingEntities : vrn::test::EntityStandIn
{
    std::uint64_t* removedHandle = nullptr;
    bool removedImmediately = false;
    GkEntity* flagged = nullptr;

    // The handle's address is kept and never read through, so the test can tell that the very same
    // pointer was passed on.
    void removeEntity(std::uint64_t* handle, bool immediate) override
    {
        removedHandle = handle;
        removedImmediately = immediate;
    }
    // The flag is dropped, so tests can only check which entity arrived here.
    void reserved3(GkEntity* entity, bool) override { flagged = entity; }
};

// Owns the objects its getters return, so they live exactly as long as the root. The route here is
// separate from the one a test creates and calls.
struct TestRoot : vrn::test::RootWithoutMemory
{
    vrn::iface::stubs::SymbolIFace symbol;
    vrn::iface::stubs::RouteIFace route;
    RecordingEntities entities;

    GkDLLSymbolIFaceBase* getSymbolIFace() override { return &symbol; }
    GkDLLRouteIFaceBase* getRouteIFace() override { return &route; }
    GkDLLEntityIFaceBase* getEntityIFace() override { return &entities; }
};

class StubForwarders : public testing::Test
{
protected:
    // Runs once, before the first test of the suite. The library is not closed again, so the bound
    // addresses stay valid for every test.
    static void SetUpTestSuite()
    {
        std::string error;
        void* core = vrn::platform::openLibrary(VRN_GAME_CORE, error);
        ASSERT_NE(core, nullptr) << error;
        auto lookup = [core](const char* name) { return vrn::platform::librarySymbol(core, name); };
        // An empty answer means no import is missing. The assertion returns from this function on
        // failure, so binding is not attempted with an incomplete core.
        ASSERT_EQ(vrn::coreimports::missingGameCoreImports(lookup), "");
        vrn::coreimports::bindGameCoreImports(lookup);
    }

    void SetUp() override { GkGlobals::getInstance().setDLLIFace(&root); }
    // Clears the global pointer before the fixture, and the root inside it, is destroyed.
    void TearDown() override { GkGlobals::getInstance().setDLLIFace(nullptr); }

    // A name without a row reads as 0, the same as never called. Counts outlive a test, so callers
    // compare with a value taken beforehand.
    static std::uint64_t countOf(const std::string& name)
    {
        for (const vrn::iface::UnimplementedRow& row : vrn::iface::collectUnimplemented())
            if (row.name == name)
                return row.count;
        return 0;
    }

    TestRoot root;
};

TEST_F(StubForwarders, RouteReachesTheSymbolInterface)
{
    vrn::iface::stubs::RouteIFace route;
    GkDLLRouteIFaceBase& slots = route;
    const std::uint64_t before = countOf("GkDLLSymbolIFaceBase::IsHidden");
    // Whether a first-call line appears depends on what ran earlier, so the output is captured and
    // discarded.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(slots.IsHidden(nullptr));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(countOf("GkDLLSymbolIFaceBase::IsHidden"), before + 1);
    // Forwarding must not be counted under the route's own name. The check is for zero, not a
    // difference, so nothing else in this process may record that name.
    EXPECT_EQ(countOf("GkDLLRouteIFaceBase::IsHidden"), 0u);
}

TEST_F(StubForwarders, RiverChainsThroughRouteToSymbolWithoutATrace)
{
    vrn::iface::stubs::RiverIFace river;
    GkDLLRiverIFaceBase& slots = river;
    // Counts rows, not calls: a new name would show up here, a repeat of a known one would not.
    const std::size_t rowsBefore = vrn::iface::collectUnimplemented().size();
    testing::internal::CaptureStderr();
    slots.reserved2(nullptr, true);
    slots.reserved3(nullptr, false);
    slots.reserved5(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(vrn::iface::collectUnimplemented().size(), rowsBefore);

    const std::uint64_t before = countOf("GkDLLSymbolIFaceBase::IsHidden");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(slots.IsHidden(nullptr));
    testing::internal::GetCapturedStderr();
    // Exactly one more: the intermediate route hop adds no count to the symbol's.
    EXPECT_EQ(countOf("GkDLLSymbolIFaceBase::IsHidden"), before + 1);
}

TEST_F(StubForwarders, PlotBuilderAndFlagEntityReachTheEntityInterface)
{
    vrn::iface::stubs::PlotBuilderIFace plotBuilder;
    vrn::iface::stubs::FlagEntityIFace flagEntity;
    // The value is arbitrary; only the address is compared.
    std::uint64_t handle = 42;
    static_cast<GkDLLPlotBuilderIFaceBase&>(plotBuilder).destroy(&handle, true);
    EXPECT_EQ(root.entities.removedHandle, &handle);
    EXPECT_TRUE(root.entities.removedImmediately);

    GkFlagEntity flag;
    static_cast<GkDLLFlagEntityIFaceBase&>(flagEntity).destroy(&flag, false);
    EXPECT_EQ(root.entities.flagged, &flag);
}

// Undoes what SetUp installed, so forwarders find no root and must answer false or do nothing.
TEST_F(StubForwarders, AnswerNeutrallyWithoutARoot)
{
    GkGlobals::getInstance().setDLLIFace(nullptr);
    vrn::iface::stubs::FeatureIFace feature;
    GkDLLFeatureIFaceBase& slots = feature;
    const std::uint64_t before = countOf("GkDLLSymbolIFaceBase::IsHidden");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(slots.IsHidden(nullptr));
    slots.reserved8(nullptr, true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(countOf("GkDLLSymbolIFaceBase::IsHidden"), before); // nothing reached a symbol interface
}

} // namespace
