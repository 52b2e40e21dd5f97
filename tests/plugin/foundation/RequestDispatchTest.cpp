// Requests that must fail before they reach anything: a null instance handle where one is
// needed, and function codes the plugin does not handle.
#include <cinttypes>
#include <cstdio>
#include <string>

#include "tests/plugin/foundation/GlPluginTest.h"
#include "tests/plugin/foundation/RequestFixtures.h"

namespace fractalume::foundation {
namespace {

struct NullHandleCase {
    FFUInt32 code;
    Input input;
};

std::ostream& operator<<(std::ostream& out, const NullHandleCase& c) {
    return out << "code " << c.code << " " << c.input;
}

// Runs on the GL fixture because the test needs a live instance beside the null handle.
class NullHandleTest : public GlPluginTest, public ::testing::WithParamInterface<NullHandleCase> {};

// The bystander is there to expose a request that reaches an instance despite the null handle.
// With FF_SETPARAMETER, for example, the input asks for 0.9 at index 3, whose default is 0.0, so a
// stray write would show in the stored bits.
TEST_P(NullHandleTest, FailsAndTouchesNoInstance) {
    auto bystander = newInstance();
    RequestInputs inputs;
    EXPECT_TRUE(IsFail(plugin().call(GetParam().code, inputs.make(GetParam().input), nullptr)));
    EXPECT_EQ(storedBits(bystander.handle()), defaultStoreBits());
}

// Each code comes with an input of the kind it takes, which leaves the null handle as the reason
// to fail. The code number forms the test name, so a code may appear only once here.
INSTANTIATE_TEST_SUITE_P(
    Codes, NullHandleTest,
    ::testing::Values(NullHandleCase{FF_GETPARAMETERDISPLAY, Input::Index0},
                      NullHandleCase{FF_SETPARAMETER, Input::ParameterChange},
                      NullHandleCase{FF_GETPARAMETER, Input::Index0}, NullHandleCase{FF_GETINPUTSTATUS, Input::Index0},
                      NullHandleCase{FF_PROCESSOPENGL, Input::Frame}, NullHandleCase{FF_DEINSTANTIATEGL, Input::Zero},
                      NullHandleCase{FF_SETTIME, Input::Time}, NullHandleCase{FF_CONNECT, Input::Zero},
                      NullHandleCase{FF_DISCONNECT, Input::Zero}, NullHandleCase{FF_RESIZE, Input::Viewport},
                      NullHandleCase{FF_SET_BEATINFO, Input::BeatInfo},
                      NullHandleCase{FF_SET_HOSTINFO, Input::HostInfo},
                      NullHandleCase{FF_SET_SAMPLERATE, Input::SampleRate}),
    [](const ::testing::TestParamInfo<NullHandleCase>& info) { return "Code" + std::to_string(info.param.code); });

class UnknownCodeTest : public GlPluginTest, public ::testing::WithParamInterface<FFUInt32> {};

// Sends the code once with an integer zero and once with a null pointer, both without an instance
// handle.
TEST_P(UnknownCodeTest, FailsWithoutAnInstance) {
    EXPECT_TRUE(IsFail(request(GetParam(), 0)));
    EXPECT_TRUE(IsFail(requestWith(GetParam(), nullptr)));
}

// Tries inputs 0 and 3, both valid parameter indices, so a code wrongly treated as a parameter
// request would have something to act on. Afterwards the store must still hold the defaults and
// input 0 must still report itself in use.
TEST_P(UnknownCodeTest, FailsOnALiveInstanceAndLeavesItAlone) {
    auto instance = newInstance();
    EXPECT_TRUE(IsFail(request(GetParam(), 0, instance.handle())));
    EXPECT_TRUE(IsFail(request(GetParam(), 3, instance.handle())));
    EXPECT_EQ(storedBits(instance.handle()), defaultStoreBits());
    EXPECT_TRUE(IsAnswer32(request(FF_GETINPUTSTATUS, 0, instance.handle()), FF_INPUT_INUSE));
}

// The last two values set the top bit and every bit, which covers codes that would turn negative
// if handled as signed.
INSTANTIATE_TEST_SUITE_P(Codes, UnknownCodeTest,
                         ::testing::Values(FF_INITIALISE, FF_PROCESSFRAME, FF_INSTANTIATE, FF_DEINSTANTIATE,
                                           FF_PROCESSFRAMECOPY, 24u, 25u, 26u, 27u, 28u, 29u, 30u, 52u, 53u, 1000u,
                                           0x80000000u, 0xFFFFFFFFu),
                         [](const ::testing::TestParamInfo<FFUInt32>& info) {
                             char text[24];
                             // Eight padded digits give names of equal length; 14 characters and
                             // the NUL fit in the 24 bytes.
                             std::snprintf(text, sizeof text, "Code0x%08" PRIX32, info.param);
                             return std::string(text);
                         });

}  // namespace
}  // namespace fractalume::foundation
