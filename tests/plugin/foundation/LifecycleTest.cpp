// Instances from instantiation to release, the prototype behind the queries, and what a
// host may do in between in an order the plugin does not choose.
#include <cstring>
#include <utility>

#include "tests/plugin/foundation/GlPluginTest.h"
#include "tests/plugin/foundation/PluginTest.h"

namespace fractalume::foundation {
namespace {

using InstanceLifecycleTest = GlPluginTest;

// Nothing in the test body queries the plugin before the instance is made, so the parameter count
// and the defaults have to be right without any help from an earlier request.
TEST_F(InstanceLifecycleTest, InstantiateAsTheFirstRequestMakesTheQueriesWork) {
    auto instance = newInstance();
    EXPECT_TRUE(IsAnswer32(request(FF_GETNUMPARAMETERS, 0), kParameterCount));
    EXPECT_EQ(storedBits(instance.handle()), defaultStoreBits());
}

// A null pointer stands where the viewport record belongs. The second, valid attempt shows that
// the failure left nothing behind that blocks later instances.
TEST_F(InstanceLifecycleTest, InstantiateWithoutViewportFailsAndMakesNothing) {
    EXPECT_TRUE(IsFail(requestWith(FF_INSTANTIATEGL, nullptr)));
    EXPECT_TRUE(host::PluginInstance::create(plugin(), host::PixelRect{0, 0, kFrameSize, kFrameSize}))
        << "a valid instantiation after the failed one must work";
}

// Covers release of an instance that never drew, so whatever a first frame would set up may not
// exist yet.
TEST_F(InstanceLifecycleTest, DeinstantiateBeforeAnyFrameSucceeds) {
    auto instance = newInstance();
    EXPECT_EQ(instance.release(), FF_SUCCESS);
}

// Two frames, so that the release also follows a frame that had a predecessor.
TEST_F(InstanceLifecycleTest, DeinstantiateAfterFramesSucceeds) {
    auto instance = newInstance();
    FrameRig rig = newFrameRig();
    ASSERT_EQ(rig.render(instance), FF_SUCCESS);
    ASSERT_EQ(rig.render(instance), FF_SUCCESS);
    EXPECT_EQ(instance.release(), FF_SUCCESS);
}

TEST_F(InstanceLifecycleTest, TwoInstancesKeepTheirValuesApart) {
    auto a = newInstance();
    auto b = newInstance();
    // Checked first because two equal handles would make every comparison below one of an instance
    // with itself.
    ASSERT_NE(a.handle(), b.handle());

    // The two instances are changed at different indices, so a leak in either direction shows. If
    // 0.9 at index 3 reached b as well, b's slot 3 would no longer hold its default and expectedB
    // would not match.
    ASSERT_TRUE(IsSuccess(setParameter(a.handle(), 3, 0.9f)));
    ASSERT_TRUE(IsSuccess(setParameter(b.handle(), 5, 0.3f)));
    ASSERT_TRUE(IsSuccess(setParameter(b.handle(), 4, 1.0f)));

    auto expectedA = defaultStoreBits();
    expectedA[3] = floatBits(0.9f);
    auto expectedB = defaultStoreBits();
    expectedB[5] = floatBits(0.3f);
    expectedB[4] = floatBits(1.0f);
    EXPECT_EQ(storedBits(a.handle()), expectedA);
    EXPECT_EQ(storedBits(b.handle()), expectedB);
}

TEST_F(InstanceLifecycleTest, TwoInstancesRenderOnTheirOwnAndOneOutlivesTheOther) {
    auto a = newInstance();
    auto b = newInstance();
    // One rig serves both instances. Since render() clears the framebuffer each time, the pixels
    // counted for b cannot be left over from a.
    FrameRig rig = newFrameRig();

    ASSERT_EQ(rig.render(a), FF_SUCCESS);
    EXPECT_TRUE(EveryPixelDrawn(rig.readBack())) << "first instance";
    ASSERT_EQ(rig.render(b), FF_SUCCESS);
    EXPECT_TRUE(EveryPixelDrawn(rig.readBack())) << "second instance";

    // Releasing a while b lives would expose any resource the two share: b's next frame would fail
    // or leave pixels undrawn.
    ASSERT_EQ(a.release(), FF_SUCCESS);
    ASSERT_EQ(rig.render(b), FF_SUCCESS);
    EXPECT_TRUE(EveryPixelDrawn(rig.readBack())) << "second instance after the first was released";
    EXPECT_EQ(storedBits(b.handle()), defaultStoreBits());
}

// Clocks, bar phases and feedback targets belong to one instance: a new instance's first
// frame is the first frame, whatever another instance has rendered before it.
TEST_F(InstanceLifecycleTest, AnInstanceFirstFrameIsUnaffectedByAnotherInstanceFrames) {
    auto a = newInstance();
    auto b = newInstance();
    FrameRig rig = newFrameRig();
    // Moving bars and strong trails: the picture changes from frame to frame and carries
    // the previous output along.
    const std::pair<FFUInt32, float> animated[] = {{8, 0.5f},  {9, 0.6f},  {10, 0.7f}, {11, 0.5f},
                                                   {12, 0.6f}, {13, 0.7f}, {14, 0.8f}};
    // Both instances get the same values, so a difference between their pictures can come only
    // from what was rendered before.
    for (const auto& [index, value] : animated) {
        ASSERT_TRUE(IsSuccess(setParameter(a.handle(), index, value)));
        ASSERT_TRUE(IsSuccess(setParameter(b.handle(), index, value)));
    }

    ASSERT_EQ(rig.render(a), FF_SUCCESS);
    // Must be read back now, because the next render() clears and redraws the same framebuffer.
    const host::Image firstFrame = rig.readBack();
    ASSERT_EQ(rig.render(a), FF_SUCCESS);
    ASSERT_EQ(rig.render(a), FF_SUCCESS);
    // Guards the final comparison: if these settings gave a still picture, b would match
    // firstFrame even when its clocks were shared with a.
    ASSERT_FALSE(test_support::probeSamePicture(firstFrame, rig.readBack(), test_support::kExactChannels))
        << "the third frame must differ from the first";

    // This is b's first frame but the fourth one rendered in this test. State shared with a would
    // make it look like a fourth frame and differ from firstFrame.
    ASSERT_EQ(rig.render(b), FF_SUCCESS);
    EXPECT_TRUE(test_support::probeSamePicture(firstFrame, rig.readBack(), test_support::kExactChannels));
}

// Sets one value and renders before the deinitialise, then repeats each kind of request after it:
// the old value must survive, a new one must be accepted, and drawing must still work.
TEST_F(InstanceLifecycleTest, DeinitialiseLeavesALiveInstanceWorking) {
    auto instance = newInstance();
    FrameRig rig = newFrameRig();
    ASSERT_TRUE(IsSuccess(setParameter(instance.handle(), 2, 0.25f)));
    ASSERT_EQ(rig.render(instance), FF_SUCCESS);

    ASSERT_TRUE(IsSuccess(request(FF_DEINITIALISE, 0)));

    EXPECT_TRUE(IsFloatAnswer(getParameter(instance.handle(), 2), 0.25f));
    const char* text = displayText(instance.handle(), 2);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "0.250000");
    EXPECT_TRUE(IsSuccess(setParameter(instance.handle(), 7, 0.6f)));
    EXPECT_TRUE(IsFloatAnswer(getParameter(instance.handle(), 7), 0.6f));
    EXPECT_TRUE(IsAnswer32(request(FF_GETINPUTSTATUS, 0, instance.handle()), FF_INPUT_INUSE));

