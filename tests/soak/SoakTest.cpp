// Long sessions in one process: many frames with everything changing, many short-lived
// instances, many instances at once. What a session leaves behind (resident memory, GL objects)
// must not grow with its length.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/Framebuffer.h"
#include "host/GlContext.h"
#include "tests/harden_common/PictureCheck.h"
#include "host/MixedValue.h"
#include "host/PluginInstance.h"
#include "tests/harden_common/SessionFootprint.h"
#include "host/TextureTransfer.h"

using namespace fractalume;
using host::PixelRect;
using host::PluginInstance;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentMemoryIsMeaningful = false;  // ASan's quarantine keeps freed memory resident
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the sanitizer through __has_feature. The test is nested because a compiler without
// that macro could not parse it in the same condition.
constexpr bool kResidentMemoryIsMeaningful = false;
#else
constexpr bool kResidentMemoryIsMeaningful = true;
#endif
#else
constexpr bool kResidentMemoryIsMeaningful = true;
#endif

// malloc keeps freed blocks in its arenas and Mesa grows a few caches (shader variants, buffer
// pools) in steps; 4 MiB covers that noise and is far below what a leak of one 48x48 target
// pair (18 KiB) per frame or a program per cycle adds over the runs below.
constexpr long kResidentTolerance = 4L << 20;

// Bounds the parameter indices used here, 0 to 14, and the length of the vector that defaults()
// returns.
constexpr FFUInt32 kParameterCount = 15;

// A small xorshift generator: the same sequence on every run.
class Sequence {
public:
    // Each call advances the shared state, so adding or removing a call changes every size, index
    // and value drawn after it.
    std::uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Gives 0.000 to 1.000 in steps of 0.001; the modulus is 1001 so that 1.0 itself can occur.
    float unit() { return static_cast<float>(next() % 1001) / 1000.0f; }

private:
    // Must not be zero: shifts and exclusive ors turn a zero state into zero again, and the
    // sequence would stay there.
    std::uint32_t state_ = 0x2545F491u;
};

// Gives each test its own GL context and its own opening of the plugin library, in contrast to an
// environment shared by the whole program. Objects local to a test body are destroyed before
// TearDown runs, while both still exist.
class SoakTest : public testing::Test {
protected:
    void SetUp() override {
        // The context comes first and the library second; TearDown undoes them in reverse. If
        // either step fails, the test body is skipped but TearDown still runs, and resetting an
        // empty optional does nothing.
        auto made = host::GlContext::create();
        ASSERT_TRUE(made.ok()) << made.error();
        context_.emplace(std::move(made).value());
        auto opened = host::PluginLibrary::open(FRACTALUME_PLUGIN);
        ASSERT_TRUE(opened.ok()) << opened.error();
        library_.emplace(std::move(opened).value());
    }
    void TearDown() override {
        library_.reset();
        context_.reset();
    }

    const host::PluginLibrary& library() const { return *library_; }

    // With every parameter at its default the effect shows its input unchanged.
    void expectIdentityAfterDefaults(PluginInstance& instance, const std::vector<float>& defaults) {
        constexpr int kSize = 32;
        // Each parameter is written, since the caller may have left any of them at another value.
        for (FFUInt32 index = 0; index < kParameterCount; ++index) instance.setParameter(index, defaults[index]);
        const host::Image input = harden::makePattern(kSize, kSize);
        auto texture = host::uploadImage(input);
        // The assertions in this helper return only from the helper; the calling test goes on with
        // a failure recorded.
        ASSERT_TRUE(texture.ok()) << texture.error();
        auto output = host::Framebuffer::create(kSize, kSize);
        ASSERT_TRUE(output.ok()) << output.error();
        ASSERT_EQ(instance.processFrame(*texture, *output), FF_SUCCESS);
        // The texture and the framebuffer are local, so they are gone when the helper returns and
        // do not disturb an object count taken afterwards.
        EXPECT_TRUE(harden::imagesMatch(input, host::readFramebuffer(*output)));
    }

    // Asks the plugin for its defaults instead of repeating them here; position i in the result
    // belongs to parameter i.
    std::vector<float> defaults() const {
        std::vector<float> values;
        for (FFUInt32 index = 0; index < kParameterCount; ++index)
            values.push_back(host::floatFromMixed(library().callWithUInt(FF_GETPARAMETERDEFAULT, index)));
        return values;
    }

    std::optional<host::GlContext> context_;
    std::optional<host::PluginLibrary> library_;
};

