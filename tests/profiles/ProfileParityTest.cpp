// The same frames through the plugin in a compatibility and in a core-profile context on the
// same driver: every byte of every frame identical, for a table of parameter cases that walks
// every stage of the effect.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "host/Framebuffer.h"
#include "host/PluginInstance.h"
#include "host/TestCard.h"
#include "host/TextureTransfer.h"
#include "tests/profiles/ProfileRig.h"

namespace fractalume::profile_test {
namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 64;
constexpr int kFramesPerCase = 4;
constexpr int kParameterCount = 15;

struct ParityCase {
    const char* name;
    std::vector<std::pair<int, float>> changes;  // parameter index, value; the rest at rest
};

// Indices: 0 Lucy (rings), 1 tile shuffle, 2 hue, 3 beat, 4 fly eye, 5 dir blur, 6 blur vibe,
// 7 cell spin, 8-10 horizontal bars count/level/speed, 11-13 vertical bars, 14 trails.
const std::vector<ParityCase>& parityCases() {
    static const std::vector<ParityCase> cases{
        {"at rest", {}},
        {"rings", {{0, 0.8f}}},
        {"shuffle low band", {{1, 0.2f}}},
        {"shuffle middle band", {{1, 0.5f}}},
        {"shuffle high band", {{1, 0.9f}}},
        {"hue", {{2, 0.3f}}},
        {"beat", {{3, 0.7f}}},
        {"fly eye barrel", {{4, 0.1f}}},
        {"fly eye tiles", {{4, 0.95f}}},
        {"blur and vibe", {{5, 0.8f}, {6, 0.6f}}},
        {"cell spin", {{7, 0.6f}}},
        {"bars", {{8, 0.5f}, {9, 0.6f}, {10, 0.3f}, {11, 0.7f}, {12, 0.4f}, {13, 0.9f}}},
        {"trails", {{14, 0.7f}, {3, 0.4f}}},
        {"everything",
         {{0, 0.5f},
          {1, 0.7f},
          {2, 0.6f},
          {3, 0.3f},
          {4, 0.8f},
          {5, 0.5f},
          {6, 0.5f},
          {7, 0.4f},
          {8, 0.3f},
          {9, 0.5f},
          {10, 0.5f},
          {11, 0.3f},
          {12, 0.5f},
          {13, 0.5f},
          {14, 0.9f}}},
    };
    return cases;
}

// Every frame of every case, in order, as read back from the host's framebuffer.
std::vector<host::Image> renderCases(GlProfile profile) {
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
    auto instance = host::PluginInstance::create(*library, output->rect());
    if (!instance) {
        ADD_FAILURE() << instance.error();
        return frames;
    }
    for (const ParityCase& parityCase : parityCases()) {
        std::vector<float> values(kParameterCount, 0.0f);
        values[4] = 0.5f;
        for (const auto& [index, value] : parityCase.changes)
            values[static_cast<size_t>(index)] = value;
        for (int index = 0; index < kParameterCount; ++index)
            EXPECT_EQ(instance->setParameter(static_cast<FFUInt32>(index), values[static_cast<size_t>(index)]),
                      FF_SUCCESS);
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
    const size_t expected = parityCases().size() * kFramesPerCase;
    ASSERT_EQ(compat.size(), expected);
    ASSERT_EQ(core.size(), expected);
    for (size_t i = 0; i < expected; ++i) {
        const ParityCase& parityCase = parityCases()[i / kFramesPerCase];
        EXPECT_EQ(compat[i].bytes(), core[i].bytes())
            << parityCase.name << ", frame " << i % kFramesPerCase + 1 << ": first difference at "
            << firstDifference(compat[i], core[i]);
    }
    // A picture that did not move would pass vacuously: the cases must differ from each other.
    EXPECT_NE(compat[kFramesPerCase - 1].bytes(), compat[2 * kFramesPerCase - 1].bytes());
}

}  // namespace
}  // namespace fractalume::profile_test
