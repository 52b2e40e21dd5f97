// What the SDK layer answers for the further FFGL 2 requests (connection, resize, parameter
// attributes, tempo, host information, sample rate, plugin capabilities, groups, names).
#include <cstring>
#include <string>

#include "tests/plugin/foundation/GlPluginTest.h"
#include "tests/plugin/foundation/RequestFixtures.h"

namespace fractalume::foundation {
namespace {

// One row of the table: a request and the 32-bit answer expected for it. The label doubles as the
// test name.
struct SdkCase {
    const char* label;
    FFUInt32 code;
    Input input;
    bool onInstance;
    FFUInt32 answer;
};

// GoogleTest prints the parameter through this operator, so a failure shows the label, code and
// input instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const SdkCase& c) {
    return out << c.label << ": code " << c.code << " " << c.input << (c.onInstance ? " on an instance" : "");
}

class SdkAnswerTest : public GlPluginTest, public ::testing::WithParamInterface<SdkCase> {};

// An instance is made even for rows that send a null handle, so the store can be checked after
// global requests too. The rows include failing FF_SETPARAMETER and FF_PROCESSOPENGL requests, and
// those must leave the defaults in place as well.
TEST_P(SdkAnswerTest, AnswersAndLeavesTheStoreAlone) {
    auto instance = newInstance();
    // Holds the records that pointer inputs refer to, so it has to stay alive until the call below
    // returns.
    RequestInputs inputs;
    const SdkCase& c = GetParam();
    EXPECT_TRUE(
        IsAnswer32(plugin().call(c.code, inputs.make(c.input), c.onInstance ? instance.handle() : nullptr), c.answer));
    EXPECT_EQ(storedBits(instance.handle()), defaultStoreBits());
}

// These names make the fourth field of a row readable: whether the request carries the instance
// handle or a null one.
constexpr bool kOnInstance = true;
constexpr bool kGlobal = false;

// The parameter table has 15 rows, so index 14 is the last valid one and 15 the first outside.
// Per-parameter requests are tried on both sides of that edge: the usage request answers
// FF_USAGE_STANDARD for 14 and FF_FAIL for 15. Rows with a null input expect FF_FAIL, and so do
// the frames that lack a usable first texture. Labels become test names, so they must be unique
// and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Requests, SdkAnswerTest,
    ::testing::Values(
        SdkCase{"Connect", FF_CONNECT, Input::Zero, kOnInstance, FF_SUCCESS},
        SdkCase{"Disconnect", FF_DISCONNECT, Input::Zero, kOnInstance, FF_SUCCESS},
        SdkCase{"Resize", FF_RESIZE, Input::Viewport, kOnInstance, FF_SUCCESS},
        SdkCase{"ResizeWithoutViewport", FF_RESIZE, Input::Null, kOnInstance, FF_FAIL},
        SdkCase{"NumElementsFirst", FF_GET_NUM_PARAMETER_ELEMENTS, Input::Index0, kGlobal, 0},
        SdkCase{"NumElementsLast", FF_GET_NUM_PARAMETER_ELEMENTS, Input::Index14, kGlobal, 0},
        SdkCase{"NumElementsOutside", FF_GET_NUM_PARAMETER_ELEMENTS, Input::Index15, kGlobal, FF_FAIL},
        SdkCase{"UsageFirst", FF_GET_PARAMETER_USAGE, Input::Index0, kGlobal, FF_USAGE_STANDARD},
        SdkCase{"UsageLast", FF_GET_PARAMETER_USAGE, Input::Index14, kGlobal, FF_USAGE_STANDARD},
        SdkCase{"UsageOutside", FF_GET_PARAMETER_USAGE, Input::Index15, kGlobal, FF_FAIL},
        SdkCase{"ShortNameIsNull", FF_GET_PLUGIN_SHORT_NAME, Input::Zero, kGlobal, 0},
        SdkCase{"InitialiseV2", FF_INITIALISE_V2, Input::Zero, kGlobal, FF_SUCCESS},
        SdkCase{"ElementName", FF_GET_PARAMETER_ELEMENT_NAME, Input::Zero, kGlobal, FF_FAIL},
        SdkCase{"ElementNameNullRecord", FF_GET_PARAMETER_ELEMENT_NAME, Input::Null, kGlobal, FF_FAIL},
        SdkCase{"ElementValue", FF_GET_PARAMETER_ELEMENT_VALUE, Input::Zero, kGlobal, FF_FAIL},
        SdkCase{"SetElementValue", FF_SET_PARAMETER_ELEMENT_VALUE, Input::Null, kOnInstance, FF_FAIL},
        SdkCase{"BeatInfo", FF_SET_BEATINFO, Input::BeatInfo, kOnInstance, FF_SUCCESS},
        SdkCase{"BeatInfoNullRecord", FF_SET_BEATINFO, Input::Null, kOnInstance, FF_FAIL},
        SdkCase{"HostInfo", FF_SET_HOSTINFO, Input::HostInfo, kOnInstance, FF_SUCCESS},
        SdkCase{"HostInfoNullRecord", FF_SET_HOSTINFO, Input::Null, kOnInstance, FF_FAIL},
        SdkCase{"SampleRate", FF_SET_SAMPLERATE, Input::SampleRate, kOnInstance, FF_SUCCESS},
        SdkCase{"RangeNullRecord", FF_GET_RANGE, Input::Null, kGlobal, FF_FAIL},
        SdkCase{"Thumbnail", FF_GET_THUMBNAIL, Input::Null, kGlobal, FF_FAIL},
        SdkCase{"NumFileExtensionsFirst", FF_GET_NUM_FILE_PARAMETER_EXTENSIONS, Input::Index0, kGlobal, 0},
        SdkCase{"NumFileExtensionsOutside", FF_GET_NUM_FILE_PARAMETER_EXTENSIONS, Input::Index15, kGlobal, FF_FAIL},
        SdkCase{"FileExtension", FF_GET_FILE_PARAMETER_EXTENSION, Input::Null, kGlobal, FF_FAIL},
        SdkCase{"VisibilityFirst", FF_GET_PARAMETER_VISIBILITY, Input::Index0, kGlobal, FF_TRUE},
        SdkCase{"VisibilityLast", FF_GET_PARAMETER_VISIBILITY, Input::Index14, kGlobal, FF_TRUE},
        SdkCase{"VisibilityOutside", FF_GET_PARAMETER_VISIBILITY, Input::Index15, kGlobal, FF_FAIL},
        SdkCase{"Events", FF_GET_PARAMETER_EVENTS, Input::Null, kOnInstance, FF_FAIL},
        SdkCase{"NumSeparatorsFirst", FF_GET_NUM_ELEMENT_SEPARATORS, Input::Index0, kGlobal, 0},
        SdkCase{"NumSeparatorsOutside", FF_GET_NUM_ELEMENT_SEPARATORS, Input::Index15, kGlobal, FF_FAIL},
        SdkCase{"SeparatorIndex", FF_GET_SEPARATOR_ELEMENT_INDEX, Input::Zero, kGlobal, FF_FAIL},
        SdkCase{"EnableSetTime", FF_ENABLE_PLUGIN_CAP, Input::Capability5, kGlobal, FF_SUCCESS},
        SdkCase{"EnableMinimumInputs", FF_ENABLE_PLUGIN_CAP, Input::Capability10, kGlobal, FF_SUCCESS},
        SdkCase{"EnableMaximumInputs", FF_ENABLE_PLUGIN_CAP, Input::Capability11, kGlobal, FF_SUCCESS},
        SdkCase{"EnableTopLeftOrientation", FF_ENABLE_PLUGIN_CAP, Input::Capability16, kGlobal, FF_FAIL},
        SdkCase{"EnableUnknownCapability", FF_ENABLE_PLUGIN_CAP, Input::Zero, kGlobal, FF_FAIL},
        SdkCase{"GroupNullRecord", FF_GET_PARAM_GROUP, Input::Null, kGlobal, FF_FAIL},
        SdkCase{"DisplayNameNullRecord", FF_GET_PARAM_DISPLAY_NAME, Input::Null, kGlobal, FF_FAIL},
        SdkCase{"SetTime", FF_SETTIME, Input::Time, kOnInstance, FF_SUCCESS},
        SdkCase{"SetTimeNullTime", FF_SETTIME, Input::Null, kOnInstance, FF_FAIL},
        SdkCase{"SetParameterNullRecord", FF_SETPARAMETER, Input::Null, kOnInstance, FF_FAIL},
        SdkCase{"ProcessNullFrame", FF_PROCESSOPENGL, Input::Null, kOnInstance, FF_FAIL},
        SdkCase{"ProcessFrameWithoutInputs", FF_PROCESSOPENGL, Input::FrameNoInputs, kOnInstance, FF_FAIL},
        SdkCase{"ProcessFrameWithNullInputList", FF_PROCESSOPENGL, Input::FrameNullList, kOnInstance, FF_FAIL},
        SdkCase{"ProcessFrameWithNullFirstInput", FF_PROCESSOPENGL, Input::FrameNullFirst, kOnInstance, FF_FAIL}),
    [](const ::testing::TestParamInfo<SdkCase>& info) { return std::string(info.param.label); });