// The baseline is taken after a first stretch of work, so what is allocated once at the start does
// not count as growth. Objects must match exactly, while memory may grow by kResidentTolerance.
void expectSameFootprint(long residentBefore, const harden::LiveGlObjects& objectsBefore) {
    const harden::LiveGlObjects objectsAfter = harden::countLiveGlObjects();
    EXPECT_EQ(objectsAfter, objectsBefore) << "now: " << objectsAfter.describe()
                                           << "\nafter the first cycle: " << objectsBefore.describe();
    if (kResidentMemoryIsMeaningful) {
        const long residentAfter = harden::residentBytes();
        // The growth is recorded in the test results even when it stays within the tolerance, so
        // that runs can be compared.
        testing::Test::RecordProperty("resident_growth_bytes", std::to_string(residentAfter - residentBefore));
        EXPECT_LE(residentAfter - residentBefore, kResidentTolerance)
            << "resident memory grew from " << residentBefore << " to " << residentAfter << " bytes";
    }
}

TEST_F(SoakTest, TenThousandFramesWithAParameterChangeEveryFrameAndANewSizeEveryHundred) {
    constexpr int kFrames = 10000;
    constexpr int kMaxSize = 48;
    const std::vector<float> defaultValues = defaults();
    ASSERT_EQ(library().callWithUInt(FF_INITIALISE_V2, 0).UIntValue, FF_SUCCESS);
    auto input = host::uploadImage(harden::makePattern(64, 64));
    ASSERT_TRUE(input.ok()) << input.error();
    auto output = host::Framebuffer::create(kMaxSize, kMaxSize);
    ASSERT_TRUE(output.ok()) << output.error();

    auto made = PluginInstance::create(library(), PixelRect{0, 0, 16, 16});
    ASSERT_TRUE(made.ok()) << made.error();
    // A reference into made, which therefore has to stay alive and unmoved to the end of the test.
    PluginInstance& instance = *made;
    Sequence sequence;
    int size = 16;
    long residentAfterFirstCycle = 0;
    harden::LiveGlObjects objectsAfterFirstCycle;
    for (int frame = 0; frame < kFrames; ++frame) {
        // The range is 16 to 48: the remainder of a division by 33 is 0 to 32. Frame 0 draws a
        // size too, so the initial 16 is never rendered with unless it is drawn.
        if (frame % 100 == 0) size = 16 + static_cast<int>(sequence.next() % (kMaxSize - 16 + 1));
        const FFUInt32 index = sequence.next() % kParameterCount;
        ASSERT_EQ(instance.setParameter(index, sequence.unit()), FF_SUCCESS) << "frame " << frame;
        // Only the viewport changes size. The framebuffer stays at 48x48, the largest size drawn,
        // so each viewport fits into its lower left corner.
        ASSERT_EQ(instance.processFrame(input->name(), 64, 64, output->name(), PixelRect{0, 0, size, size}), FF_SUCCESS)
            << "frame " << frame;
        // Frame 99 is the last one at the first size. The baseline therefore covers one size, and
        // the 9900 frames after it must not add to it beyond the tolerance. A leak of 18 KiB per
        // frame would add about 174 MiB.
        if (frame == 99) {
            // Waits until the GL has finished the queued commands, so both measurements are taken
            // with no rendering pending.
            glFinish();
            residentAfterFirstCycle = harden::residentBytes();
            objectsAfterFirstCycle = harden::countLiveGlObjects();
        }
    }
    glFinish();
    // GL keeps an error flag until it is read, so this one check also catches an error raised in
    // an earlier frame.
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    expectSameFootprint(residentAfterFirstCycle, objectsAfterFirstCycle);
    // Repeats the identity check on the instance that has been through all the random changes:
    // nothing from them may show once the defaults are back.
    expectIdentityAfterDefaults(instance, defaultValues);
}

