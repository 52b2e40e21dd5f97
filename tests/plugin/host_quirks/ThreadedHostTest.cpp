// Hosts that scan plugins from worker threads, and hosts that drive each instance from a thread
// of its own: requests to the library and to different instances arrive at the same time.
#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "host/MixedValue.h"
#include "host/PluginLibrary.h"
#include "tests/plugin/host_quirks/QuirkRig.h"
#include "tests/plugin/host_quirks/RunTogether.h"
#include "tests/support/Sanitizers.h"

using namespace fractalume;
using namespace fractalume::quirks;

namespace {

// Neither sanitizer's allocator fills mallinfo2.
constexpr bool kHeapCountersAreMeaningful =
    !test_support::kUnderAddressSanitizer && !test_support::kUnderThreadSanitizer;

size_t heapInUse() {
    return mallinfo2().uordblks;
}

// A freshly loaded library whose first requests are queries from many threads at once, then
// unloaded without FF_DEINITIALISE. One prototype must be made and freed per load: two made at
// once would leak one (LeakSanitizer, and the heap counters here), and ThreadSanitizer sees any
// unguarded access.
struct QueryAnswers {
    FFUInt32 parameterCount = 0;
    std::string nameOfParameter4;
    FFUInt32 maximumInputs = 0;
};

QueryAnswers askOneAtATime(const host::PluginLibrary& library) {
    QueryAnswers answers;
    answers.parameterCount = library.callWithUInt(FF_GETNUMPARAMETERS, 0).UIntValue;
    if (const auto* name = static_cast<const char*>(library.callWithUInt(FF_GETPARAMETERNAME, 4).PointerValue))
        answers.nameOfParameter4 = name;
    answers.maximumInputs = library.callWithUInt(FF_GETPLUGINCAPS, FF_CAP_MAXIMUMINPUTFRAMES).UIntValue;
    return answers;
}

void coldStartOnce(int threadCount, const QueryAnswers& expected, std::atomic<int>& wrongAnswers) {
    auto library = host::PluginLibrary::open(test_support::builtPluginPath());
    ASSERT_TRUE(library.ok()) << library.error();
    runTogether(threadCount, [&](int index) {
        bool right = true;
        switch (index % 3) {
        case 0:
            right = library->callWithUInt(FF_GETNUMPARAMETERS, 0).UIntValue == expected.parameterCount;
            break;
        case 1: {
            const auto* name = static_cast<const char*>(library->callWithUInt(FF_GETPARAMETERNAME, 4).PointerValue);
            right = name != nullptr && name == expected.nameOfParameter4;
            break;
        }
        default:
            right =
                library->callWithUInt(FF_GETPLUGINCAPS, FF_CAP_MAXIMUMINPUTFRAMES).UIntValue == expected.maximumInputs;
            break;
        }
        if (!right)
            wrongAnswers.fetch_add(1);
    });
}

TEST(ColdStartTest, FirstQueriesFromManyThreadsAtOnceMakeOnePrototype) {
    constexpr int kThreads = 16;
    constexpr int kCycles = 40;
    QueryAnswers expected;
    {
        auto reference = host::PluginLibrary::open(test_support::builtPluginPath());
        ASSERT_TRUE(reference.ok()) << reference.error();
        expected = askOneAtATime(*reference);
        ASSERT_GT(expected.parameterCount, 4u);
    }
    std::atomic<int> wrongAnswers{0};
    // The first loads pay for the loader's own bookkeeping (link maps, TLS), which it keeps.
    for (int warmUp = 0; warmUp < 3; ++warmUp)
        coldStartOnce(kThreads, expected, wrongAnswers);
    const size_t before = heapInUse();
    for (int cycle = 0; cycle < kCycles; ++cycle)
        coldStartOnce(kThreads, expected, wrongAnswers);
    const size_t after = heapInUse();
    EXPECT_EQ(wrongAnswers.load(), 0);
    if (kHeapCountersAreMeaningful) {
        // A prototype is over 1 KiB: one lost per cycle would add 40 KiB or more.
        EXPECT_LT(after - std::min(after, before), size_t{16} * 1024)
            << "heap in use grew from " << before << " to " << after << " bytes over " << kCycles << " cold starts";
    }
}

class DisplayThreadsTest : public QuirkRig {};

TEST_F(DisplayThreadsTest, TwoInstancesAskedFromTwoThreadsEachShowTheirOwnValue) {
    auto first = instantiate();
    auto second = instantiate();
    ASSERT_EQ(first.setParameter(kHue, 0.25f), FF_SUCCESS);
    ASSERT_EQ(second.setParameter(kHue, 0.75f), FF_SUCCESS);
    const FFInstanceID handles[2] = {first.handle(), second.handle()};
    const char* const expected[2] = {"0.250000", "0.750000"};

    constexpr int kRequests = 200000;
    std::atomic<int> wrong[2] = {0, 0};
    runTogether(2, [&](int index) {
        for (int request = 0; request < kRequests; ++request) {
            const FFMixed answer = library().callWithUInt(FF_GETPARAMETERDISPLAY, kHue, handles[index]);
            const auto* text = static_cast<const char*>(answer.PointerValue);
            // The text is read while the other thread asks for its own instance's text.
            if (text == nullptr || std::strncmp(text, expected[index], 16) != 0)
                wrong[index].fetch_add(1);
        }
    });
    EXPECT_EQ(wrong[0].load(), 0) << "of " << kRequests << " answers for the first instance";
    EXPECT_EQ(wrong[1].load(), 0) << "of " << kRequests << " answers for the second instance";
}

}  // namespace
