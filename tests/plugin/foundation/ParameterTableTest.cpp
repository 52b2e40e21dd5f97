// The fifteen parameters as a host reads them before and right after instantiation.
#include <cctype>
#include <string>

#include "tests/plugin/foundation/GlPluginTest.h"
#include "tests/plugin/foundation/PluginTest.h"

namespace fractalume::foundation {
namespace {

// Builds the test name from a table row. GoogleTest accepts only letters, digits and underscores,
// so other characters are dropped: index 4 with "Fly-Eye" becomes "4_FlyEye". The leading index
// keeps names unique even if two parameters shared a display name.
std::string rowName(const ::testing::TestParamInfo<ParameterRow>& info) {
    std::string name = std::to_string(info.param.index) + "_";
    for (const char* c = info.param.name; *c; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name += *c;
    }
    return name;
}

using ParameterCountTest = PluginTest;

// The number is written out instead of using kParameterCount, so a change to the shared constant
// cannot quietly move this expectation along with it.
TEST_F(ParameterCountTest, FifteenParameters) {
    EXPECT_TRUE(IsAnswer32(request(FF_GETNUMPARAMETERS, 0), 15));
}

// Reads the declaration alone, before any instance exists, and so needs no GL.
class DeclaredParameterTest : public PluginTest, public ::testing::WithParamInterface<ParameterRow> {};

TEST_P(DeclaredParameterTest, NameIsTheDisplayName) {
    const auto* name = static_cast<const char*>(request(FF_GETPARAMETERNAME, GetParam().index).PointerValue);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, GetParam().name);
    // Holds the table itself to a limit of 12 characters, which a matching name alone would not
    // enforce.
    EXPECT_LE(std::string(name).size(), 12u);
}

TEST_P(DeclaredParameterTest, TypeIsStandard) {
    EXPECT_TRUE(IsAnswer32(request(FF_GETPARAMETERTYPE, GetParam().index), FF_TYPE_STANDARD));
}

TEST_P(DeclaredParameterTest, DefaultIsTheTableValue) {
    EXPECT_TRUE(IsFloatAnswer(request(FF_GETPARAMETERDEFAULT, GetParam().index), GetParam().defaultValue));
}

TEST_P(DeclaredParameterTest, RangeIsZeroToOne) {
    GetRangeStruct query{};
    query.parameterNumber = GetParam().index;
    // Both bounds start at -7, a value outside the expected range, so a request that reports
    // success without filling the record fails the checks below.
    query.range = RangeStruct{-7.0f, -7.0f};
    EXPECT_TRUE(IsSuccess(requestWith(FF_GET_RANGE, &query)));
    EXPECT_EQ(query.parameterNumber, GetParam().index);
    // Bits are compared because -0.0 would pass as equal to 0.0 in a float comparison.
    EXPECT_EQ(floatBits(query.range.min), floatBits(0.0f)) << "min " << query.range.min;
    EXPECT_EQ(floatBits(query.range.max), floatBits(1.0f)) << "max " << query.range.max;
}

INSTANTIATE_TEST_SUITE_P(Table, DeclaredParameterTest, ::testing::ValuesIn(kParameterRows), rowName);

// Puts the same rows to a live instance, to show that it starts out with the values the
// declaration promised.
class NewInstanceParameterTest : public GlPluginTest, public ::testing::WithParamInterface<ParameterRow> {};

TEST_P(NewInstanceParameterTest, ValueIsTheDefault) {
    auto instance = newInstance();
    EXPECT_TRUE(IsFloatAnswer(getParameter(instance.handle(), GetParam().index), GetParam().defaultValue));
}

// The expected text is stored in the row rather than formatted here, so the test does not repeat
// the plugin's own formatting.
TEST_P(NewInstanceParameterTest, DisplayIsTheDefaultInFixedPointForm) {
    auto instance = newInstance();
    const char* text = displayText(instance.handle(), GetParam().index);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, GetParam().defaultDisplay);
}

// Both suites draw on kParameterRows, so a row added there is checked in the declaration and in a
// new instance alike.
INSTANTIATE_TEST_SUITE_P(Table, NewInstanceParameterTest, ::testing::ValuesIn(kParameterRows), rowName);

}  // namespace
}  // namespace fractalume::foundation