// Codes 50 and 51 write into a buffer the host owns.
struct StringRequestCase {
    const char* label;
    FFUInt32 code;
    // Valid from 0 to 14, as in the parameter table.
    FFUInt32 index;
    // The room offered to the plugin, counting the closing NUL. It must not exceed the 32 bytes of
    // the test's buffer, because both the plugin and the NUL search work within this limit.
    FFUInt32 maxToWrite;
    // Sends a null buffer address while the other fields stay valid, so the address alone is the
    // cause of the failure.
    bool nullAddress;
    FFUInt32 answer;
    const char* text;  // what the buffer holds afterwards; null: left untouched
};

std::ostream& operator<<(std::ostream& out, const StringRequestCase& c) {
    return out << c.label;
}

// Uses the plain fixture, which loads the library without a GL session, because these requests are
// sent with no instance handle.
class StringRequestTest : public PluginTest, public ::testing::WithParamInterface<StringRequestCase> {};

// Fills the buffer with a known byte, sends the request, then checks the text and every byte after
// it. A failing request must leave all 32 bytes as they were.
TEST_P(StringRequestTest, WritesWithinTheBufferAndNoFurther) {
    const StringRequestCase& c = GetParam();
    char buffer[32];
    // None of the expected texts contains an x, so a byte that is still x counts as unwritten.
    std::memset(buffer, 'x', sizeof buffer);
    GetStringStruct query{};
    query.parameterNumber = c.index;
    query.stringBuffer.address = c.nullAddress ? nullptr : buffer;
    query.stringBuffer.maxToWrite = c.maxToWrite;

    EXPECT_TRUE(IsAnswer32(requestWith(c.code, &query), c.answer));
    // A null text marks the rows that expect FF_FAIL; an empty string is different, as it expects
    // a NUL to be written.
    if (c.text == nullptr) {
        for (size_t i = 0; i < sizeof buffer; ++i)
            ASSERT_EQ(buffer[i], 'x') << "byte " << i << " was written";
        return;
    }
    // This has to stop the test on failure: the string comparison below reads up to a NUL and
    // would run past the buffer if there were none.
    ASSERT_NE(std::memchr(buffer, '\0', c.maxToWrite), nullptr) << "no NUL within maxToWrite bytes";
    EXPECT_STREQ(buffer, c.text);
    // Starts after the NUL. For "Tile" with room for 5, bytes 0 to 4 are the text and its NUL, and
    // bytes 5 to 31 must still be x, even where the room offered was larger than the text.
    for (size_t i = std::strlen(c.text) + 1; i < sizeof buffer; ++i)
        EXPECT_EQ(buffer[i], 'x') << "byte " << i;
}

