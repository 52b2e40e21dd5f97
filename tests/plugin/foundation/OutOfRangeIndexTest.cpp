// Indices from 15 up, through every parameter request: nothing changes, nothing is found.
#include <cinttypes>
#include <cstdio>
#include <string>

#include "tests/plugin/foundation/GlPluginTest.h"
#include "tests/plugin/foundation/PluginTest.h"

namespace fractalume::foundation {
namespace {

// 15 is the first index past the last parameter, 14, and catches an off-by-one check. 0xFFFFFFFF
// is -1 when read as signed and wraps to 0 when one is added, so it catches checks written either
// way.
const auto kIndicesOutside = ::testing::Values(15u, 16u, 1000u, 0xFFFFFFFFu);

// Index 15 becomes "Index0x0000000F": 15 characters and a terminator, which fit in the 24 bytes.
// Hexadecimal digits also keep to the letters and digits GoogleTest allows in names.
std::string indexName(const ::testing::TestParamInfo<FFUInt32>& info) {
    char text[24];
    std::snprintf(text, sizeof text, "Index0x%08" PRIX32, info.param);
    return text;
}

// These requests go to the declaration, not to an instance, so no GL context is needed.
class DeclaredIndexOutsideTest : public PluginTest, public ::testing::WithParamInterface<FFUInt32> {};

TEST_P(DeclaredIndexOutsideTest, HasNoName) {
    EXPECT_TRUE(IsNullAnswer(request(FF_GETPARAMETERNAME, GetParam())));
}

// A missing default answers with the failure code, whereas a missing name answers with a null
// pointer.
TEST_P(DeclaredIndexOutsideTest, HasNoDefault) {
    EXPECT_TRUE(IsFail(request(FF_GETPARAMETERDEFAULT, GetParam())));
}

TEST_P(DeclaredIndexOutsideTest, HasNoType) {
    EXPECT_TRUE(IsFail(request(FF_GETPARAMETERTYPE, GetParam())));
}

TEST_P(DeclaredIndexOutsideTest, HasNoRangeAndTheRecordIsLeftAlone) {
    GetRangeStruct query{};
    query.parameterNumber = GetParam();
    // Neither bound matches the real range of 0 to 1, and the two differ, so a write to either one
    // is noticed.
    query.range = RangeStruct{-7.0f, 7.0f};
    EXPECT_TRUE(IsFail(requestWith(FF_GET_RANGE, &query)));
    EXPECT_EQ(query.parameterNumber, GetParam());
    EXPECT_EQ(query.range.min, -7.0f);
    EXPECT_EQ(query.range.max, 7.0f);
}

INSTANTIATE_TEST_SUITE_P(Indices, DeclaredIndexOutsideTest, kIndicesOutside, indexName);

// The same indices again, now asked of a live instance, whose answers differ: get gives zero
// instead of failing.
class InstanceIndexOutsideTest : public GlPluginTest, public ::testing::WithParamInterface<FFUInt32> {};

// Success says only that the request was taken. The store is compared as a whole, so an index
// clamped to 14 or wrapped to a valid slot would show up as a changed value there.
TEST_P(InstanceIndexOutsideTest, SetSucceedsAndChangesNothing) {
    auto instance = newInstance();
    EXPECT_TRUE(IsSuccess(setParameter(instance.handle(), GetParam(), 0.9f)));
    EXPECT_EQ(storedBits(instance.handle()), defaultStoreBits());
    EXPECT_TRUE(IsFloatAnswer(getParameter(instance.handle(), GetParam()), 0.0f));
}

// Without a set before it, this shows that the zero does not depend on an earlier write to that
// index.
TEST_P(InstanceIndexOutsideTest, GetAnswersZero) {
    auto instance = newInstance();
    EXPECT_TRUE(IsFloatAnswer(getParameter(instance.handle(), GetParam()), 0.0f));
}

// There is no text at all, not the "0.000000" that the zero answer might suggest.
TEST_P(InstanceIndexOutsideTest, HasNoDisplayText) {
    auto instance = newInstance();
    EXPECT_TRUE(IsNullAnswer(request(FF_GETPARAMETERDISPLAY, GetParam(), instance.handle())));
}

// A write past the store would land in the state behind it (the bar phases, the clocks):
// nothing a read of indices 0 to 14 shows, but the next frame does.
TEST_P(InstanceIndexOutsideTest, SetLeavesTheNextFrameAsItWouldHaveBeen) {
    auto control = newInstance();
    auto probed = newInstance();
    FrameRig rig = newFrameRig();
    // Bars on and shifted, so that their phases show in the picture.
    for (FFUInt32 index : {8u, 9u, 11u, 12u}) {
        ASSERT_TRUE(IsSuccess(setParameter(control.handle(), index, 0.5f)));
        ASSERT_TRUE(IsSuccess(setParameter(probed.handle(), index, 0.5f)));
    }
    // The only difference between the two instances: control never receives this request. Both
    // then draw their own first frame with equal settings, so the pictures must match exactly.
    ASSERT_TRUE(IsSuccess(setParameter(probed.handle(), GetParam(), 0.37f)));

    ASSERT_EQ(rig.render(control), FF_SUCCESS);
    const host::Image expected = rig.readBack();
    ASSERT_EQ(rig.render(probed), FF_SUCCESS);
    EXPECT_TRUE(test_support::probeSamePicture(expected, rig.readBack(), test_support::kExactChannels));
}

INSTANTIATE_TEST_SUITE_P(Indices, InstanceIndexOutsideTest, kIndicesOutside, indexName);

}  // namespace
}  // namespace fractalume::foundation
