// Handles that are not, or no longer, instances of this plugin: one already deinstantiated,
// and one the plugin never made. Every instance request with such a handle answers FF_FAIL
// and touches nothing; the live instance beside it renders on as before.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "host/MixedValue.h"
#include "tests/plugin/host_quirks/QuirkRig.h"

using namespace fractalume;
using namespace fractalume::quirks;

namespace {

enum class Handle { Released, NeverMade };

struct StaleRequestCase {
    const char* name;
    FFUInt32 code;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of its
// type.
void PrintTo(Handle handle, std::ostream* out) {
    *out << (handle == Handle::Released ? "released" : "never made");
}
void PrintTo(const StaleRequestCase& request, std::ostream* out) {
    *out << request.name;
}

class StaleHandleTest : public QuirkRig, public testing::WithParamInterface<std::tuple<Handle, StaleRequestCase>> {
protected:
    // A record of the right kind for each code, so that only the handle is wrong.
    FFMixed inputFor(FFUInt32 code) {
        // Records are passed by address, so they are fixture members that outlive this call. The
        // codes that fall to the default get the integer 2, which for FF_GETPARAMETER is the index
        // of a real parameter.
        switch (code) {
        case FF_SETPARAMETER:
            return host::mixedFromPointer(&parameter_);
        case FF_PROCESSOPENGL:
            return host::mixedFromPointer(&frame_);
        case FF_SETTIME:
            return host::mixedFromPointer(&seconds_);
        case FF_RESIZE:
            return host::mixedFromPointer(&viewport_);
        case FF_SET_BEATINFO:
            return host::mixedFromPointer(&beat_);
        case FF_SET_HOSTINFO:
            return host::mixedFromPointer(&hostInfo_);
        default:
            return host::mixedFromUInt(kHue);
        }
    }

    // 0.5 differs from the 0.25 the test gives the live instance, so a request that reached the
    // wrong instance would show in its value.
    SetParameterStruct parameter_{kHue, host::mixedFromFloat(0.5f)};
    FFGLTextureStruct texture_{};
    FFGLTextureStruct* textures_[1] = {&texture_};
    // The texture record and HostFBO stay zero here because the fixture is constructed before
    // SetUp makes the GL objects; the test body fills them in.
    ProcessOpenGLStruct frame_{1, textures_, 0};
    double seconds_ = 1.0;
    FFGLViewportStruct viewport_{0, 0, kSize, kSize};
    SetBeatinfoStruct beat_{120.0f, 0.5f};
    SetHostinfoStruct hostInfo_{"host", "1.0"};
    // Looks like an instance to nobody: a block of zeros the plugin never made.
    alignas(16) unsigned char neverMade_[512] = {};
};

TEST_P(StaleHandleTest, AnswersFailAndTheLiveInstanceRendersOn) {
    const auto& [kind, request] = GetParam();
    auto live = instantiate();
    ASSERT_EQ(live.setParameter(kHue, 0.25f), FF_SUCCESS);
    const host::Image turned = render(live);
    // Without a visible change from the input, the last comparison could not tell an instance that
    // kept its value from one that lost it.
    ASSERT_FALSE(probeSamePicture(picture_, turned));

    FFInstanceID handle = neverMade_;
    if (kind == Handle::Released) {
        auto doomed = instantiate();
        // The handle is copied out before the release, so the test still holds the old value
        // afterwards.
        handle = doomed.handle();
        ASSERT_EQ(doomed.release(), FF_SUCCESS);
    }
    // A real input and output make the frame request complete, leaving the handle as its one
    // reason to fail.
    texture_ = {kSize, kSize, kSize, kSize, input_->name()};
    frame_.HostFBO = output_->name();
    output_->bind();
    glViewport(0, 0, kSize, kSize);

    EXPECT_EQ(host::bitsOfMixed(library().call(request.code, inputFor(request.code), handle)), FF_FAIL);
    // The second request shows that refusing the first left nothing behind that changes the
    // answer, for instance when FF_DEINSTANTIATEGL is sent twice.
    EXPECT_EQ(host::bitsOfMixed(library().call(request.code, inputFor(request.code), handle)), FF_FAIL)
        << "asked a second time";
    // The string is built from both ends of the block, so it holds all 512 zero bytes instead of
    // stopping at the first; npos means that none has changed.
    EXPECT_EQ(std::string(neverMade_, neverMade_ + sizeof neverMade_).find_first_not_of('\0'), std::string::npos)
        << "the plugin wrote into memory it never made";
    EXPECT_FLOAT_EQ(live.getParameter(kHue), 0.25f);
    EXPECT_TRUE(probeSamePicture(turned, render(live)));
}

// GoogleTest needs unique names of letters, digits and underscores, so the two parts are simply
// joined, as in ReleasedSetTime.
std::string caseName(const testing::TestParamInfo<std::tuple<Handle, StaleRequestCase>>& info) {
    return std::string(std::get<0>(info.param) == Handle::Released ? "Released" : "NeverMade") +
           std::get<1>(info.param).name;
}

// Two kinds of handle times thirteen requests gives 26 tests, each with a fresh fixture.
INSTANTIATE_TEST_SUITE_P(
    Requests, StaleHandleTest,
    testing::Combine(testing::Values(Handle::Released, Handle::NeverMade),
                     testing::Values(StaleRequestCase{"DeinstantiateGL", FF_DEINSTANTIATEGL},
                                     StaleRequestCase{"ProcessOpenGL", FF_PROCESSOPENGL},
                                     StaleRequestCase{"SetParameter", FF_SETPARAMETER},
                                     StaleRequestCase{"GetParameter", FF_GETPARAMETER},
                                     StaleRequestCase{"GetParameterDisplay", FF_GETPARAMETERDISPLAY},
                                     StaleRequestCase{"GetInputStatus", FF_GETINPUTSTATUS},
                                     StaleRequestCase{"SetTime", FF_SETTIME}, StaleRequestCase{"Connect", FF_CONNECT},
                                     StaleRequestCase{"Disconnect", FF_DISCONNECT},
                                     StaleRequestCase{"Resize", FF_RESIZE},
                                     StaleRequestCase{"SetBeatInfo", FF_SET_BEATINFO},
                                     StaleRequestCase{"SetHostInfo", FF_SET_HOSTINFO},
                                     StaleRequestCase{"SetSampleRate", FF_SET_SAMPLERATE})),
    caseName);

}  // namespace