    ASSERT_EQ(rig.render(instance), FF_SUCCESS);
    EXPECT_TRUE(EveryPixelDrawn(rig.readBack()));

    // Answered from a prototype made anew.
    EXPECT_TRUE(IsAnswer32(request(FF_GETNUMPARAMETERS, 0), kParameterCount));
    const auto* name = static_cast<const char*>(request(FF_GETPARAMETERNAME, 4).PointerValue);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "Fly-Eye");
    EXPECT_EQ(instance.release(), FF_SUCCESS);
}

// The value 0.4 at index 11 differs from what a reset would leave, so a second initialise that
// touched live instances would show. The instance made afterwards must start from the defaults,
// not from the first one's values.
TEST_F(InstanceLifecycleTest, InitialiseAgainWhileInstancesLiveChangesNothing) {
    auto instance = newInstance();
    ASSERT_TRUE(IsSuccess(setParameter(instance.handle(), 11, 0.4f)));
    EXPECT_TRUE(IsSuccess(request(FF_INITIALISE_V2, 0)));
    auto expected = defaultStoreBits();
    expected[11] = floatBits(0.4f);
    EXPECT_EQ(storedBits(instance.handle()), expected);
    auto second = newInstance();
    EXPECT_EQ(storedBits(second.handle()), defaultStoreBits());
}

TEST_F(InstanceLifecycleTest, PrototypeCanBeDestroyedWithNoContextCurrent) {
    {
        // The inner block ends the lives of the rig and then the instance while the context is
        // still current, since the rig holds GL objects that need it for their deletion.
        auto instance = newInstance();
        FrameRig rig = newFrameRig();
        ASSERT_EQ(rig.render(instance), FF_SUCCESS);
    }
    ASSERT_TRUE(releaseCurrentGlContext());
    ASSERT_FALSE(anyGlContextCurrent());

    EXPECT_TRUE(IsSuccess(request(FF_DEINITIALISE, 0)));
    // The query makes the prototype anew, this time with no context current, so the second
    // deinitialise also covers destroying one that was born without GL.
    EXPECT_TRUE(IsAnswer32(request(FF_GETNUMPARAMETERS, 0), kParameterCount));
    EXPECT_TRUE(IsSuccess(request(FF_DEINITIALISE, 0)));

    // Puts the context back, so that the fixture is torn down with it current as after the other
    // tests.
    ASSERT_TRUE(context().makeCurrent());
}

using PrototypeTest = PluginTest;

// The first assertion secures the premise: with a context current, the rest would prove nothing
// about working without one.
TEST_F(PrototypeTest, IsDestroyedAndRemadeWithoutAnyGlContext) {
    ASSERT_FALSE(anyGlContextCurrent());
    ASSERT_TRUE(IsAnswer32(request(FF_GETNUMPARAMETERS, 0), kParameterCount));
    EXPECT_TRUE(IsSuccess(request(FF_DEINITIALISE, 0)));
    EXPECT_TRUE(IsSuccess(request(FF_DEINITIALISE, 0))) << "a second deinitialise with no prototype";
    // Asking for a default after two deinitialises brings the prototype back, which gives the last
    // deinitialise something to destroy again.
    EXPECT_TRUE(IsFloatAnswer(request(FF_GETPARAMETERDEFAULT, 4), 0.5f));
    EXPECT_TRUE(IsSuccess(request(FF_DEINITIALISE, 0)));
}

// The second request finds the prototype already made and must answer success all the same.
TEST_F(PrototypeTest, InitialiseMakesItAndAnswersSuccess) {
    EXPECT_TRUE(IsSuccess(request(FF_INITIALISE_V2, 0)));
    EXPECT_TRUE(IsSuccess(request(FF_INITIALISE_V2, 0)));
    EXPECT_TRUE(IsAnswer32(request(FF_GETNUMPARAMETERS, 0), kParameterCount));
}

}  // namespace
}  // namespace fractalume::foundation