TEST_F(SoakTest, ThousandInstantiateFrameDeinstantiateCyclesLeaveNothingBehind) {
    constexpr int kCycles = 1000;
    ASSERT_EQ(library().callWithUInt(FF_INITIALISE_V2, 0).UIntValue, FF_SUCCESS);
    auto input = host::uploadImage(harden::makePattern(32, 32));
    ASSERT_TRUE(input.ok()) << input.error();
    auto output = host::Framebuffer::create(32, 32);
    ASSERT_TRUE(output.ok()) << output.error();
    // Counted after the input and output were made, so these two belong to the baseline and only
    // what the instances add can differ.
    const harden::LiveGlObjects objectsBeforeAny = harden::countLiveGlObjects();

    long residentAfterFirstCycle = 0;
    harden::LiveGlObjects objectsAfterFirstCycle;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        auto instance = PluginInstance::create(library(), PixelRect{0, 0, 32, 32});
        ASSERT_TRUE(instance.ok()) << "cycle " << cycle << ": " << instance.error();
        // The index runs through 0 to 14 and starts over: cycles 0 and 15 both change parameter 0.
        // Over the run, each parameter is the changed one in at least 66 cycles.
        ASSERT_EQ(instance->setParameter(cycle % kParameterCount, 0.7f), FF_SUCCESS);
        ASSERT_EQ(instance->processFrame(*input, *output), FF_SUCCESS) << "cycle " << cycle;
        // Released explicitly so that the plugin's answer is checked and the objects are counted
        // after the release.
        ASSERT_EQ(instance->release(), FF_SUCCESS) << "cycle " << cycle;
        if (cycle == 0) {
            glFinish();
            residentAfterFirstCycle = harden::residentBytes();
            objectsAfterFirstCycle = harden::countLiveGlObjects();
            // One cycle is compared with the state before any instance, so an object left behind
            // just once is noticed too. The check after the loop, taken against this first cycle,
            // would miss it.
            EXPECT_EQ(objectsAfterFirstCycle, objectsBeforeAny) << "after one cycle: "
                                                                << objectsAfterFirstCycle.describe();
        }
    }
    glFinish();
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    expectSameFootprint(residentAfterFirstCycle, objectsAfterFirstCycle);
    EXPECT_EQ(library().callWithUInt(FF_DEINITIALISE, 0).UIntValue, FF_SUCCESS);
}

TEST_F(SoakTest, ThirtyTwoLiveInstancesInOneContextKeepTheirOwnState) {
    constexpr int kInstances = 32;
    constexpr int kSize = 32;
    const std::vector<float> defaultValues = defaults();
    ASSERT_EQ(library().callWithUInt(FF_INITIALISE_V2, 0).UIntValue, FF_SUCCESS);
    const host::Image picture = harden::makePattern(kSize, kSize);
    auto input = host::uploadImage(picture);
    ASSERT_TRUE(input.ok()) << input.error();
    auto output = host::Framebuffer::create(kSize, kSize);
    ASSERT_TRUE(output.ok()) << output.error();
    // The input and the output are already included; the count at the end must return to exactly
    // this.
    const harden::LiveGlObjects objectsBeforeAny = harden::countLiveGlObjects();

    std::vector<PluginInstance> instances;
    for (int i = 0; i < kInstances; ++i) {
        auto made = PluginInstance::create(library(), PixelRect{0, 0, kSize, kSize});
        ASSERT_TRUE(made.ok()) << "instance " << i << ": " << made.error();
        // The instances are moved into the vector, and moved again whenever it grows, so their
        // state has to survive a move.
        instances.push_back(std::move(made).value());
        // Instance i turns the hue by i/32 of a circle and nothing else.
        ASSERT_EQ(instances.back().setParameter(2, static_cast<float>(i) / kInstances), FF_SUCCESS);
    }
    // The instances take turns on the same context, input and output, so each frame follows one by
    // a different instance and state shared between them has a chance to show.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < kInstances; ++i) {
            ASSERT_EQ(instances[i].processFrame(*input, *output), FF_SUCCESS)
                << "instance " << i << ", round " << round;
        }
    }
    for (int i = 0; i < kInstances; ++i)
        EXPECT_FLOAT_EQ(instances[i].getParameter(2), static_cast<float>(i) / kInstances) << "instance " << i;

    // Instance 0 has the default hue: its frame shows the input, whatever the other 31 did.
    ASSERT_EQ(instances[0].processFrame(*input, *output), FF_SUCCESS);
    // Has to be read before the next processFrame, which draws over the same framebuffer.
    EXPECT_TRUE(harden::imagesMatch(picture, host::readFramebuffer(*output)));
    // Half a turn of the hue (3 * 16/32 = 1.5 turns) changes a saturated colour.
    ASSERT_EQ(instances[16].processFrame(*input, *output), FF_SUCCESS);
    EXPECT_FALSE(harden::imagesMatch(picture, host::readFramebuffer(*output)));

    // Destroys instances 1 to 31 and keeps the first, which must still render correctly after its
    // neighbours are gone.
    instances.erase(instances.begin() + 1, instances.end());
    expectIdentityAfterDefaults(instances[0], defaultValues);
    // The last instance must be gone before the count, or its own objects would appear as a
    // difference.
    instances.clear();
    const harden::LiveGlObjects objectsAfter = harden::countLiveGlObjects();
    EXPECT_EQ(objectsAfter, objectsBeforeAny) << "now: " << objectsAfter.describe()
                                              << "\nbefore: " << objectsBeforeAny.describe();
}

}  // namespace
