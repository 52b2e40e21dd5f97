// The OBS module in libobs (obs_headless_host): an image source with the Fractalume filter in
// OBS's own OpenGL context, its frames byte for byte those of `fractalume render` of the same
// card, values and frame count; sizes that change, several sources, several views of one source,
// values changed between frames, OBS's log free of GL errors, and the paths where the filter
// cannot draw.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "tests/obs/ObsTestSupport.h"
#include "tests/support/ChannelTolerance.h"
#include "tests/support/PixelProbe.h"
#include "tests/support/PluginParameters.h"
#include "tests/support/PluginSession.h"

namespace fractalume::obs_tests {
namespace {

namespace fs = std::filesystem;

// The default canvas has the same size as the default card, so a single source fills it and the
// whole canvas can be compared without cropping.
constexpr int kWidth = 128;
constexpr int kHeight = 72;

::testing::AssertionResult samePicture(const host::Image& expected, const host::Image& seen) {
    return test_support::probeSamePicture(expected, seen, test_support::kExactChannels);
}

// Runs the headless host on a list of steps in a scratch folder of the test's own, and checks
// that it ran and that OBS logged no GL error.
class ObsFilterTest : public ::testing::Test {
protected:
    // The size is part of the file name, so cards of different sizes can lie side by side in one
    // scratch folder.
    std::string card(int width = kWidth, int height = kHeight) {
        return writeCard(scratch_, "card-" + std::to_string(width) + "x" + std::to_string(height) + ".png", width,
                         height);
    }
    std::string output(const std::string& name) const { return scratch_.path(name); }

    // Each call starts a fresh host process with its own canvas size and returns its log. The
    // checks are EXPECTs, so the picture comparisons after it still run and add to what a failure
    // shows.
    HostRun run(const std::vector<std::string>& steps, int width = kWidth, int height = kHeight,
                const std::string& module = builtModule()) {
        HostRun hostRun = runHost(scratch_, module, width, height, steps);
        EXPECT_EQ(hostRun.result.exitStatus, 0) << hostRun.result.err;
        EXPECT_EQ(glErrorLines(hostRun.log), "");
        return hostRun;
    }

    host::Image canvas(const std::string& name) const { return tool_tests::loadPng(output(name)); }

