// The same frames through the plugin in a compatibility and in a core-profile context on the
// same driver: every byte of every frame identical, for a table of parameter cases that walks
// every stage of the effect.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "host/Framebuffer.h"
#include "host/PluginDescription.h"
#include "host/PluginInstance.h"
#include "host/TestCard.h"
#include "host/TextureTransfer.h"
#include "tests/plugin/profiles/ProfileRig.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/StageWalk.h"
#include "tests/support/ValueOrFail.h"

namespace fractalume::profile_test {
namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 64;
constexpr int kFramesPerCase = 4;
using test_support::StageCase;
using test_support::stageWalkCases;

// Every frame of every case, in order, as read back from the host's framebuffer. programs, when
// given, forces the plugin's program path through its FRACTALUME_TEST_PROGRAMS test aid.
std::vector<host::Image> renderCases(GlProfile profile, const char* programs = nullptr) {
    std::vector<host::Image> frames;
    std::string error;
    if (contextFor(profile, &error) == nullptr) {
        ADD_FAILURE() << host::profileName(profile) << ": " << error;
        return frames;
    }
    const host::PluginLibrary* library = plugin(&error);
    if (library == nullptr) {
        ADD_FAILURE() << error;
        return frames;
    }
    auto input = host::uploadImage(host::makeTestCard(kWidth, kHeight));
    auto output = host::Framebuffer::create(kWidth, kHeight);
    if (!input || !output) {
        ADD_FAILURE() << (input ? output.error() : input.error());
        return frames;
    }
    // One instance for all cases, as a host keeps one while its user turns the knobs; each case
    // starts where the previous one left the clocks and the feedback.
    auto instance = [&] {
        const test_support::ScopedProgramPath path(programs);
        return host::PluginInstance::create(*library, output->rect());
    }();
    if (!instance) {
        ADD_FAILURE() << instance.error();
        return frames;
    }
    const std::vector<host::ParameterInfo> parameters =
        test_support::valueOrFail(host::readParameters(*library), "the parameter table");
    for (const StageCase& parityCase : stageWalkCases()) {
        const std::vector<float> values = test_support::stageCaseValues(parityCase, parameters);
        for (size_t index = 0; index < values.size(); ++index)
            EXPECT_EQ(instance->setParameter(static_cast<FFUInt32>(index), values[index]), FF_SUCCESS);
        for (int frame = 0; frame < kFramesPerCase; ++frame) {
            EXPECT_EQ(instance->processFrame(*input, *output), FF_SUCCESS) << parityCase.name;
            frames.push_back(host::readFramebuffer(*output));
        }
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << host::profileName(profile);
    return frames;
}

std::string firstDifference(const host::Image& a, const host::Image& b) {
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const host::Rgba8 p = a.pixel(x, y), q = b.pixel(x, y);
            if (p != q) {
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + "): compat (" + std::to_string(p.r) +
                       ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ", " + std::to_string(p.a) +
                       "), core (" + std::to_string(q.r) + ", " + std::to_string(q.g) + ", " + std::to_string(q.b) +
                       ", " + std::to_string(q.a) + ")";
            }
        }
    }
    return "none";
}

TEST(ProfileParityTest, EveryFrameIsByteIdenticalInBothProfiles) {
    const std::vector<host::Image> compat = renderCases(GlProfile::Compatibility);
    const std::vector<host::Image> core = renderCases(GlProfile::Core);
    const size_t expected = stageWalkCases().size() * kFramesPerCase;
    ASSERT_EQ(compat.size(), expected);
    ASSERT_EQ(core.size(), expected);
    for (size_t i = 0; i < expected; ++i) {
        const StageCase& parityCase = stageWalkCases()[i / kFramesPerCase];
        EXPECT_EQ(compat[i].bytes(), core[i].bytes())
            << parityCase.name << ", frame " << i % kFramesPerCase + 1 << ": first difference at "
            << firstDifference(compat[i], core[i]);
    }
    // A picture that did not move would pass vacuously: the cases must differ from each other.
    EXPECT_NE(compat[kFramesPerCase - 1].bytes(), compat[2 * kFramesPerCase - 1].bytes());
}

// The specialised programs give the single program's bytes in a core profile too (the render
// tests compare the two paths in a compatibility context).
TEST(ProfileParityTest, SpecialisedProgramsMatchTheSingleProgramInACoreProfile) {
    const std::vector<host::Image> single = renderCases(GlProfile::Core, "single");
    const std::vector<host::Image> specialised = renderCases(GlProfile::Core, "specialised");
    const size_t expected = stageWalkCases().size() * kFramesPerCase;
    ASSERT_EQ(single.size(), expected);
    ASSERT_EQ(specialised.size(), expected);
    for (size_t i = 0; i < expected; ++i) {
        EXPECT_EQ(single[i].bytes(), specialised[i].bytes())
            << stageWalkCases()[i / kFramesPerCase].name << ", frame " << i % kFramesPerCase + 1
            << ": first difference at " << firstDifference(single[i], specialised[i]) << " (single, specialised)";
    }
}

}  // namespace
}  // namespace fractalume::profile_test