// The rows walk the edges of the room offered. "Tile Shuffle" has 12 characters, so 13 bytes hold
// it exactly and 5 bytes cut it to "Tile". One byte leaves space for the NUL alone and still
// succeeds with an empty text, while zero bytes cannot hold even that and must fail. Index 15 is
// the first outside the table, and 0xFFFFFFFF would expose a range check that adds to the index or
// treats it as signed.
INSTANTIATE_TEST_SUITE_P(
    Requests, StringRequestTest,
    ::testing::Values(
        StringRequestCase{"GroupIsEmpty", FF_GET_PARAM_GROUP, 0, 16, false, FF_SUCCESS, ""},
        StringRequestCase{"GroupOfLast", FF_GET_PARAM_GROUP, 14, 32, false, FF_SUCCESS, ""},
        StringRequestCase{"GroupOutside", FF_GET_PARAM_GROUP, 15, 16, false, FF_FAIL, nullptr},
        StringRequestCase{"GroupNullAddress", FF_GET_PARAM_GROUP, 0, 16, true, FF_FAIL, nullptr},
        StringRequestCase{"GroupNoRoom", FF_GET_PARAM_GROUP, 0, 0, false, FF_FAIL, nullptr},
        StringRequestCase{"NameFits", FF_GET_PARAM_DISPLAY_NAME, 0, 16, false, FF_SUCCESS, "Lucy"},
        StringRequestCase{"NameLongest", FF_GET_PARAM_DISPLAY_NAME, 1, 13, false, FF_SUCCESS, "Tile Shuffle"},
        StringRequestCase{"NameCut", FF_GET_PARAM_DISPLAY_NAME, 1, 5, false, FF_SUCCESS, "Tile"},
        StringRequestCase{"NameRoomForNulOnly", FF_GET_PARAM_DISPLAY_NAME, 14, 1, false, FF_SUCCESS, ""},
        StringRequestCase{"NameOfLast", FF_GET_PARAM_DISPLAY_NAME, 14, 32, false, FF_SUCCESS, "Trails"},
        StringRequestCase{"NameOutside", FF_GET_PARAM_DISPLAY_NAME, 15, 16, false, FF_FAIL, nullptr},
        StringRequestCase{"NameIndexMax", FF_GET_PARAM_DISPLAY_NAME, 0xFFFFFFFFu, 16, false, FF_FAIL, nullptr},
        StringRequestCase{"NameNullAddress", FF_GET_PARAM_DISPLAY_NAME, 0, 16, true, FF_FAIL, nullptr},
        StringRequestCase{"NameNoRoom", FF_GET_PARAM_DISPLAY_NAME, 0, 0, false, FF_FAIL, nullptr}),
    [](const ::testing::TestParamInfo<StringRequestCase>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace fractalume::foundation
