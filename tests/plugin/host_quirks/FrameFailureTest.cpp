// Frames that cannot be drawn: the host's framebuffer is incomplete, or GL has no memory for the
// instance's feedback targets. The frame answers FF_FAIL, draws nothing, leaves the host's GL
// error flags as it found them, and the next frame that can be drawn is drawn.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/GlObject.h"
#include "host/TextureTransfer.h"
#include "tests/plugin/host_quirks/QuirkRig.h"
#include "tests/support/Sanitizers.h"

using namespace fractalume;
using namespace fractalume::quirks;

namespace {

// An error the host left on the queue before the frame, and a call that raises it.
struct HostErrorCase {
    const char* name;
    GLenum error;
    void (*raise)();
};

void PrintTo(const HostErrorCase& c, std::ostream* out) {
    *out << c.name;
}

class FrameFailureTest : public QuirkRig, public testing::WithParamInterface<HostErrorCase> {
protected:
    testing::AssertionResult queueHolds(GLenum expected) {
        const GLenum first = glGetError();
        const GLenum second = glGetError();
        if (first == expected && second == GL_NO_ERROR)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "GL error queue held 0x" << std::hex << first << " then 0x" << second
                                           << ", expected 0x" << expected << " alone";
    }
    FFResult frameInto(host::PluginInstance& instance, GLuint framebuffer, int width, int height) {
        return instance.processFrame(input_->name(), kSize, kSize, framebuffer, host::PixelRect{0, 0, width, height});
    }
};

TEST_P(FrameFailureTest, IncompleteHostFramebufferFailsAndTheNextCompleteOneDraws) {
    auto instance = instantiate();
    const host::FramebufferName incomplete = host::genFramebuffer();
    ASSERT_TRUE(queueHolds(GL_NO_ERROR));

    GetParam().raise();
    EXPECT_EQ(frameInto(instance, incomplete.get(), kSize, kSize), FF_FAIL);
    EXPECT_TRUE(queueHolds(GetParam().error)) << "after the refused frame";
    EXPECT_EQ(frameInto(instance, incomplete.get(), kSize, kSize), FF_FAIL) << "asked again";
    EXPECT_TRUE(queueHolds(GL_NO_ERROR));

    GetParam().raise();
    EXPECT_EQ(frameInto(instance, output_->name(), kSize, kSize), FF_SUCCESS);
    EXPECT_TRUE(queueHolds(GetParam().error)) << "after the frame drawn";
    EXPECT_TRUE(probeSamePicture(picture_, host::readFramebuffer(*output_)));
}

TEST_P(FrameFailureTest, NewTargetsLeaveTheHostErrorsAsTheyWere) {
    auto instance = instantiate();
    ASSERT_TRUE(queueHolds(GL_NO_ERROR));
    // Every size change makes a new target pair.
    for (const int size : {kSize, kSize / 2, kSize}) {
        GetParam().raise();
        EXPECT_EQ(frameInto(instance, output_->name(), size, size), FF_SUCCESS) << size;
        EXPECT_TRUE(queueHolds(GetParam().error)) << "after a frame of " << size << "x" << size;
    }
    EXPECT_TRUE(probeSamePicture(picture_, render(instance)));
}

INSTANTIATE_TEST_SUITE_P(
    HostErrors, FrameFailureTest,
    testing::Values(HostErrorCase{"None", GL_NO_ERROR, [] {}},
                    HostErrorCase{"InvalidEnum", GL_INVALID_ENUM, [] { glEnable(GL_NONE); }},
                    HostErrorCase{"InvalidValue", GL_INVALID_VALUE, [] { glLineWidth(-1.0f); }},
                    HostErrorCase{"InvalidOperation", GL_INVALID_OPERATION, [] { glEndQuery(GL_SAMPLES_PASSED); }},
                    HostErrorCase{"InvalidFramebufferOperation", GL_INVALID_FRAMEBUFFER_OPERATION,
                                  [] {
                                      GLint bound = 0;
                                      glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
                                      const host::FramebufferName empty = host::genFramebuffer();
                                      glBindFramebuffer(GL_FRAMEBUFFER, empty.get());
                                      glClear(GL_COLOR_BUFFER_BIT);
                                      glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
                                  }}),
    [](const testing::TestParamInfo<HostErrorCase>& info) { return std::string(info.param.name); });

// The sanitizers reserve terabytes of shadow address space.
constexpr bool kAddressLimitFits = !test_support::kUnderAddressSanitizer && !test_support::kUnderThreadSanitizer;

// The address space the process has mapped now, in bytes.
rlim_t mappedBytes() {
    unsigned long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%lu", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// One 16384 x 16384 target needs 1 GiB, which llvmpipe cannot get with 512 MiB of address space
// left: it answers GL_OUT_OF_MEMORY. (With the room for one target but not two, Mesa 22 crashes
// inside glTexImage2D instead.) The limit is set from what is mapped already, which grows with
// the driver's threads, one per core. Run in a child process, so the limit binds nothing else.
void outOfMemoryThenFits(host::PluginInstance& instance, const host::Texture& input, const host::Framebuffer& output,
                         const host::Image& picture) {
    auto quit = [](const char* why) {
        std::fprintf(stderr, "%s\n", why);
        std::_Exit(1);
    };
    const rlim_t mapped = mappedBytes();
    if (mapped == 0)
        quit("cannot read /proc/self/statm");
    const rlimit limit{mapped + (rlim_t{512} << 20), mapped + (rlim_t{512} << 20)};
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        quit("setrlimit failed");
    if (glGetError() != GL_NO_ERROR)
        quit("an error was pending before the frame");
    if (instance.processFrame(input.name(), kSize, kSize, output.name(), host::PixelRect{0, 0, 16384, 16384}) !=
        FF_FAIL)
        quit("a 16384x16384 frame did not answer FF_FAIL with 512 MiB of address space left");
    if (glGetError() != GL_NO_ERROR)
        quit("the refused frame left a GL error behind");
    if (instance.processFrame(input, output) != FF_SUCCESS)
        quit("the next frame at 32x32 did not answer success");
    if (!probeSamePicture(picture, host::readFramebuffer(output)))
        quit("the next frame at 32x32 is wrong");
    std::_Exit(0);
}

class TargetMemoryTest : public QuirkRig {};

TEST_F(TargetMemoryTest, OutOfMemoryForTheTargetsFailsAndASizeThatFitsDrawsAgain) {
    if (!kAddressLimitFits)
        GTEST_SKIP() << "an address-space limit cannot be set under the sanitizers";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto instance = instantiate();
    ASSERT_EQ(instance.processFrame(*input_, *output_), FF_SUCCESS);
    EXPECT_EXIT(outOfMemoryThenFits(instance, *input_, *output_, picture_), testing::ExitedWithCode(0), "");
}

}  // namespace
