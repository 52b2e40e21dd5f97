// The host's log function, once installed, is never called: not while probing, instantiating,
// rendering, failing requests or shutting down.
#include <string>
#include <vector>

#include "tests/plugin/foundation/GlPluginTest.h"

namespace fractalume::foundation {
namespace {

// Kept at namespace scope because the callback is a plain function that receives nothing but the
// message, so it has no other way to reach a test's own data.
std::vector<std::string> loggedMessages;

// A null message is recorded as text: building a std::string from a null pointer is undefined, and
// the call itself must still count.
void recordLogMessage(const char* message) {
    loggedMessages.emplace_back(message != nullptr ? message : "(null)");
}

using LogCallbackTest = GlPluginTest;

TEST_F(LogCallbackTest, IsNeverCalledThroughAFullSession) {
    // If the function could not be installed, an empty list at the end would prove nothing.
    ASSERT_TRUE(plugin().hasSetLogCallback());
    // The list outlives a single test, so messages from an earlier run in the same process are
    // dropped first.
    loggedMessages.clear();
    plugin().setLogCallback(recordLogMessage);

    // The probe a host makes before it instantiates.
    EXPECT_TRUE(IsSuccess(request(FF_INITIALISE_V2, 0)));
    EXPECT_NE(request(FF_GETINFO, 0).PointerValue, nullptr);
    EXPECT_NE(request(FF_GETEXTENDEDINFO, 0).PointerValue, nullptr);
    // Answers are ignored here and in several requests below, as other tests check them; only the
    // silence matters.
    for (FFUInt32 capability : {5u, 16u, 10u, 11u})
        request(FF_GETPLUGINCAPS, capability);
    ASSERT_TRUE(IsAnswer32(request(FF_GETNUMPARAMETERS, 0), kParameterCount));
    for (FFUInt32 index = 0; index < kParameterCount; ++index) {
        EXPECT_NE(request(FF_GETPARAMETERNAME, index).PointerValue, nullptr);
        request(FF_GETPARAMETERTYPE, index);
        request(FF_GETPARAMETERDEFAULT, index);
        GetRangeStruct range{};
        range.parameterNumber = index;
        requestWith(FF_GET_RANGE, &range);
        char group[16];
        GetStringStruct groupQuery{index, {group, sizeof group}};
        requestWith(FF_GET_PARAM_GROUP, &groupQuery);
    }

    {
        auto instance = newInstance();
        FrameRig rig = newFrameRig();
        // Host time advances before each frame, giving about 0.017, 0.033 and 0.05 seconds, while
        // parameter 3 goes through 0, 0.2 and 0.4.
        double time = 0.0;
        for (int frame = 0; frame < 3; ++frame) {
            setParameter(instance.handle(), 3, 0.2f * static_cast<float>(frame));
            time += 1.0 / 60.0;
            requestWith(FF_SETTIME, &time, instance.handle());
            EXPECT_EQ(rig.render(instance), FF_SUCCESS);
            displayText(instance.handle(), 3);
        }
        // Requests that fail on the way.
        EXPECT_TRUE(IsFail(requestWith(FF_INSTANTIATEGL, nullptr)));
        // The next four fail for different reasons: no instance, no frame record, a request the
        // plugin does not serve, and an unknown function code.
        EXPECT_TRUE(IsFail(request(FF_PROCESSOPENGL, 0, nullptr)));
        EXPECT_TRUE(IsFail(requestWith(FF_PROCESSOPENGL, nullptr, instance.handle())));
        EXPECT_TRUE(IsFail(request(FF_PROCESSFRAME, 0, instance.handle())));
        EXPECT_TRUE(IsFail(request(0xFFFFFFFFu, 0)));
        EXPECT_TRUE(IsSuccess(setParameter(instance.handle(), 1000, 1.0f)));
        EXPECT_EQ(instance.release(), FF_SUCCESS);
    }
    EXPECT_TRUE(IsSuccess(request(FF_DEINITIALISE, 0)));

    // The streamed part is evaluated only when the expectation fails, so front() is never called
    // on an empty list.
    EXPECT_TRUE(loggedMessages.empty()) << loggedMessages.size()
                                        << " message(s), the first: " << loggedMessages.front();
}

}  // namespace
}  // namespace fractalume::foundation
