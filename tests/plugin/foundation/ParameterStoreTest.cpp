// The value store: what the host sets is what it reads back, bit for bit, and only at the
// index it named.
#include <cinttypes>
#include <cstdio>
#include <string>

#include "tests/plugin/foundation/GlPluginTest.h"

namespace fractalume::foundation {
namespace {

// Values are given as bit patterns because comparing floats would not do: a NaN is unequal to
// itself, and -0.0 equals 0.0 although the bits differ.
struct StoredValueCase {
    const char* label;
    FFUInt32 index;
    FFUInt32 bits;
};

// Gives GoogleTest a readable form of the case for its messages, such as "One (0x3f800000) at 0".
// The hexadecimal text takes 10 characters and a terminator of the 16 bytes.
std::ostream& operator<<(std::ostream& out, const StoredValueCase& c) {
    char bits[16];
    std::snprintf(bits, sizeof bits, "0x%08" PRIx32, c.bits);
    return out << c.label << " (" << bits << ") at " << c.index;
}

class StoredValueTest : public GlPluginTest, public ::testing::WithParamInterface<StoredValueCase> {};

TEST_P(StoredValueTest, ReadsBackTheSameBitsAndNothingElseChanges) {
    auto instance = newInstance();
    const StoredValueCase& c = GetParam();

    EXPECT_TRUE(IsSuccess(setParameterBits(instance.handle(), c.index, c.bits)));

    // Starts from the defaults and changes one slot, so a value written to a neighbour as well, or
    // to the wrong index, breaks the comparison.
    auto expected = defaultStoreBits();
    expected[c.index] = c.bits;
    EXPECT_EQ(storedBits(instance.handle()), expected);
    EXPECT_TRUE(IsAnswer32(getParameter(instance.handle(), c.index), c.bits));
}

// The unusual patterns catch a store that does arithmetic on its values. Clamping to 0 to 1 would
// change 1.5, flushing subnormals would turn 0x00000001 into 0, and quieting the signalling NaN
// would set bit 22, turning 0x7F812345 into 0x7FC12345.
INSTANTIATE_TEST_SUITE_P(
    Values, StoredValueTest,
    ::testing::Values(StoredValueCase{"Point7", 14, 0x3F333333u},       // 0.7f
                      StoredValueCase{"OnePointFive", 3, 0x3FC00000u},  // 1.5f, above the range
                      StoredValueCase{"MinusQuarter", 3, 0xBE800000u},  // -0.25f
                      StoredValueCase{"One", 0, 0x3F800000u},           // 1.0f, the top of the range
                      StoredValueCase{"MinusZero", 4, 0x80000000u},     // -0.0f
                      StoredValueCase{"Large", 9, 0x4E6E6B28u},         // 1e9f
                      StoredValueCase{"Denormal", 7, 0x00000001u},      // the smallest subnormal
                      StoredValueCase{"FloatMax", 1, 0x7F7FFFFFu}, StoredValueCase{"PlusInfinity", 2, 0x7F800000u},
                      StoredValueCase{"MinusInfinity", 10, 0xFF800000u}, StoredValueCase{"QuietNaN", 5, 0x7FC00000u},
                      StoredValueCase{"QuietNaNWithPayload", 6, 0x7FC12345u},
                      StoredValueCase{"NegativeNaNWithPayload", 12, 0xFFE54321u},
                      StoredValueCase{"SignallingNaNWithPayload", 13, 0x7F812345u}),
    [](const ::testing::TestParamInfo<StoredValueCase>& info) { return std::string(info.param.label); });

// Runs once, outside the list of values, so GetParam() must not be called here or in the next
// test.
TEST_F(StoredValueTest, LaterSetReplacesEarlierOne) {
    auto instance = newInstance();
    ASSERT_TRUE(IsSuccess(setParameter(instance.handle(), 8, 0.25f)));
    ASSERT_TRUE(IsSuccess(setParameter(instance.handle(), 8, 0.75f)));
    EXPECT_TRUE(IsFloatAnswer(getParameter(instance.handle(), 8), 0.75f));
}

TEST_F(StoredValueTest, FramesLeaveTheStoreAlone) {
    auto instance = newInstance();
    FrameRig rig = newFrameRig();
    ASSERT_TRUE(IsSuccess(setParameter(instance.handle(), 10, 0.5f)));
    // 2.0 lies above the declared range on purpose: a frame that clamped its inputs in place would
    // leave 1.0 in the store.
    ASSERT_TRUE(IsSuccess(setParameter(instance.handle(), 14, 2.0f)));
    auto before = storedBits(instance.handle());
    for (int frame = 0; frame < 3; ++frame)
        ASSERT_EQ(rig.render(instance), FF_SUCCESS);
    // Compares with a snapshot taken after the sets, so all slots are covered, the changed ones
    // included.
    EXPECT_EQ(storedBits(instance.handle()), before);
}

}  // namespace
}  // namespace fractalume::foundation