    ScratchFolder scratch_{"fractalume-obs"};
};

// One row of the comparison with the reference renderer. Parameters that settings does not list
// keep their defaults, and name becomes the end of the test's name.
struct RenderCase {
    const char* name;
    std::vector<Setting> settings;
    int frames;
};

const RenderCase kRenderCases[] = {
    {"Defaults", {}, 30},
    {"StillValues", {{"Fly-Eye", 0.6}, {"Cell Spin", 0.4}, {"Hue", 0.3}}, 12},
    {"MovingValues",
     {{"Lucy", 0.6},
      {"Cell Spin", 0.4},
      {"HBars Count", 0.5},
      {"HBars Level", 0.5},
      {"HBars Speed", 0.3},
      {"Trails", 0.5}},
     30},
    {"AllFifteenSet",
     {{"Lucy", 0.55},
      {"Tile Shuffle", 0.4},
      {"Hue", 0.15},
      {"Beat Pulse", 0.3},
      {"Fly-Eye", 0.45},
      {"Dir Blur", 0.3},
      {"Blur Vibe", 0.2},
      {"Cell Spin", 0.35},
      {"HBars Count", 0.4},
      {"HBars Level", 0.6},
      {"HBars Speed", 0.35},
      {"VBars Count", 0.5},
      {"VBars Level", 0.45},
      {"VBars Speed", 0.25},
      {"Trails", 0.6}},
     20},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RenderCase; it makes failures show the row's name.
void PrintTo(const RenderCase& row, std::ostream* out) {
    *out << row.name;
}

class ObsRenderTest : public ObsFilterTest, public ::testing::WithParamInterface<RenderCase> {};

// Host and reference get the same card, values and frame count. Clocks and trails depend on the
// frames before, so the pictures match only if the effect has drawn exactly row.frames frames,
// neither one more nor one less.
TEST_P(ObsRenderTest, FramesAreThoseOfFractalumeRender) {
    const RenderCase& row = GetParam();
    const std::string input = card();
    std::vector<std::string> steps = {"source", "a", input};
    const auto values = settingSteps("a", row.settings);
    steps.insert(steps.end(), values.begin(), values.end());
    steps.insert(steps.end(), {"run", std::to_string(row.frames), output("obs.png")});
    const HostRun hostRun = run(steps);
    // The context OBS draws in, which the plugin meets: a core profile.
    EXPECT_EQ(linesWith(hostRun.log, "(Core Profile)").size(), 1u) << hostRun.log;
    EXPECT_TRUE(samePicture(renderReference(scratch_, input, row.settings, row.frames), canvas("obs.png")));
}

// GoogleTest accepts only letters, digits and underscores in these names and wants each to be
// unique, which binds the name column of the table.
INSTANTIATE_TEST_SUITE_P(Cases, ObsRenderTest, ::testing::ValuesIn(kRenderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Refers to the row "MovingValues" by position, so a row inserted before it would change the tests
// that use kMoving. The table must also stay above this line, since objects in one file are
// initialised in order of definition.
const std::vector<Setting> kMoving = kRenderCases[2].settings;

// The filter's count starts again with the new size, so the second run means 12 frames at 96x54
// and is compared with 12 frames from a fresh start, not with 20.
TEST_F(ObsFilterTest, SizeChangeMidRunMakesANewInstance) {
    const std::string large = card(), small = card(96, 54);
    std::vector<std::string> steps = {"source", "a", large};
    const auto values = settingSteps("a", kMoving);
    steps.insert(steps.end(), values.begin(), values.end());
    // The second target is above the first on purpose: OBS applies the new image at a tick, so
    // show() may still find the old count of 8 when it checks that the target lies ahead.
    steps.insert(steps.end(), {"run", "8", output("large.png"), "image", "a", small, "run", "12", output("small.png")});
    run(steps);
    EXPECT_TRUE(samePicture(renderReference(scratch_, large, kMoving, 8), canvas("large.png")));
    // Trails and clocks start again at the new size.
    EXPECT_TRUE(samePicture(renderReference(scratch_, small, kMoving, 12), crop(canvas("small.png"), 0, 0, 96, 54)));
}

// A source that something still holds when OBS shuts down (a script's leaked reference) is
// destroyed by OBS after it has unloaded the modules: its filter must still find the plugin
// loaded to let go of its instance.
TEST_F(ObsFilterTest, AFilterDestroyedAfterTheModuleIsUnloadedEndsCleanly) {
#ifdef FRACTALUME_OBS_SANITIZED
    GTEST_SKIP() << "libobs itself reads a freed source name when it logs the sources left at shutdown, "
                    "which AddressSanitizer stops at before the filter is destroyed";
#endif
    const std::string input = card();
    // The check for a clean end is the exit status tested in run(): a crash during OBS's shutdown
    // comes after the picture has been written and would show nowhere else.
    const HostRun hostRun = run({"source", "a", input, "run", "3", output("a.png"), "keep", "a"});
    EXPECT_TRUE(samePicture(renderReference(scratch_, input, {}, 3), canvas("a.png")));
}

// The two filters have different values and sizes, so any state shared between their plugin
// instances would show up in one of the pictures.
TEST_F(ObsFilterTest, TwoSourcesWithTheFilterDrawApart) {
    const std::string first = card(), second = card(96, 72);
    const std::vector<Setting> other = {{"Fly-Eye", 0.7}, {"VBars Count", 0.5}, {"VBars Level", 0.5}, {"Trails", 0.4}};
    std::vector<std::string> steps = {"source", "a", first, "source", "b", second};
    for (const auto& values : {settingSteps("a", kMoving), settingSteps("b", other)})
        steps.insert(steps.end(), values.begin(), values.end());
    steps.insert(steps.end(), {"run", "15", output("both.png")});
    // The canvas is 128 + 96 = 224 pixels wide. The host puts each source right of the one before,
    // so the second picture starts at x = 128, where the crop below begins.
    run(steps, kWidth + 96, kHeight);
    const host::Image both = canvas("both.png");
    EXPECT_TRUE(samePicture(renderReference(scratch_, first, kMoving, 15), crop(both, 0, 0, kWidth, kHeight)));
    EXPECT_TRUE(samePicture(renderReference(scratch_, second, other, 15), crop(both, kWidth, 0, 96, kHeight)));
}

// The view step adds the same source to the scene a second time, so one filter is asked to draw
// twice in each OBS frame. Both halves of the 256 pixel wide canvas must show the same 15th frame.
TEST_F(ObsFilterTest, ClocksAdvanceOncePerObsFrameWhateverTheViews) {
    const std::string input = card();
    std::vector<std::string> steps = {"source", "a", input, "view", "a"};
    const auto values = settingSteps("a", kMoving);
    steps.insert(steps.end(), values.begin(), values.end());
    steps.insert(steps.end(), {"run", "15", output("views.png")});
    run(steps, 2 * kWidth, kHeight);
    const host::Image views = canvas("views.png");
    // Drawn twice in every frame, the effect still drew 15 frames, not 30.
    const host::Image expected = renderReference(scratch_, input, kMoving, 15);
    EXPECT_TRUE(samePicture(expected, crop(views, 0, 0, kWidth, kHeight)));
    EXPECT_TRUE(samePicture(expected, crop(views, kWidth, 0, kWidth, kHeight)));
}

// Run targets are totals, so the run to 11 draws a single frame with the new values on top of the
// ten before. The reference does the same in two phases, 10 + 1, so the trails from the first
// phase must survive the change.
TEST_F(ObsFilterTest, AValueChangedBetweenFramesReachesTheNextFrame) {
    const std::string input = card();
    const std::vector<Setting> before = {{"Lucy", 0.2}, {"Trails", 0.5}, {"HBars Level", 0.5}};
    // Lists only what changes. Trails and HBars Level stay at 0.5, because each set step updates
    // one key and leaves the others.
    const std::vector<Setting> after = {{"Lucy", 0.8}, {"Fly-Eye", 0.6}};
    std::vector<std::string> steps = {"source", "a", input};
    const auto first = settingSteps("a", before), second = settingSteps("a", after);
    steps.insert(steps.end(), first.begin(), first.end());
    steps.insert(steps.end(), {"run", "10", output("before.png")});
    steps.insert(steps.end(), second.begin(), second.end());
    steps.insert(steps.end(), {"run", "11", output("after.png")});
    run(steps);
    EXPECT_TRUE(samePicture(renderReference(scratch_, input, before, 10), canvas("before.png")));
    EXPECT_TRUE(samePicture(renderPhases(tool_tests::loadPng(input), {{before, 10}, {after, 1}}), canvas("after.png")));
}

TEST_F(ObsFilterTest, SettingsAreThePluginsParametersAsSlidersFrom0To1) {
    // No run step is needed: OBS merges a new value into the filter's settings at once, and
    // describe reads it from there, even though the filter itself is updated only at a tick.
    run({"source", "a", card(), "set", "a", "Hue", "0.25", "describe", "a", output("settings.txt")});
    std::istringstream described(tool_tests::readFile(output("settings.txt")));
    std::vector<std::string> lines;
    for (std::string line; std::getline(described, line);)
        lines.push_back(line);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Fractalume");
    const auto parameters = test_support::PluginParameters::readFile(test_support::builtPluginPath());
    ASSERT_EQ(lines.size(), 1 + parameters.size());
    for (const host::ParameterInfo& parameter : parameters) {
        const double defaultValue = parameter.defaultValue;
        const double value = parameter.name == "Hue" ? 0.25 : defaultValue;
        std::ostringstream expected;
        // Both sides print numbers with the stream's default six significant digits, so a float
        // widened to double still gives the same text: 0.1f prints as 0.1.
        expected << parameter.name << '|' << parameter.name << "|float slider|0|1|" << defaultValue << '|' << value;
        EXPECT_EQ(lines[1 + parameter.index], expected.str());
    }
}

// The folder of the link holds no plugin, so the test passes only if the module follows the link
// to its real file before it looks beside itself.
TEST_F(ObsFilterTest, AModuleLinkedElsewhereFindsThePluginBesideItsRealFile) {
    fs::create_directories(scratch_.root() / "linked");
    const fs::path link = scratch_.root() / "linked" / "fractalume.so";
    fs::create_symlink(builtModule(), link);
    const std::string input = card();
    run({"source", "a", input, "run", "5", output("linked.png")}, kWidth, kHeight, link.string());
    EXPECT_TRUE(samePicture(renderReference(scratch_, input, {}, 5), canvas("linked.png")));
}

// A module copied into a folder of its own, with `plugin` beside it under the plugin's name, or
// nothing there when plugin is empty.
struct ErrorCase {
    // As in RenderCase, this becomes the end of the test's name; logged is a piece of text that
    // the one log line about the failure must contain.
    const char* name;
    std::string plugin;
    const char* logged;
};

void PrintTo(const ErrorCase& row, std::ostream* out) {
    *out << row.name;
}

// Inherits the checks of run(), so even with a filter that cannot draw, the host must exit with
// status 0 and OBS must log no GL error.
class ObsErrorTest : public ObsFilterTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ObsErrorTest, TheSourceIsDrawnUnfilteredWithOneLogLine) {
    const ErrorCase& row = GetParam();
    const fs::path folder = scratch_.root() / "module";
    fs::create_directories(folder);
    // A real copy instead of a link: the module looks beside its real file, and a link would lead
    // it back to the plugin it was built with.
    fs::copy_file(builtModule(), folder / "fractalume.so");
    if (!row.plugin.empty())
        fs::copy_file(row.plugin, folder / "QIRVFractalume.so");
    const std::string input = card();
    // This step is show and not run, because run waits for frames drawn by the effect and here
    // there are none. Ten frames of OBS are shown instead, and in spite of the value set on the
    // filter the canvas must equal the card.
    const HostRun hostRun = run({"source", "a", input, "set", "a", "Lucy", "0.6", "show", "10", output("plain.png")},
                                kWidth, kHeight, (folder / "fractalume.so").string());
    EXPECT_TRUE(samePicture(tool_tests::loadPng(input), canvas("plain.png")));
    // Ten frames were shown, so exactly one line also proves that the message is not repeated for
    // each frame.
    const auto lines = linesWith(hostRun.log, "unfiltered");
    ASSERT_EQ(lines.size(), 1u) << hostRun.log;
    EXPECT_NE(lines[0].find(row.logged), std::string::npos) << lines[0];
}

// The first row leaves the module's folder without a plugin, so the lookup fails. The second
// supplies one that loads but refuses the card's size, so the failure comes later, when the effect
// is to draw source 'a'.
INSTANTIATE_TEST_SUITE_P(Cases, ObsErrorTest,
                         ::testing::Values(ErrorCase{"NoPlugin", "", "no FFGL plugin QIRVFractalume.so in"},
                                           ErrorCase{"PluginRefusesTheSize", smallScreenPlugin(),
                                                     "the effect cannot draw 'a'"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fractalume::obs_tests
