// The display text a host shows for a value: "%f" form while it fits in 15 characters,
// "%g" form beyond, always NUL-terminated within the instance's 16-byte buffer.
#include <cstring>
#include <limits>
#include <string>

#include "tests/plugin/foundation/GlPluginTest.h"

namespace fractalume::foundation {
namespace {

constexpr size_t kDisplayBufferSize = 16;

struct DisplayCase {
    const char* label;
    float value;
    const char* text;
};

std::ostream& operator<<(std::ostream& out, const DisplayCase& c) {
    return out << c.label << " -> \"" << c.text << "\"";
}

class DisplayTextTest : public GlPluginTest, public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(DisplayTextTest, ShowsTheStoredValue) {
    auto instance = newInstance();
    ASSERT_TRUE(IsSuccess(setParameter(instance.handle(), 3, GetParam().value)));

    const char* text = displayText(instance.handle(), 3);
    ASSERT_NE(text, nullptr);
    // Only the 16 bytes of the buffer may be read: the terminator must be among them.
    ASSERT_NE(std::memchr(text, '\0', kDisplayBufferSize), nullptr)
        << "no NUL within the 16-byte buffer: \"" << std::string(text, kDisplayBufferSize) << "\"";
    EXPECT_STREQ(text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Values, DisplayTextTest,
    ::testing::Values(DisplayCase{"Zero", 0.0f, "0.000000"}, DisplayCase{"Half", 0.5f, "0.500000"},
                      DisplayCase{"Point7", 0.7f, "0.700000"}, DisplayCase{"OnePointFive", 1.5f, "1.500000"},
                      DisplayCase{"MinusQuarter", -0.25f, "-0.250000"}, DisplayCase{"MinusZero", -0.0f, "-0.000000"},
                      // The longest texts that still fit: 15 characters.
                      DisplayCase{"LargestFixedPoint", 12345678.0f, "12345678.000000"},
                      DisplayCase{"MostNegativeFixedPoint", -1234567.0f, "-1234567.000000"},
                      // 16 characters and more in "%f" form.
                      DisplayCase{"OneE8", 1e8f, "1e+08"}, DisplayCase{"MinusOneE7", -1e7f, "-1e+07"},
                      DisplayCase{"OneE9", 1e9f, "1e+09"}, DisplayCase{"MinusOneE8", -1e8f, "-1e+08"},
                      DisplayCase{"ThreeE38", 3e38f, "3e+38"},
                      DisplayCase{"FloatMax", std::numeric_limits<float>::max(), "3.40282e+38"},
                      DisplayCase{"MinusFloatMax", -std::numeric_limits<float>::max(), "-3.40282e+38"},
                      DisplayCase{"PlusInfinity", std::numeric_limits<float>::infinity(), "inf"},
                      DisplayCase{"MinusInfinity", -std::numeric_limits<float>::infinity(), "-inf"},
                      DisplayCase{"NaN", std::numeric_limits<float>::quiet_NaN(), "nan"}),
    [](const ::testing::TestParamInfo<DisplayCase>& info) { return std::string(info.param.label); });

using InstanceDisplayBufferTest = GlPluginTest;

TEST_F(InstanceDisplayBufferTest, SecondRequestOverwritesTheFirstText) {
    auto instance = newInstance();
    const char* first = displayText(instance.handle(), 0);
    ASSERT_NE(first, nullptr);
    ASSERT_STREQ(first, "0.000000");
    const char* second = displayText(instance.handle(), 4);
    EXPECT_EQ(second, first);
    EXPECT_STREQ(first, "0.500000");
}

// Hosts keep the text until they ask the same instance again, which may be after asking another.
TEST_F(InstanceDisplayBufferTest, AnotherInstanceRequestLeavesTheTextAsItWas) {
    auto a = newInstance();
    auto b = newInstance();
    ASSERT_TRUE(IsSuccess(setParameter(a.handle(), 3, 1.5f)));
    ASSERT_TRUE(IsSuccess(setParameter(b.handle(), 3, -0.25f)));
    const char* fromA = displayText(a.handle(), 3);
    ASSERT_NE(fromA, nullptr);
    ASSERT_STREQ(fromA, "1.500000");
    const char* fromB = displayText(b.handle(), 3);
    ASSERT_NE(fromB, nullptr);
    EXPECT_NE(fromB, fromA);
    EXPECT_STREQ(fromB, "-0.250000");
    EXPECT_STREQ(fromA, "1.500000");
}

TEST_F(InstanceDisplayBufferTest, ShortTextAfterLongOneLeavesNoTailBehind) {
    auto instance = newInstance();
    ASSERT_TRUE(IsSuccess(setParameter(instance.handle(), 3, 12345678.0f)));
    const char* text = displayText(instance.handle(), 3);
    ASSERT_NE(text, nullptr);
    ASSERT_STREQ(text, "12345678.000000");
    ASSERT_TRUE(IsSuccess(setParameter(instance.handle(), 3, 1e9f)));
    ASSERT_EQ(displayText(instance.handle(), 3), text);
    // The buffer is cleared before each text: every byte after the terminator is NUL.
    for (size_t i = std::strlen("1e+09"); i < kDisplayBufferSize; ++i)
        EXPECT_EQ(text[i], '\0') << "byte " << i;
}

}  // namespace
}  // namespace fractalume::foundation
