// The plugin resolves its GL entry points at the first FF_INSTANTIATEGL of the process. A host
// that sends it with no context current gets FF_FAIL with the reason in its log, and the next
// instantiation with a context current loads them; hosts that instantiate on several threads at
// once, each with its own context, all wait for the one load and all get an instance; a host whose
// log function makes its context current and instantiates again, from within that function, gets
// its instance.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/CurrentGlContext.h"
#include "host/GlContext.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "host/TextureTransfer.h"
#include "tests/plugin/host_quirks/ChildRun.h"
#include "tests/plugin/host_quirks/QuirkRig.h"
#include "tests/plugin/host_quirks/RunTogether.h"
#include "tests/support/ScopedEnvironment.h"

using namespace fractalume;
using namespace fractalume::quirks;

namespace {

std::mutex logMutex;
std::vector<std::string> logLines;

void recordLogLine(const char* line) {
    std::lock_guard<std::mutex> lock(logMutex);
    logLines.emplace_back(line);
}

std::vector<std::string> takeLogLines() {
    std::lock_guard<std::mutex> lock(logMutex);
    return std::exchange(logLines, {});
}

class GlLoaderRetryTest : public QuirkRig {};

TEST_F(GlLoaderRetryTest, FirstInstantiationWithNoContextSaysWhyAndTheNextWithOneWorks) {
    library().setLogCallback(recordLogLine);
    takeLogLines();
    const host::PixelRect viewport{0, 0, kSize, kSize};
    ASSERT_TRUE(host::releaseCurrentGlContext());
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto refused = host::PluginInstance::create(library(), viewport);
        EXPECT_FALSE(refused.ok()) << "an instance with no GL context current";
    }
    const std::vector<std::string> lines = takeLogLines();
    ASSERT_EQ(lines.size(), 2u) << "one line for each refusal";
    EXPECT_NE(lines[0].find("no OpenGL context current"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("QIRV Fractalume"), std::string::npos) << lines[0];

    ASSERT_TRUE(session().context().makeCurrent());
    // What that host does next: it starts the library over, then instantiates again.
    EXPECT_EQ(library().callWithUInt(FF_DEINITIALISE, 0).UIntValue, FF_SUCCESS);
    EXPECT_EQ(library().callWithUInt(FF_INITIALISE_V2, 0).UIntValue, FF_SUCCESS);
    auto instance = host::PluginInstance::create(library(), viewport);
    ASSERT_TRUE(instance.ok()) << instance.error();
    ASSERT_EQ(instance.value().setParameter(kHue, 0.25f), FF_SUCCESS);
    const host::Image first = render(instance.value());
    EXPECT_NE(first.bytes(), picture_.bytes()) << "the frame runs the effect: the hue turns";
    EXPECT_TRUE(takeLogLines().empty()) << "a working instantiation logs nothing";

    auto second = host::PluginInstance::create(library(), viewport);
    EXPECT_TRUE(second.ok()) << "later instantiations keep working";
}

// The host of that test, from inside its log function: told there was no context, it makes its
// own current and sends FF_INSTANTIATEGL again before returning.
struct RetryingHost {
    const host::PluginLibrary* library = nullptr;
    host::GlContext* context = nullptr;
    FFGLViewportStruct viewport{0, 0, kSize, kSize};
    int linesSeen = 0;
    FFMixed retried{};
};
RetryingHost retryingHost;

void instantiateAgainWithTheContextCurrent(const char* line) {
    ++retryingHost.linesSeen;
    if (std::strstr(line, "no OpenGL context current") == nullptr || retryingHost.linesSeen > 1)
        return;
    if (!retryingHost.context->makeCurrent())
        childFails("the host cannot make its context current");
    childNotes("retrying FF_INSTANTIATEGL from the log function");
    retryingHost.retried = retryingHost.library->callWithPointer(FF_INSTANTIATEGL, &retryingHost.viewport);
    childNotes("the retry returned");
}

void instantiateFromTheLogFunction() {
    const test_support::ScopedProgramPath singleProgram("single");
    auto session = test_support::PluginSession::open();
    if (!session.ok())
        childFails(session.error());
    retryingHost.library = &session.value().plugin();
    retryingHost.context = &session.value().context();
    retryingHost.library->setLogCallback(instantiateAgainWithTheContextCurrent);
    if (!host::releaseCurrentGlContext())
        childFails("cannot release the context");
    const FFMixed first = retryingHost.library->callWithPointer(FF_INSTANTIATEGL, &retryingHost.viewport);
    if (first.UIntValue != FF_FAIL)
        childFails("FF_INSTANTIATEGL with no context current did not answer FF_FAIL");
    if (retryingHost.linesSeen != 1)
        childFails("the refusal logged " + std::to_string(retryingHost.linesSeen) + " lines, not one");
    const FFInstanceID made = retryingHost.retried.PointerValue;
    if (retryingHost.retried.UIntValue == FF_FAIL || made == nullptr)
        childFails("the retry from the log function was refused");
    if (retryingHost.library->callWithPointer(FF_DEINSTANTIATEGL, nullptr, made).UIntValue != FF_SUCCESS)
        childFails("the retried instance could not be deinstantiated");
}

TEST(GlLoaderLogTest, LogFunctionThatInstantiatesAgainGetsItsInstance) {
    EXPECT_TRUE(childRunsToItsEnd(std::chrono::seconds(30), instantiateFromTheLogFunction));
}

// Each round loads the library afresh, so every round's instantiations are its first.
TEST(GlLoaderThreadsTest, FirstInstantiationsOnFourThreadsAtOnceAllSucceed) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 3;
    // The single program keeps the rounds short; the load does not depend on the program path.
    const test_support::ScopedProgramPath singleProgram("single");
    std::vector<host::GlContext> contexts;
    for (int index = 0; index < kThreads; ++index) {
        host::GlContextOptions options;
        options.profile = test_support::sessionProfile();
        auto context = host::GlContext::create(options);
        ASSERT_TRUE(context.ok()) << context.error();
        contexts.push_back(std::move(context.value()));
    }
    ASSERT_TRUE(host::releaseCurrentGlContext());
    for (int round = 0; round < kRounds; ++round) {
        auto library = host::PluginLibrary::open(test_support::builtPluginPath());
        ASSERT_TRUE(library.ok()) << library.error();
        library.value().setLogCallback(recordLogLine);
        std::atomic<int> made{0};
        runTogether(kThreads, [&](int index) {
            if (!contexts[index].makeCurrent())
                return;
            {
                auto instance = host::PluginInstance::create(library.value(), host::PixelRect{0, 0, kSize, kSize});
                if (instance.ok())
                    made.fetch_add(1);
            }
            host::releaseCurrentGlContext();
        });
        EXPECT_EQ(made.load(), kThreads) << "in round " << round;
    }
    EXPECT_TRUE(takeLogLines().empty());
    ASSERT_TRUE(contexts.front().makeCurrent());
}

