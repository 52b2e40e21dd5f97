// Two copies of the plugin file loaded side by side, as a host does when a user's plugin folder
// holds the same effect twice (or two effects built from the same code). Each copy has its own
// SDK state and GL loader; neither may bind to the other's.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "host/MixedValue.h"
#include "tests/plugin/host_quirks/QuirkRig.h"
#include "tests/support/ScratchFolder.h"

using namespace fractalume;
using namespace fractalume::quirks;
namespace fs = std::filesystem;

namespace {

// The plugin file copied to two paths in a fresh temporary folder, removed afterwards.
class PluginCopies {
public:
    PluginCopies() : folder_("fractalume-copies") {
        for (const char* name : {"first/QIRVFractalume.so", "second/QIRVFractalume.so"}) {
            const fs::path target = folder_.root() / name;
            fs::create_directories(target.parent_path());
            fs::copy_file(builtPluginPath(), target);
        }
    }

    bool ok() const { return fs::exists(first()) && fs::exists(second()); }
    std::string first() const { return folder_.path("first/QIRVFractalume.so"); }
    std::string second() const { return folder_.path("second/QIRVFractalume.so"); }

private:
    test_support::ScratchFolder folder_;
};

class TwoCopiesTest : public QuirkRig, public testing::WithParamInterface<host::SymbolVisibility> {
protected:
    host::Image renderOnce(const host::PluginLibrary& plugin, float hue) {
        host::PluginInstance instance =
            valueOrFail(host::PluginInstance::create(plugin, output_->rect()), "FF_INSTANTIATEGL");
        EXPECT_EQ(instance.setParameter(kHue, hue), FF_SUCCESS);
        return render(instance);
    }
};

TEST_P(TwoCopiesTest, EachCopyRendersOnItsOwnAndBothAtOnce) {
    PluginCopies copies;
    ASSERT_TRUE(copies.ok());
    auto first = valueOrFail(host::PluginLibrary::open(copies.first(), GetParam()), "first copy");
    std::optional<host::PluginLibrary> second =
        valueOrFail(host::PluginLibrary::open(copies.second(), GetParam()), "second copy");
    ASSERT_NE(first.plugMain(), second->plugMain()) << "the second copy resolved to the first one's plugMain";
    ASSERT_EQ(first.callWithUInt(FF_INITIALISE_V2, 0).UIntValue, FF_SUCCESS);
    ASSERT_EQ(second->callWithUInt(FF_INITIALISE_V2, 0).UIntValue, FF_SUCCESS);

    // Each alone: the defaults show the input.
    EXPECT_TRUE(probeSamePicture(picture_, renderOnce(first, 0.0f)));
    EXPECT_TRUE(probeSamePicture(picture_, renderOnce(*second, 0.0f)));
    const host::Image turned = renderOnce(first, 0.25f);
    ASSERT_FALSE(probeSamePicture(picture_, turned));
    EXPECT_TRUE(probeSamePicture(turned, renderOnce(*second, 0.25f)));

    // Both at once with different values, frames interleaved.
    {
        auto plain = valueOrFail(host::PluginInstance::create(first, output_->rect()), "FF_INSTANTIATEGL");
        auto hued = valueOrFail(host::PluginInstance::create(*second, output_->rect()), "FF_INSTANTIATEGL");
        ASSERT_EQ(hued.setParameter(kHue, 0.25f), FF_SUCCESS);
        for (int frame = 0; frame < 4; ++frame) {
            EXPECT_TRUE(probeSamePicture(picture_, render(plain))) << "first copy, frame " << frame;
            EXPECT_TRUE(probeSamePicture(turned, render(hued))) << "second copy, frame " << frame;
        }
        EXPECT_FLOAT_EQ(plain.getParameter(kHue), 0.0f);

        // One copy ends its session and is unloaded while the other renders on.
        ASSERT_EQ(hued.release(), FF_SUCCESS);
        ASSERT_EQ(second->callWithUInt(FF_DEINITIALISE, 0).UIntValue, FF_SUCCESS);
        second.reset();
        EXPECT_TRUE(probeSamePicture(picture_, render(plain))) << "first copy after the second was unloaded";
        ASSERT_EQ(plain.setParameter(kHue, 0.25f), FF_SUCCESS);
        EXPECT_TRUE(probeSamePicture(turned, render(plain))) << "first copy after the second was unloaded";
    }
    EXPECT_EQ(first.callWithUInt(FF_DEINITIALISE, 0).UIntValue, FF_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(Visibility, TwoCopiesTest,
                         testing::Values(host::SymbolVisibility::Local, host::SymbolVisibility::Global),
                         [](const testing::TestParamInfo<host::SymbolVisibility>& info) {
                             return std::string(info.param == host::SymbolVisibility::Local ? "RtldLocal"
                                                                                            : "RtldGlobal");
                         });

}  // namespace
