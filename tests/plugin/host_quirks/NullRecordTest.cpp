// Every request that takes a record, sent a null record or a record holding null pointers:
// the answer is FF_FAIL (or, for optional texts, success with nothing kept) and the instance
// renders on as before.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/MixedValue.h"
#include "host/TextureTransfer.h"
#include "tests/plugin/host_quirks/QuirkRig.h"

using namespace fractalume;
using namespace fractalume::quirks;

namespace {

// Sends null where the plugin expects data, at two depths: the parameterised test passes a null
// record for each listed code, and the NullFieldTest cases pass real records whose inner pointers,
// counts or sizes are empty. Apart from the string requests, every case has a live instance that
// must still render picture_ afterwards, so a refusal that damaged state would show even when its
// answer is right.
struct NullRecordCase {
    const char* name;
    FFUInt32 code;
    // Chooses the handle: true sends the request to the live instance, false sends it with a null
    // handle, as for FF_INSTANTIATEGL, which comes before an instance exists.
    bool toInstance;
};

class NullRecordTest : public QuirkRig, public testing::WithParamInterface<NullRecordCase> {};

TEST_P(NullRecordTest, FailsAndLeavesTheInstanceWorking) {
    auto instance = instantiate();
    const NullRecordCase& c = GetParam();
    const FFMixed answer = library().callWithPointer(c.code, nullptr, c.toInstance ? instance.handle() : nullptr);
    EXPECT_EQ(host::bitsOfMixed(answer), FF_FAIL);
    EXPECT_TRUE(probeSamePicture(picture_, render(instance)));
}

INSTANTIATE_TEST_SUITE_P(Codes, NullRecordTest,
                         testing::Values(NullRecordCase{"SetParameter", FF_SETPARAMETER, true},
                                         NullRecordCase{"ProcessOpenGL", FF_PROCESSOPENGL, true},
                                         NullRecordCase{"InstantiateGL", FF_INSTANTIATEGL, false},
                                         NullRecordCase{"SetTime", FF_SETTIME, true},
                                         NullRecordCase{"Resize", FF_RESIZE, true},
                                         NullRecordCase{"SetBeatInfo", FF_SET_BEATINFO, true},
                                         NullRecordCase{"SetHostInfo", FF_SET_HOSTINFO, true},
                                         NullRecordCase{"GetRange", FF_GET_RANGE, false},
                                         NullRecordCase{"GetParamGroup", FF_GET_PARAM_GROUP, false},
                                         NullRecordCase{"GetParamDisplayName", FF_GET_PARAM_DISPLAY_NAME, false}),
                         [](const testing::TestParamInfo<NullRecordCase>& info) {
                             // GoogleTest puts this into the test's name, so each case name must
                             // be unique and hold only letters, digits or underscores.
                             return std::string(info.param.name);
                         });

class NullFieldTest : public QuirkRig {};

TEST_F(NullFieldTest, FramesWithoutAnInputFailAndDrawNothing) {
    auto instance = instantiate();
    // A complete, valid texture record, so that in the first frame below the count of 0 is the
    // only thing amiss.
    FFGLTextureStruct texture{kSize, kSize, kSize, kSize, input_->name()};
    FFGLTextureStruct* nullFirst[1] = {nullptr};
    FFGLTextureStruct* inputs[1] = {&texture};
    // Three ways to lack an input: a count of 0 beside a usable array, a count of 1 with no array,
    // and a count of 1 whose array holds a null entry. The output is valid in all three, so only
    // the input can be the reason for refusal.
    const ProcessOpenGLStruct frames[] = {
        {0, inputs, output_->name()}, {1, nullptr, output_->name()}, {1, nullFirst, output_->name()}};
    // A known picture in the output, to see that nothing is drawn over it.
    output_->bind();
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Read back rather than assumed, so the comparisons below set one readback against another.
    const host::Image green = host::readFramebuffer(*output_);
    for (const ProcessOpenGLStruct& frame : frames) {
        output_->bind();
        EXPECT_EQ(host::bitsOfMixed(instance.call(FF_PROCESSOPENGL, host::mixedFromPointer(&frame))), FF_FAIL);
        EXPECT_TRUE(probeSamePicture(green, host::readFramebuffer(*output_)));
    }
    // The same output takes a normal frame afterwards, which shows that the green stayed because
    // the frames were refused and not because the target could not be drawn to.
    EXPECT_TRUE(probeSamePicture(picture_, render(instance)));
}

TEST_F(NullFieldTest, StringRequestsWithoutABufferFail) {
    for (const FFUInt32 code : {FF_GET_PARAM_GROUP, FF_GET_PARAM_DISPLAY_NAME}) {
        // Claims 16 bytes of room at no address; noRoom below is the reverse, a real address with
        // a size of 0.
        GetStringStruct noAddress{0, {nullptr, 16}};
        EXPECT_EQ(host::bitsOfMixed(library().callWithPointer(code, &noAddress)), FF_FAIL) << "code " << code;
        char buffer[4] = {'x', 'x', 'x', 'x'};
        GetStringStruct noRoom{0, {buffer, 0}};
        EXPECT_EQ(host::bitsOfMixed(library().callWithPointer(code, &noRoom)), FF_FAIL) << "code " << code;
        // The buffer has no terminator, hence the explicit length of 4. Comparing all four bytes
        // also catches a lone terminator written at the front, which would make the first byte
        // differ from 'x'.
        EXPECT_EQ(std::string(buffer, 4), "xxxx") << "code " << code << " wrote into a buffer of size 0";
    }
}

TEST_F(NullFieldTest, HostInfoWithoutTextsIsKeptAsEmpty) {
    auto instance = instantiate();
    // Both texts missing first, then each one alone, so that neither depends on the other being
    // present.
    EXPECT_EQ(instance.setHostInfo(nullptr, nullptr), FF_SUCCESS);
    EXPECT_EQ(instance.setHostInfo("mixer", nullptr), FF_SUCCESS);
    EXPECT_EQ(instance.setHostInfo(nullptr, "1.0"), FF_SUCCESS);
    EXPECT_TRUE(probeSamePicture(picture_, render(instance)));
}

TEST_F(NullFieldTest, SetParameterWithANullPointerValueStoresItsBits) {
    // Standard parameters read the low 32 bits as a float: a null PointerValue is 0.0.
    auto instance = instantiate();
    SetParameterStruct request{kHue, host::mixedFromPointer(nullptr)};
    // Succeeds where the null records above fail: the record itself has a real address, and the
    // null is only the value it carries.
    EXPECT_EQ(host::bitsOfMixed(instance.call(FF_SETPARAMETER, host::mixedFromPointer(&request))), FF_SUCCESS);
    EXPECT_EQ(instance.getParameter(kHue), 0.0f);
    EXPECT_TRUE(probeSamePicture(picture_, render(instance)));
}

}  // namespace