// Hosts that drive each output from a thread of its own instantiate on those threads at once. On a
// software renderer that is the path of the specialised programs, which llvmpipe's JIT compiles
// on both threads together (the ThreadSanitizer pass runs this one on that path for that reason).
// Each instance draws what an instance made alone draws.
host::Image drawOneFrame(const host::PluginLibrary& library, const host::Image& picture) {
    auto instance = host::PluginInstance::create(library, host::PixelRect{0, 0, kSize, kSize});
    if (!instance.ok()) {
        ADD_FAILURE() << instance.error();
        return {};
    }
    auto input = host::uploadImage(picture);
    auto output = host::Framebuffer::create(kSize, kSize);
    if (!input.ok() || !output.ok()) {
        ADD_FAILURE() << "no input texture or framebuffer";
        return {};
    }
    EXPECT_EQ(instance.value().setParameter(kHue, 0.25f), FF_SUCCESS);
    EXPECT_EQ(instance.value().processFrame(input.value(), output.value()), FF_SUCCESS);
    return host::readFramebuffer(output.value());
}

TEST(GlLoaderThreadsTest, TwoInstancesMadeAtOnceDrawAsOneMadeAlone) {
    constexpr int kThreads = 2;
    std::vector<host::GlContext> contexts;
    for (int index = 0; index < kThreads; ++index) {
        host::GlContextOptions options;
        options.profile = test_support::sessionProfile();
        auto context = host::GlContext::create(options);
        ASSERT_TRUE(context.ok()) << context.error();
        contexts.push_back(std::move(context.value()));
    }
    auto library = host::PluginLibrary::open(test_support::builtPluginPath());
    ASSERT_TRUE(library.ok()) << library.error();
    const host::Image picture = test_support::makePattern(kSize, kSize);
    // The first compiles of the process are the two threads' (the driver's own first-use set-up
    // among them), so the instance made alone comes after.
    ASSERT_TRUE(host::releaseCurrentGlContext());
    std::vector<host::Image> drawn(kThreads);
    runTogether(kThreads, [&](int index) {
        if (!contexts[index].makeCurrent())
            return;
        drawn[index] = drawOneFrame(library.value(), picture);
        host::releaseCurrentGlContext();
    });
    ASSERT_TRUE(contexts.front().makeCurrent());
    const host::Image alone = drawOneFrame(library.value(), picture);
    for (int index = 0; index < kThreads; ++index)
        EXPECT_TRUE(test_support::probeSamePicture(alone, drawn[index], test_support::kExactChannels))
            << "thread " << index;
}

}  // namespace
