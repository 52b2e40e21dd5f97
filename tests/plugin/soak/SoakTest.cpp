// Long sessions in one process: many frames with everything changing, many short-lived
// instances, many instances at once. What a session leaves behind (resident memory, GL objects)
// must not grow with its length.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "host/Framebuffer.h"
#include "host/PluginInstance.h"
#include "host/TextureTransfer.h"
#include "tests/support/LiveGlObjects.h"
#include "tests/support/PatternImage.h"
#include "tests/support/PixelProbe.h"
#include "tests/support/PluginParameters.h"
#include "tests/support/PluginSession.h"
#include "tests/support/Sanitizers.h"
#include "tests/support/ValueOrFail.h"

using namespace fractalume;
using namespace fractalume::test_support;
using host::PixelRect;
using host::PluginInstance;

namespace {

// ASan's quarantine keeps freed memory resident.
constexpr bool kResidentMemoryIsMeaningful = !kUnderAddressSanitizer;

// Resident set size of this process, from /proc/self/statm, in bytes.
long residentBytes() {
    // Freed blocks that malloc still holds in its arenas are handed back first, so that what is
    // counted is what is still in use (or mapped by the driver), not where the arenas stood.
    malloc_trim(0);
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

// The least resident size over a stretch of a run. With two cores and other tests running beside,
// single samples of the instantiation cycles below went back and forth by about 5 MB (86.7 and
// 91.5 MB in one run, with no trend), memory the driver held for a while after glFinish; the least
// of several samples does not see that, and rises with a leak all the same.
class ResidentFloor {
public:
    void sample() {
        glFinish();
        least_ = std::min(least_, residentBytes());
    }
    long bytes() const { return least_; }

private:
    long least_ = std::numeric_limits<long>::max();
};

// malloc keeps freed blocks in its arenas and Mesa grows a few caches (shader variants, buffer
// pools) in steps; 4 MiB covers that noise and is far below what a leak of one 48x48 target
// pair (18 KiB) per frame or a program per cycle adds over the runs below.
constexpr long kResidentTolerance = 4L << 20;

// A small xorshift generator: the same sequence on every run.
class Sequence {
public:
    std::uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    float unit() { return static_cast<float>(next() % 1001) / 1000.0f; }

private:
    std::uint32_t state_ = 0x2545F491u;
};

class SoakTest : public SessionTest {
protected:
    const host::PluginLibrary& library() const { return plugin(); }

    // With every parameter at its default the effect shows its input unchanged.
    void expectIdentityAfterDefaults(PluginInstance& instance, const std::vector<float>& defaults) {
        constexpr int kSize = 32;
        for (FFUInt32 index = 0; index < defaults.size(); ++index)
            instance.setParameter(index, defaults[index]);
        const host::Image input = makePattern(kSize, kSize);
        auto texture = valueOrFail(host::uploadImage(input), "input texture");
        auto output = session().makeFramebuffer(kSize, kSize);
        ASSERT_EQ(instance.processFrame(texture, output), FF_SUCCESS);
        EXPECT_TRUE(probeSamePicture(input, host::readFramebuffer(output)));
    }

    std::vector<float> defaults() const { return PluginParameters::read(plugin()).defaults(); }
};

void expectSameFootprint(long residentBefore, long residentAfter, const LiveGlObjects& objectsBefore) {
    const LiveGlObjects objectsAfter = countLiveGlObjects();
    EXPECT_EQ(objectsAfter, objectsBefore)
        << "now: " << objectsAfter.describe() << "\nafter the first cycle: " << objectsBefore.describe();
    if (kResidentMemoryIsMeaningful) {
        testing::Test::RecordProperty("resident_growth_bytes", std::to_string(residentAfter - residentBefore));
        EXPECT_LE(residentAfter - residentBefore, kResidentTolerance)
            << "resident memory grew from " << residentBefore << " to " << residentAfter << " bytes";
    }
}

TEST_F(SoakTest, TenThousandFramesWithAParameterChangeEveryFrameAndANewSizeEveryHundred) {
    constexpr int kFrames = 10000;
    constexpr int kMaxSize = 48;
    const std::vector<float> defaultValues = defaults();
    const FFUInt32 parameterCount = static_cast<FFUInt32>(defaultValues.size());
    ASSERT_EQ(library().callWithUInt(FF_INITIALISE_V2, 0).UIntValue, FF_SUCCESS);
    auto input = valueOrFail(host::uploadImage(makePattern(64, 64)), "input texture");
    auto output = session().makeFramebuffer(kMaxSize, kMaxSize);

    PluginInstance instance = session().makeInstance(PixelRect{0, 0, 16, 16});
    Sequence sequence;
    int size = 16;
    long residentAfterFirstCycle = 0;
    LiveGlObjects objectsAfterFirstCycle;
    for (int frame = 0; frame < kFrames; ++frame) {
        if (frame % 100 == 0)
            size = 16 + static_cast<int>(sequence.next() % (kMaxSize - 16 + 1));
        const FFUInt32 index = sequence.next() % parameterCount;
        ASSERT_EQ(instance.setParameter(index, sequence.unit()), FF_SUCCESS) << "frame " << frame;
        ASSERT_EQ(instance.processFrame(input.name(), 64, 64, output.name(), PixelRect{0, 0, size, size}), FF_SUCCESS)
            << "frame " << frame;
        if (frame == 99) {
            glFinish();
            residentAfterFirstCycle = residentBytes();
            objectsAfterFirstCycle = countLiveGlObjects();
        }
    }
    glFinish();
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    expectSameFootprint(residentAfterFirstCycle, residentBytes(), objectsAfterFirstCycle);
    expectIdentityAfterDefaults(instance, defaultValues);
}

TEST_F(SoakTest, ThousandInstantiateFrameDeinstantiateCyclesLeaveNothingBehind) {
    constexpr int kCycles = 1000;
    const FFUInt32 parameterCount = PluginParameters::read(plugin()).size();
    ASSERT_EQ(library().callWithUInt(FF_INITIALISE_V2, 0).UIntValue, FF_SUCCESS);
    auto input = valueOrFail(host::uploadImage(makePattern(32, 32)), "input texture");
    auto output = session().makeFramebuffer(32, 32);
    const LiveGlObjects objectsBeforeAny = countLiveGlObjects();

    // Memory is counted from the point where each parameter has had its turn twice: each can
    // make the driver compile and keep variants of its own programs, once per process. What is
    // compared is the least size over the first and over the last few cycles after that.
    const int warmUpCycles = 2 * static_cast<int>(parameterCount);
    constexpr int kSampledCycles = 50;
    ResidentFloor afterWarmUp;
    ResidentFloor atTheEnd;
    LiveGlObjects objectsAfterFirstCycle;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        auto instance = valueOrFail(PluginInstance::create(library(), PixelRect{0, 0, 32, 32}),
                                    "cycle " + std::to_string(cycle) + ", FF_INSTANTIATEGL");
        ASSERT_EQ(instance.setParameter(cycle % parameterCount, 0.7f), FF_SUCCESS);
        ASSERT_EQ(instance.processFrame(input, output), FF_SUCCESS) << "cycle " << cycle;
        ASSERT_EQ(instance.release(), FF_SUCCESS) << "cycle " << cycle;
        if (cycle == 0) {
            objectsAfterFirstCycle = countLiveGlObjects();
            EXPECT_EQ(objectsAfterFirstCycle, objectsBeforeAny)
                << "after one cycle: " << objectsAfterFirstCycle.describe();
        }
        if (cycle % 2 == 1 && cycle >= warmUpCycles - 1 && cycle < warmUpCycles - 1 + kSampledCycles)
            afterWarmUp.sample();
        if (cycle % 2 == 1 && cycle >= kCycles - kSampledCycles)
            atTheEnd.sample();
    }
    glFinish();
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    expectSameFootprint(afterWarmUp.bytes(), atTheEnd.bytes(), objectsAfterFirstCycle);
    EXPECT_EQ(library().callWithUInt(FF_DEINITIALISE, 0).UIntValue, FF_SUCCESS);
}

TEST_F(SoakTest, ThirtyTwoLiveInstancesInOneContextKeepTheirOwnState) {
    constexpr int kInstances = 32;
    constexpr int kSize = 32;
    const std::vector<float> defaultValues = defaults();
    ASSERT_EQ(library().callWithUInt(FF_INITIALISE_V2, 0).UIntValue, FF_SUCCESS);
    const host::Image picture = makePattern(kSize, kSize);
    auto input = valueOrFail(host::uploadImage(picture), "input texture");
    auto output = session().makeFramebuffer(kSize, kSize);
    const LiveGlObjects objectsBeforeAny = countLiveGlObjects();

    std::vector<PluginInstance> instances;
    for (int i = 0; i < kInstances; ++i) {
        auto made = valueOrFail(PluginInstance::create(library(), PixelRect{0, 0, kSize, kSize}),
                                "instance " + std::to_string(i) + ", FF_INSTANTIATEGL");
        instances.push_back(std::move(made));
        // Instance i turns the hue by i/32 of a circle and nothing else.
        ASSERT_EQ(instances.back().setParameter(2, static_cast<float>(i) / kInstances), FF_SUCCESS);
    }
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < kInstances; ++i) {
            ASSERT_EQ(instances[i].processFrame(input, output), FF_SUCCESS) << "instance " << i << ", round " << round;
        }
    }
    for (int i = 0; i < kInstances; ++i)
        EXPECT_FLOAT_EQ(instances[i].getParameter(2), static_cast<float>(i) / kInstances) << "instance " << i;

    // Instance 0 has the default hue: its frame shows the input, whatever the other 31 did.
    ASSERT_EQ(instances[0].processFrame(input, output), FF_SUCCESS);
    EXPECT_TRUE(probeSamePicture(picture, host::readFramebuffer(output)));
    // Half a turn of the hue (3 * 16/32 = 1.5 turns) changes a saturated colour.
    ASSERT_EQ(instances[16].processFrame(input, output), FF_SUCCESS);
    EXPECT_FALSE(probeSamePicture(picture, host::readFramebuffer(output)));

    instances.erase(instances.begin() + 1, instances.end());
    expectIdentityAfterDefaults(instances[0], defaultValues);
    instances.clear();
    const LiveGlObjects objectsAfter = countLiveGlObjects();
    EXPECT_EQ(objectsAfter, objectsBeforeAny)
        << "now: " << objectsAfter.describe() << "\nbefore: " << objectsBeforeAny.describe();
}

}  // namespace
