// The orders in which real hosts drive a plugin, each as a whole session.
#include <gtest/gtest.h>

#include <vector>

#include "host/MixedValue.h"
#include "tests/harden_common/PictureCheck.h"
#include "tests/host_quirks/QuirkRig.h"
#include "tests/harden_common/SessionFootprint.h"
#include "host/TextureTransfer.h"

using namespace fractalume;
using namespace fractalume::quirks;
using harden::imagesMatch;

namespace {

class HostOrderTest : public QuirkRig {};

TEST_F(HostOrderTest, InitialiseV2BeforeEveryFrameWhileInstancesExist) {
    auto plain = instantiate();
    ASSERT_TRUE(plain.ok()) << plain.error();
    auto hued = instantiate();
    ASSERT_TRUE(hued.ok()) << hued.error();
    ASSERT_EQ(hued->setParameter(kHue, 0.25f), FF_SUCCESS);
    const host::Image huedFirst = render(*hued);
    // Without a visible difference here, the loop could not tell whether the two instances had
    // swapped or lost their hue.
    ASSERT_FALSE(imagesMatch(picture_, huedFirst));

    // The library is initialised again ahead of each pair of frames. The plain instance must still
    // return the input unchanged, and the hued one must match its first frame and keep 0.25.
    for (int frame = 0; frame < 5; ++frame) {
        ASSERT_EQ(library().callWithUInt(FF_INITIALISE_V2, 0).UIntValue, FF_SUCCESS) << "frame " << frame;
        EXPECT_TRUE(imagesMatch(picture_, render(*plain))) << "frame " << frame;
        EXPECT_TRUE(imagesMatch(huedFirst, render(*hued))) << "frame " << frame;
        EXPECT_FLOAT_EQ(hued->getParameter(kHue), 0.25f);
    }
}

TEST_F(HostOrderTest, DeinitialiseAfterEveryDeinstantiationWhileOthersLive) {
    ASSERT_EQ(library().callWithUInt(FF_INITIALISE_V2, 0).UIntValue, FF_SUCCESS);
    // Counted after initialisation, so whatever that creates is in both counts, as are the rig's
    // own texture and framebuffer.
    const harden::LiveGlObjects before = harden::countLiveGlObjects();
    std::vector<host::PluginInstance> live;
    for (int i = 0; i < 4; ++i) {
        auto made = instantiate();
        ASSERT_TRUE(made.ok()) << made.error();
        // Instance i keeps a hue of 0 or 1/3: a whole turn either way, the input unchanged.
        ASSERT_EQ(made->setParameter(kHue, i % 2 == 0 ? 0.0f : 1.0f / 3.0f), FF_SUCCESS);
        live.push_back(std::move(made).value());
    }
    // Releases the newest instance first, leaving 3, 2, 1 and then 0, with a deinitialise after
    // each. In the last round no survivor is left to render, and the newcomer is created with no
    // other instance alive.
    while (!live.empty()) {
        // Released explicitly so that its status can be checked; pop_back then destroys the
        // handle.
        ASSERT_EQ(live.back().release(), FF_SUCCESS);
        live.pop_back();
        ASSERT_EQ(library().callWithUInt(FF_DEINITIALISE, 0).UIntValue, FF_SUCCESS);

        // The survivors keep rendering and keep their values; the queries answer again and a
        // newcomer starts from the declared defaults.
        for (size_t i = 0; i < live.size(); ++i) {
            EXPECT_TRUE(imagesMatch(picture_, render(live[i]))) << live.size() << " left, instance " << i;
            EXPECT_FLOAT_EQ(live[i].getParameter(kHue), i % 2 == 0 ? 0.0f : 1.0f / 3.0f);
        }
        // No FF_INITIALISE_V2 comes between the deinitialise and this query, so the library has to
        // answer without one.
        EXPECT_EQ(library().callWithUInt(FF_GETNUMPARAMETERS, 0).UIntValue, kParameterCount);
        auto newcomer = instantiate();
        ASSERT_TRUE(newcomer.ok()) << newcomer.error();
        // This default is not zero, so a newcomer whose values were merely zeroed would fail here.
        EXPECT_FLOAT_EQ(newcomer->getParameter(4), 0.5f);
        EXPECT_TRUE(imagesMatch(picture_, render(*newcomer))) << live.size() << " left, a newcomer";
    }
    // The last newcomer went out of scope with its round, so anything above the first count was
    // left behind by an instance.
    const harden::LiveGlObjects after = harden::countLiveGlObjects();
    EXPECT_EQ(after, before) << "now: " << after.describe() << "\nbefore: " << before.describe();
}

TEST_F(HostOrderTest, ParametersSetBeforeTheFirstFrameShowInIt) {
    auto early = instantiate();
    ASSERT_TRUE(early.ok()) << early.error();
    ASSERT_EQ(early->setParameter(kHue, 0.2f), FF_SUCCESS);
    const host::Image first = render(*early);

    // The same value arriving after a frame at the defaults gives the same picture (the hue
    // turn alone does not depend on the clock).
    auto late = instantiate();
    ASSERT_TRUE(late.ok()) << late.error();
    EXPECT_TRUE(imagesMatch(picture_, render(*late)));
    ASSERT_EQ(late->setParameter(kHue, 0.2f), FF_SUCCESS);
    EXPECT_TRUE(imagesMatch(first, render(*late)));
    // Guards the comparisons above: if the hue were ignored, both instances would return the plain
    // input and still agree with each other.
    EXPECT_FALSE(imagesMatch(picture_, first));
}

TEST_F(HostOrderTest, ParametersSetBetweenEveryFrameApplyToTheNextFrame) {
    auto hued = instantiate();
    ASSERT_TRUE(hued.ok()) << hued.error();
    ASSERT_EQ(hued->setParameter(kHue, 0.2f), FF_SUCCESS);
    // The reference picture comes from a separate instance, so the one under test starts from its
    // defaults.
    const host::Image turned = render(*hued);

    auto instance = instantiate();
    ASSERT_TRUE(instance.ok()) << instance.error();
    // Even frames set 0 and expect the input, odd frames set 0.2 and expect the turned picture. A
    // value that arrived one frame late would therefore show in either direction.
    for (int frame = 0; frame < 12; ++frame) {
        const bool turn = frame % 2 == 1;
        ASSERT_EQ(instance->setParameter(kHue, turn ? 0.2f : 0.0f), FF_SUCCESS);
        EXPECT_TRUE(imagesMatch(turn ? turned : picture_, render(*instance))) << "frame " << frame;
    }
}

TEST_F(HostOrderTest, ReinstantiationOnEveryResolutionChange) {
    struct Size {
        int width, height;
    };
    // The sizes grow and shrink, switch between wide and tall, and go down to a single pixel. Each
    // round builds its own input, output and instance, while the library and the context stay the
    // same.
    for (const Size size : {Size{32, 32}, Size{48, 24}, Size{16, 40}, Size{1, 1}, Size{64, 36}}) {
        const host::Image picture = harden::makePattern(size.width, size.height);
        auto input = host::uploadImage(picture);
        ASSERT_TRUE(input.ok()) << input.error();
        auto output = host::Framebuffer::create(size.width, size.height);
        ASSERT_TRUE(output.ok()) << output.error();
        auto instance = host::PluginInstance::create(library(), output->rect());
        ASSERT_TRUE(instance.ok()) << instance.error();
        for (int frame = 0; frame < 2; ++frame) {
            ASSERT_EQ(instance->processFrame(*input, *output), FF_SUCCESS);
            EXPECT_TRUE(imagesMatch(picture, host::readFramebuffer(*output)))
                << size.width << "x" << size.height << ", frame " << frame;
        }
        // Released while its input and output still exist; those go at the end of the round.
        ASSERT_EQ(instance->release(), FF_SUCCESS);
    }
}

TEST_F(HostOrderTest, SetTimeWithANullPointerFailsAndFramesGoOn) {
    auto instance = instantiate();
    ASSERT_TRUE(instance.ok()) << instance.error();
    // FF_SETTIME receives the time through a pointer, which is how a null can reach the plugin.
    EXPECT_EQ(host::bitsOfMixed(instance->call(FF_SETTIME, host::mixedFromPointer(nullptr))), FF_FAIL);
    EXPECT_TRUE(imagesMatch(picture_, render(*instance)));
    EXPECT_EQ(instance->setTime(12.5), FF_SUCCESS);
    // Repeated after a valid time, so the null is refused with a clock already set too. The
    // picture at the defaults does not depend on the time, so it can still be compared with the
    // input.
    EXPECT_EQ(host::bitsOfMixed(instance->call(FF_SETTIME, host::mixedFromPointer(nullptr))), FF_FAIL);
    EXPECT_TRUE(imagesMatch(picture_, render(*instance)));
}

}  // namespace
