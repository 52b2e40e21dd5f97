// Hosts that unload the library without FF_DEINITIALISE (a plugin rescan, a host quitting)
// must not leak what the plugin made for its queries.
#include <gtest/gtest.h>
#include <malloc.h>

#include "host/PluginLibrary.h"
#include "tests/support/PluginSession.h"
#include "tests/support/Sanitizers.h"
#include "tests/support/ValueOrFail.h"

using namespace fractalume;

namespace {

// ASan's allocator does not fill mallinfo2; LeakSanitizer checks instead.
constexpr bool kHeapCountersAreMeaningful = !test_support::kUnderAddressSanitizer;

size_t heapInUse() {
    return mallinfo2().uordblks;
}

void loadQueryUnload() {
    auto library =
        test_support::valueOrFail(host::PluginLibrary::open(test_support::builtPluginPath()), "plugin library");
    ASSERT_EQ(library.callWithUInt(FF_INITIALISE_V2, 0).UIntValue, FF_SUCCESS);
    ASSERT_EQ(library.callWithUInt(FF_GETNUMPARAMETERS, 0).UIntValue, 15u);
}

TEST(UnloadTest, UnloadingWithoutDeinitialiseLeavesNoHeapBehind) {
    if (!kHeapCountersAreMeaningful)
        GTEST_SKIP() << "heap counters are not kept under AddressSanitizer";
    constexpr int kCycles = 100;
    // The first load pays for the loader's own bookkeeping (link maps, TLS), which it keeps.
    for (int warmUp = 0; warmUp < 3; ++warmUp)
        loadQueryUnload();
    const size_t before = heapInUse();
    for (int cycle = 0; cycle < kCycles; ++cycle)
        loadQueryUnload();
    const size_t after = heapInUse();
    // The prototype with its fifteen parameter names is over 1 KiB; a leak of it per cycle
    // would add 100 KiB. The loader may keep a few blocks between cycles.
    EXPECT_LT(after - std::min(after, before), size_t{16} * 1024)
        << "heap in use grew from " << before << " to " << after << " bytes over " << kCycles << " cycles";
}

}  // namespace
