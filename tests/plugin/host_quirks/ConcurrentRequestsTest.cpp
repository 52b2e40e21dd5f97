// What one Linux VJ program does to its plugins from threads of its own: an audio thread sends
// FF_SET_BEATINFO, with no GL context current, to every live instance whenever a buffer arrives,
// while the main thread makes and deinstantiates instances; query threads run while another
// thread sends FF_DEINITIALISE; and the program quits with exit(0) while the audio thread still
// sends. A request either runs on a live instance or answers FF_FAIL, never on a freed one.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "host/CurrentGlContext.h"
#include "host/MixedValue.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "tests/plugin/host_quirks/QuirkRig.h"
#include "tests/plugin/host_quirks/RunTogether.h"
#include "tests/support/ScopedEnvironment.h"

using namespace fractalume;
using namespace fractalume::quirks;

namespace {

bool isResult(FFMixed answer) {
    return answer.UIntValue == FF_SUCCESS || answer.UIntValue == FF_FAIL;
}

// Requests that need no GL, as a thread with no context current sends them.
int sendRequestsWithoutGl(const host::PluginLibrary& library, FFInstanceID handle, float tempo) {
    int odd = 0;
    const SetBeatinfoStruct beat{tempo, 0.5f};
    odd += !isResult(library.callWithPointer(FF_SET_BEATINFO, &beat, handle));
    // Reads of the store only: a frame of the same instance reads it too, and values are the
    // host's to set between that instance's frames.
    const FFMixed hue = library.callWithUInt(FF_GETPARAMETER, kHue, handle);
    odd += !(hue.UIntValue == FF_FAIL || host::floatFromMixed(hue) == 0.0f);
    const double time = 1.5;
    odd += !isResult(library.callWithPointer(FF_SETTIME, &time, handle));
    odd += !isResult(library.callWithUInt(FF_SET_SAMPLERATE, 44100, handle));
    return odd;
}

class ConcurrentRequestsTest : public QuirkRig {};

TEST_F(ConcurrentRequestsTest, BeatInfoFromAnAudioThreadWhileInstancesComeAndGo) {
    constexpr int kInstances = 12;
    std::atomic<FFInstanceID> current{nullptr};
    std::atomic<bool> done{false};
    std::atomic<int> oddAnswers{0};
    std::atomic<long> sent{0};
    std::thread audio([&] {
        ASSERT_FALSE(host::anyGlContextCurrent());
        float tempo = std::numeric_limits<float>::infinity();  // until a tempo is found
        std::vector<FFInstanceID> seen;
        while (!done.load()) {
            if (FFInstanceID handle = current.load(); handle != nullptr && (seen.empty() || seen.back() != handle))
                seen.push_back(handle);
            // Every handle it has seen, the deinstantiated ones among them.
            for (FFInstanceID handle : seen) {
                oddAnswers.fetch_add(sendRequestsWithoutGl(library(), handle, tempo));
                sent.fetch_add(1);
            }
            tempo = 120.0f;
        }
    });
    for (int made = 0; made < kInstances; ++made) {
        auto instance = instantiate();
        current.store(instance.handle());
        render(instance);
        render(instance);
        EXPECT_EQ(instance.release(), FF_SUCCESS);
    }
    done.store(true);
    audio.join();
    EXPECT_EQ(oddAnswers.load(), 0);
    EXPECT_GT(sent.load(), 0);
}

TEST(ConcurrentQueriesTest, QueriesWhileAnotherThreadDeinitialises) {
    auto library = host::PluginLibrary::open(test_support::builtPluginPath());
    ASSERT_TRUE(library.ok()) << library.error();
    const host::PluginLibrary& plugin = library.value();
    constexpr int kRequests = 20000;
    std::atomic<bool> asking{true};
    std::atomic<int> wrong{0};
    runTogether(4, [&](int index) {
        if (index == 0) {
            while (asking.load()) {
                plugin.callWithUInt(FF_DEINITIALISE, 0);
                plugin.callWithUInt(FF_INITIALISE_V2, 0);
            }
            return;
        }
        for (int request = 0; request < kRequests; ++request) {
            const auto* name = static_cast<const char*>(plugin.callWithUInt(FF_GETPARAMETERNAME, 4).PointerValue);
            if (name == nullptr || std::strcmp(name, "Fly-Eye") != 0)
                wrong.fetch_add(1);
            if (plugin.callWithUInt(FF_GETNUMPARAMETERS, 0).UIntValue != 15)
                wrong.fetch_add(1);
            if (host::floatFromMixed(plugin.callWithUInt(FF_GETPARAMETERDEFAULT, 4)) != 0.5f)
                wrong.fetch_add(1);
        }
        if (index == 1)
            asking.store(false);
    });
    EXPECT_EQ(wrong.load(), 0);
}

// Runs in a child process, which ends with exit(0) while its audio thread still sends.
void exitWhileTheAudioThreadSends() {
    auto session = test_support::PluginSession::open();
    if (!session) {
        std::fprintf(stderr, "%s\n", session.error().c_str());
        std::_Exit(2);
    }
    static host::PluginLibrary* plugin = &session.value().plugin();
    auto instance = session.value().makeInstance(host::PixelRect{0, 0, kSize, kSize});
    static FFInstanceID handle = instance.handle();
    static std::atomic<long> sent{0};
    std::thread([] {
        const SetBeatinfoStruct beat{std::numeric_limits<float>::infinity(), 0.0f};
        for (;;) {
            plugin->callWithPointer(FF_SET_BEATINFO, &beat, handle);
            sent.fetch_add(1);
        }
    }).detach();
    while (sent.load() < 1000)
        std::this_thread::yield();
    std::fprintf(stderr, "quitting\n");
    std::exit(0);
}

TEST(ExitWithThreadsTest, ExitWhileAnAudioThreadStillSendsBeatInfo) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // What is checked here is the exit itself (a use after free, a race with the destructors that
    // exit runs). The child's leak check is off: it stops a thread in the middle of a call, and
    // the host replay checks for leaks at the same kind of exit in a process of its own.
    const char* asanOptions = std::getenv("ASAN_OPTIONS");
    const test_support::ScopedEnvironment noLeakCheck(
        "ASAN_OPTIONS", std::string(asanOptions != nullptr ? asanOptions : "") + ":detect_leaks=0");
    for (int run = 0; run < 3; ++run)
        EXPECT_EXIT(exitWhileTheAudioThreadSends(), testing::ExitedWithCode(0), "quitting") << "run " << run;
}

}  // namespace
