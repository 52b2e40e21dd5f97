// Who the plugin says it is, what it can do, and how many inputs it takes.
#include <cstring>
#include <string>

#include "tests/plugin/foundation/GlPluginTest.h"
#include "tests/plugin/foundation/PluginTest.h"

namespace fractalume::foundation {
namespace {

using IdentityTest = PluginTest;

// Both texts are fixed-width fields, not C strings, so they are copied out with an explicit
// length. "QIRV Fractalume " is 4 + 1 + 10 + 1 = 16 characters: the trailing space fills the last
// byte, and no room is left for a terminator.
TEST_F(IdentityTest, GetInfoAsTheVeryFirstRequestReturnsTheFullRecord) {
    const auto* info = static_cast<const PluginInfoStruct*>(request(FF_GETINFO, 0).PointerValue);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->APIMajorVersion, 2u);
    EXPECT_EQ(info->APIMinorVersion, 2u);
    EXPECT_EQ(info->PluginType, FF_EFFECT);
    EXPECT_EQ(std::string(info->PluginUniqueID, 4), "QFM2");
    EXPECT_EQ(std::string(info->PluginName, 16), "QIRV Fractalume ");
    EXPECT_EQ(std::memchr(info->PluginUniqueID, '\0', 4), nullptr) << "a NUL among the 4 ID bytes";
    EXPECT_EQ(std::memchr(info->PluginName, '\0', 16), nullptr) << "a NUL among the 16 name bytes";
}

// The size and the pointer are checked together, because a host may look at either one to decide
// whether there is extended data to read.
TEST_F(IdentityTest, GetExtendedInfoReturnsVersionTextsAndNoExtendedData) {
    const auto* info = static_cast<const PluginExtendedInfoStruct*>(request(FF_GETEXTENDEDINFO, 0).PointerValue);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->PluginMajorVersion, 1u);
    EXPECT_EQ(info->PluginMinorVersion, 0u);
    ASSERT_NE(info->Description, nullptr);
    EXPECT_STREQ(info->Description, "Fractalume / Voronoi / FlyEye");
    ASSERT_NE(info->About, nullptr);
    EXPECT_STREQ(info->About, "QIRV");
    EXPECT_EQ(info->FreeFrameExtendedDataSize, 0u);
    EXPECT_EQ(info->FreeFrameExtendedDataBlock, nullptr);
}

// One capability number and the whole 32-bit answer expected for it.
struct CapabilityCase {
    FFUInt32 capability;
    FFUInt32 answer;
};

// Built on PluginTest rather than GlPluginTest: capabilities are asked without an instance, so no
// GL session is needed.
class CapabilityTest : public PluginTest, public ::testing::WithParamInterface<CapabilityCase> {};

TEST_P(CapabilityTest, AnswersFromThePrototype) {
    EXPECT_TRUE(IsAnswer32(request(FF_GETPLUGINCAPS, GetParam().capability), GetParam().answer));
}

// The rows with answer 0 pin down that a capability the plugin does not offer gets zero, up to the
// largest 32-bit number. Each capability may be listed once only, since its number becomes the
// test name and GoogleTest refuses duplicate names.
INSTANTIATE_TEST_SUITE_P(Capabilities, CapabilityTest,
                         ::testing::Values(CapabilityCase{FF_CAP_SETTIME, 1},
                                           CapabilityCase{FF_CAP_MINIMUMINPUTFRAMES, 1},
                                           CapabilityCase{FF_CAP_MAXIMUMINPUTFRAMES, 1},
                                           CapabilityCase{FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION, 0}, CapabilityCase{0, 0},
                                           CapabilityCase{1, 0}, CapabilityCase{4, 0}, CapabilityCase{6, 0},
                                           CapabilityCase{9, 0}, CapabilityCase{12, 0}, CapabilityCase{15, 0},
                                           CapabilityCase{17, 0}, CapabilityCase{255, 0},
                                           CapabilityCase{0xFFFFFFFFu, 0}),
                         [](const ::testing::TestParamInfo<CapabilityCase>& info) {
                             return "Capability" + std::to_string(info.param.capability);
                         });

// One input channel and the status expected for it.
struct InputChannelCase {
    FFUInt32 channel;
    FFUInt32 answer;
};

// Input status is asked of an instance, hence the GL fixture here, unlike the capability tests.
class InputStatusTest : public GlPluginTest, public ::testing::WithParamInterface<InputChannelCase> {};

TEST_P(InputStatusTest, OnlyChannelZeroIsInUse) {
    auto instance = newInstance();
    EXPECT_TRUE(IsAnswer32(request(FF_GETINPUTSTATUS, GetParam().channel, instance.handle()), GetParam().answer));
}

// Channel 1 is the first one past the single input. 0xFFFFFFFF would become -1 in a signed index,
// so a check of the form "channel < 1" on a signed type would wrongly let it through.
INSTANTIATE_TEST_SUITE_P(Channels, InputStatusTest,
                         ::testing::Values(InputChannelCase{0, FF_INPUT_INUSE}, InputChannelCase{1, FF_FAIL},
                                           InputChannelCase{2, FF_FAIL}, InputChannelCase{0xFFFFFFFFu, FF_FAIL}),
                         [](const ::testing::TestParamInfo<InputChannelCase>& info) {
                             return "Channel" + std::to_string(info.param.channel);
                         });

}  // namespace
}  // namespace fractalume::foundation
