// A host process that ends while the plugin is still in use: exit with host threads that go on
// calling, or reading what the plugin handed them, and exit from a signal handler that
// interrupted a request. Each run is a child process with a time limit, so a hang fails the test.
//
// The library's exit handlers are registered when it is loaded; one registered before that runs
// after them, so the requests it sends (or lets a host thread send) come after the plugin's own
// handlers have run, as a host thread's do when the main thread exits under it.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "tests/plugin/host_quirks/ChildRun.h"
#include "tests/plugin/host_quirks/QuirkRig.h"
#include "tests/support/ScopedEnvironment.h"

using namespace fractalume;
using namespace fractalume::quirks;

namespace {

// Each run takes well under a second; the limit leaves room for a loaded machine and sanitizers.
constexpr auto kChildLimit = std::chrono::seconds(30);

// What a scanning host keeps from the first queries: the extended info's texts and the parameter
// names, as the addresses it was given.
struct CachedTexts {
    const char* description = nullptr;
    const char* about = nullptr;
    std::vector<const char*> names;
};

CachedTexts cacheTexts(const host::PluginLibrary& library) {
    CachedTexts cached;
    const auto* extended =
        static_cast<const PluginExtendedInfoStruct*>(library.callWithUInt(FF_GETEXTENDEDINFO, 0).PointerValue);
    if (extended == nullptr)
        childFails("FF_GETEXTENDEDINFO answered null");
    cached.description = extended->Description;
    cached.about = extended->About;
    const FFUInt32 count = library.callWithUInt(FF_GETNUMPARAMETERS, 0).UIntValue;
    for (FFUInt32 index = 0; index < count; ++index)
        cached.names.push_back(static_cast<const char*>(library.callWithUInt(FF_GETPARAMETERNAME, index).PointerValue));
    return cached;
}

bool textsAsAtLoad(const CachedTexts& cached) {
    return std::strcmp(cached.description, "Fractalume / Voronoi / FlyEye") == 0 &&
           std::strcmp(cached.about, "QIRV") == 0 && cached.names.size() == 15 && cached.names[1] != nullptr &&
           std::strcmp(cached.names[1], "Tile Shuffle") == 0 && cached.names[4] != nullptr &&
           std::strcmp(cached.names[4], "Fly-Eye") == 0;
}

// The state the late exit handler and the host's threads share. Never destroyed: the host's
// threads read it through the exit.
struct ExitingHost {
    const host::PluginLibrary* library = nullptr;
    CachedTexts cached;
    std::atomic<bool> exitHandlersRan{false};
    std::atomic<bool> lateRequestsDone{false};
    std::atomic<long> readsAfterExitBegan{0};
    std::atomic<long> wrongReads{0};
    std::string lateAnswers;
};
ExitingHost& exiting = *new ExitingHost;

// The requests a host's scanning thread sends once the plugin's exit handlers have run.
void sendLateRequests() {
    while (!exiting.exitHandlersRan.load())
        std::this_thread::yield();
    const host::PluginLibrary& library = *exiting.library;
    std::string wrong;
    if (library.callWithUInt(FF_INITIALISE_V2, 0).UIntValue != FF_SUCCESS)
        wrong += " FF_INITIALISE_V2";
    const auto* info = static_cast<const PluginInfoStruct*>(library.callWithUInt(FF_GETINFO, 0).PointerValue);
    if (info == nullptr || std::memcmp(info->PluginUniqueID, "QFM2", 4) != 0)
        wrong += " FF_GETINFO";
    if (library.callWithUInt(FF_GETNUMPARAMETERS, 0).UIntValue != 15)
        wrong += " FF_GETNUMPARAMETERS";
    const auto* name = static_cast<const char*>(library.callWithUInt(FF_GETPARAMETERNAME, 4).PointerValue);
    if (name == nullptr || std::strcmp(name, "Fly-Eye") != 0)
        wrong += " FF_GETPARAMETERNAME";
    exiting.lateAnswers = wrong;
    exiting.lateRequestsDone.store(true);
}

// A host thread that keeps reading the texts it cached, through the exit and after.
void readCachedTextsForever() {
    for (;;) {
        if (!textsAsAtLoad(exiting.cached))
            exiting.wrongReads.fetch_add(1);
        if (exiting.exitHandlersRan.load())
            exiting.readsAfterExitBegan.fetch_add(1);
    }
}

template <typename Condition>
bool waitFor(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

void afterThePluginsExitHandlers() {
    exiting.exitHandlersRan.store(true);
    if (!waitFor([] { return exiting.lateRequestsDone.load(); }))
        childFails("the requests after exit began did not return");
    if (!exiting.lateAnswers.empty())
        childFails("wrong answers after exit began:" + exiting.lateAnswers);
    if (!waitFor([] { return exiting.readsAfterExitBegan.load() > 1000; }))
        childFails("the reading thread stopped");
    if (exiting.wrongReads.load() != 0)
        childFails(std::to_string(exiting.wrongReads.load()) + " reads of the cached texts were wrong");
    childNotes("every answer and every read after exit began was right");
}

void exitWhileHostThreadsCall(bool withInstance) {
    std::atexit(afterThePluginsExitHandlers);
    const test_support::ScopedProgramPath singleProgram("single");
    auto session = test_support::PluginSession::open();
    if (!session.ok())
        childFails(session.error());
    exiting.library = &session.value().plugin();
    exiting.cached = cacheTexts(*exiting.library);
    if (!textsAsAtLoad(exiting.cached))
        childFails("the texts were wrong already at load");
    if (withInstance) {
        // Left live at exit, as a host that quits with its outputs open leaves it: never
        // destroyed, so no exit handler deinstantiates it first.
        new host::PluginInstance(session.value().makeInstance(host::PixelRect{0, 0, kSize, kSize}));
    }
    std::thread(sendLateRequests).detach();
    std::thread(readCachedTextsForever).detach();
    std::exit(0);
}

class ExitWithHostThreadsTest : public ::testing::TestWithParam<bool> {};

TEST_P(ExitWithHostThreadsTest, RequestsAndCachedTextsAfterThePluginsExitHandlersAreAnsweredRight) {
    for (int run = 0; run < 3; ++run)
        EXPECT_TRUE(childRunsToItsEnd(kChildLimit, [] { exitWhileHostThreadsCall(GetParam()); })) << "run " << run;
}

INSTANTIATE_TEST_SUITE_P(Instances, ExitWithHostThreadsTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("OneLive") : std::string("NoneLive");
                         });

// A host whose interrupt handler calls exit (a Ctrl-C that quits), while its main thread is in
// the middle of an instance request, holding what that request holds.
void exitOnTheSignal(int /*signal*/) {
    std::exit(0);
}

void exitFromASignalHandlerDuringARequest(unsigned seed) {
    const test_support::ScopedProgramPath singleProgram("single");
    auto session = test_support::PluginSession::open();
    if (!session.ok())
        childFails(session.error());
    const host::PluginLibrary& library = session.value().plugin();
    auto instance = session.value().makeInstance(host::PixelRect{0, 0, kSize, kSize});
    struct sigaction action {};
    action.sa_handler = exitOnTheSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR1, &action, nullptr);
    const pthread_t requester = pthread_self();
    static std::atomic<bool> detached{false};
    std::thread([requester, seed] {
        // Only once it is detached: the exit must find no thread waiting to be joined.
        while (!detached.load())
            std::this_thread::yield();
        std::mt19937 random(seed);
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(200, 5000)(random)));
        pthread_kill(requester, SIGUSR1);
    }).detach();
    detached.store(true);
    const SetBeatinfoStruct beat{120.0f, 0.5f};
    for (;;) {
        library.callWithUInt(FF_GETPARAMETERDISPLAY, kHue, instance.handle());
        library.callWithPointer(FF_SET_BEATINFO, &beat, instance.handle());
    }
}

TEST(ExitFromSignalHandlerTest, ExitInTheMiddleOfAnInstanceRequestEndsTheProcess) {
    constexpr unsigned kRuns = 20;
    for (unsigned run = 0; run < kRuns; ++run)
        ASSERT_TRUE(childRunsToItsEnd(kChildLimit, [run] { exitFromASignalHandlerDuringARequest(run); }))
            << "run " << run;
}

}  // namespace
