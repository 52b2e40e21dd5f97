// The orders in which real hosts drive a plugin, each as a whole session.
#include <gtest/gtest.h>

#include <vector>

#include "host/MixedValue.h"
#include "host/TextureTransfer.h"
#include "tests/plugin/host_quirks/QuirkRig.h"
#include "tests/support/PluginParameters.h"

using namespace fractalume;
using namespace fractalume::quirks;

namespace {

// Drives instances through whole request sequences and judges each step by the picture that comes
// out. Instances at their defaults pass the input through unchanged, so the rig's picture_ is the
// expected output wherever the hue is untouched or turned a whole turn; other hues are compared
// with a picture rendered earlier in the same test. Library-wide requests go through library()
// while instances are live, which shows whether they disturb per-instance values or rendering.
class HostOrderTest : public QuirkRig {};

TEST_F(HostOrderTest, InitialiseV2BeforeEveryFrameWhileInstancesExist) {
    auto plain = instantiate();
    auto hued = instantiate();
    ASSERT_EQ(hued.setParameter(kHue, 0.25f), FF_SUCCESS);
    const host::Image huedFirst = render(hued);
    // Guards the loop below: if the hue did not show, the two instances would give the same
    // picture and a lost value would go unnoticed.
    ASSERT_FALSE(probeSamePicture(picture_, huedFirst));

    for (int frame = 0; frame < 5; ++frame) {
        ASSERT_EQ(library().callWithUInt(FF_INITIALISE_V2, 0).UIntValue, FF_SUCCESS) << "frame " << frame;
        EXPECT_TRUE(probeSamePicture(picture_, render(plain))) << "frame " << frame;
        EXPECT_TRUE(probeSamePicture(huedFirst, render(hued))) << "frame " << frame;
        EXPECT_FLOAT_EQ(hued.getParameter(kHue), 0.25f);
    }
}

TEST_F(HostOrderTest, DeinitialiseAfterEveryDeinstantiationWhileOthersLive) {
    ASSERT_EQ(library().callWithUInt(FF_INITIALISE_V2, 0).UIntValue, FF_SUCCESS);
    // Read before the first FF_DEINITIALISE, so the later count is compared with what the library
    // answered while initialised.
    const FFUInt32 parameterCount = PluginParameters::read(library()).size();
    // Counted before the first instance exists, so the final comparison demands that no GL object
    // outlives the last instance, shared ones included.
    const LiveGlObjects before = countLiveGlObjects();
    std::vector<host::PluginInstance> live;
    for (int i = 0; i < 4; ++i) {
        auto made = instantiate();
        // Instance i keeps a hue of 0 or 1/3: a whole turn either way, the input unchanged.
        ASSERT_EQ(made.setParameter(kHue, i % 2 == 0 ? 0.0f : 1.0f / 3.0f), FF_SUCCESS);
        live.push_back(std::move(made));
    }
    // Instances leave from the back, so a survivor's index, and with it the hue expected from i %
    // 2, never shifts. The first round leaves instances 0, 1 and 2; the last leaves none, and
    // FF_DEINITIALISE then arrives with no instance alive.
    while (!live.empty()) {
        ASSERT_EQ(live.back().release(), FF_SUCCESS);
        live.pop_back();
        ASSERT_EQ(library().callWithUInt(FF_DEINITIALISE, 0).UIntValue, FF_SUCCESS);

        // The survivors keep rendering and keep their values; the queries answer again and a
        // newcomer starts from the declared defaults.
        for (size_t i = 0; i < live.size(); ++i) {
            EXPECT_TRUE(probeSamePicture(picture_, render(live[i]))) << live.size() << " left, instance " << i;
            EXPECT_FLOAT_EQ(live[i].getParameter(kHue), i % 2 == 0 ? 0.0f : 1.0f / 3.0f);
        }
        // No FF_INITIALISE_V2 is sent after the FF_DEINITIALISE: both this query and the
        // instantiation below must work without one.
        EXPECT_EQ(library().callWithUInt(FF_GETNUMPARAMETERS, 0).UIntValue, parameterCount);
        auto newcomer = instantiate();
        // Parameter 4 has a default other than zero, so a store that was only zeroed would fail
        // here.
        EXPECT_FLOAT_EQ(newcomer.getParameter(4), 0.5f);
        EXPECT_TRUE(probeSamePicture(picture_, render(newcomer))) << live.size() << " left, a newcomer";
    }
    const LiveGlObjects after = countLiveGlObjects();
    EXPECT_EQ(after, before) << "now: " << after.describe() << "\nbefore: " << before.describe();
}

TEST_F(HostOrderTest, ParametersSetBeforeTheFirstFrameShowInIt) {
    auto early = instantiate();
    ASSERT_EQ(early.setParameter(kHue, 0.2f), FF_SUCCESS);
    const host::Image first = render(early);

    // The same value arriving after a frame at the defaults gives the same picture (the hue
    // turn alone does not depend on the clock).
    auto late = instantiate();
    EXPECT_TRUE(probeSamePicture(picture_, render(late)));
    ASSERT_EQ(late.setParameter(kHue, 0.2f), FF_SUCCESS);
    EXPECT_TRUE(probeSamePicture(first, render(late)));
    // Without this, both instances could ignore the hue and still agree with each other.
    EXPECT_FALSE(probeSamePicture(picture_, first));
}

TEST_F(HostOrderTest, ParametersSetBetweenEveryFrameApplyToTheNextFrame) {
    auto hued = instantiate();
    ASSERT_EQ(hued.setParameter(kHue, 0.2f), FF_SUCCESS);
    // The reference comes from a separate instance that has had this hue since before its first
    // frame, so nothing carried over from earlier frames can be in it.
    const host::Image turned = render(hued);

    auto instance = instantiate();
    for (int frame = 0; frame < 12; ++frame) {
        // Even frames ask for 0.0 and odd ones for 0.2. A value applied one frame late would show
        // from frame 1 on, which would still give picture_ instead of the turned picture.
        const bool turn = frame % 2 == 1;
        ASSERT_EQ(instance.setParameter(kHue, turn ? 0.2f : 0.0f), FF_SUCCESS);
        EXPECT_TRUE(probeSamePicture(turn ? turned : picture_, render(instance))) << "frame " << frame;
    }
}

TEST_F(HostOrderTest, ReinstantiationOnEveryResolutionChange) {
    struct Size {
        int width, height;
    };
    // The sizes grow, shrink and change aspect ratio, with a single pixel as the smallest case.
    // Input, output and instance are all made anew for each.
    for (const Size size : {Size{32, 32}, Size{48, 24}, Size{16, 40}, Size{1, 1}, Size{64, 36}}) {
        const host::Image picture = makePattern(size.width, size.height);
        auto input = valueOrFail(host::uploadImage(picture), "input texture");
        auto output = session().makeFramebuffer(size.width, size.height);
        auto instance = session().makeInstance(output.rect());
        // The second frame runs on whatever state the first left in the instance, and must still
        // match the input.
        for (int frame = 0; frame < 2; ++frame) {
            ASSERT_EQ(instance.processFrame(input, output), FF_SUCCESS);
            EXPECT_TRUE(probeSamePicture(picture, host::readFramebuffer(output)))
                << size.width << "x" << size.height << ", frame " << frame;
        }
        // Released by hand so that its answer can be checked, while the input and output of this
        // size still exist.
        ASSERT_EQ(instance.release(), FF_SUCCESS);
    }
}

TEST_F(HostOrderTest, SetTimeWithANullPointerFailsAndFramesGoOn) {
    auto instance = instantiate();
    // Sent as a raw call because setTime takes a number and cannot express a null record. It is
    // tried before a time was ever set and again after a valid one.
    EXPECT_EQ(host::bitsOfMixed(instance.call(FF_SETTIME, host::mixedFromPointer(nullptr))), FF_FAIL);
    EXPECT_TRUE(probeSamePicture(picture_, render(instance)));
    EXPECT_EQ(instance.setTime(12.5), FF_SUCCESS);
    EXPECT_EQ(host::bitsOfMixed(instance.call(FF_SETTIME, host::mixedFromPointer(nullptr))), FF_FAIL);
    EXPECT_TRUE(probeSamePicture(picture_, render(instance)));
}

}  // namespace
