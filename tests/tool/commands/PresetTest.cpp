// --preset in render and sheet: the file's values by display name, --set over them, and a
// one-line message naming the file and the line for every fault in it.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/ToolTestSupport.h"

namespace fractalume::tool_tests {
namespace {

// Names in another case and order than the plugin's own, as a person edits them.
constexpr const char* kPreset = R"({
  "plugin": "Fractalume",
  "parameters": {
    "trails": 0.7,
    "Cell Spin": 0.35,
    "LUCY": 0.5,
    "Hue": 0.2
  }
}
)";
// The same four values as kPreset, as options in the plugin's own spelling. The two must be
// changed together, since the tests compare the pictures they give exactly.
const std::vector<std::string> kSameAsSet = {"--set", "Lucy=0.5",       "--set", "Hue=0.2",
                                             "--set", "Cell Spin=0.35", "--set", "Trails=0.7"};

class Presets : public ::testing::Test {
protected:
    // The extra arguments follow the fixed ones, and the result is returned unchecked so that each
    // test decides what to require. Outputs share one folder, so pictures to be compared need
    // different names.
    CommandResult render(const std::string& output, std::vector<std::string> extra) {
        std::vector<std::string> arguments = {"render", "-o", folder.path(output), "--size", "96x54", "--frames", "12"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return runFractalume(arguments);
    }
    ScratchFolder folder;
};

// Two comparisons are needed: the preset picture must equal the one made with --set, and must
// differ from a plain render. Without the second, a tool that ignored both the preset and the
// options would pass.
TEST_F(Presets, RenderTakesThePresetAsItTakesTheSameSets) {
    writeFile(folder.path("look.json"), kPreset);
    const auto fromPreset = render("preset.png", {"--preset", folder.path("look.json")});
    ASSERT_EQ(fromPreset.exitStatus, 0) << fromPreset.err;
    ASSERT_EQ(render("set.png", kSameAsSet).exitStatus, 0);
    ASSERT_EQ(render("plain.png", {}).exitStatus, 0);
    const host::Image picture = loadPng(folder.path("preset.png"));
    EXPECT_TRUE(probeSamePicture(loadPng(folder.path("set.png")), picture, kExactChannels));
    EXPECT_FALSE(probeSamePicture(loadPng(folder.path("plain.png")), picture, ChannelTolerance{kStoredChannelBits, 8}))
        << "the preset changed nothing";
}

// A preset must give way to --set whether it stands before or after it on the command line, so
// both orders are rendered and compared with one reference.
TEST_F(Presets, SetOverridesThePresetWhereverItIsGiven) {
    writeFile(folder.path("look.json"), kPreset);
    std::vector<std::string> expected = kSameAsSet;
    // The list now sets Hue twice, 0.2 and then 0.6. The reference relies on the later --set
    // winning.
    expected.insert(expected.end(), {"--set", "Hue=0.6"});
    ASSERT_EQ(render("expected.png", expected).exitStatus, 0);
    ASSERT_EQ(render("after.png", {"--preset", folder.path("look.json"), "--set", "Hue=0.6"}).exitStatus, 0);
    ASSERT_EQ(render("before.png", {"--set", "Hue=0.6", "--preset", folder.path("look.json")}).exitStatus, 0);
    const host::Image picture = loadPng(folder.path("expected.png"));
    EXPECT_TRUE(probeSamePicture(picture, loadPng(folder.path("after.png")), kExactChannels));
    EXPECT_TRUE(probeSamePicture(picture, loadPng(folder.path("before.png")), kExactChannels));
}

// A preset that spells out Hue 0 and Fly-Eye 0.5 must give the same sheet as no preset, so these
// have to stay equal to the plugin's defaults. A second preset with Hue 0.1 must then change the
// tiles.
TEST_F(Presets, SheetTilesStartFromThePresetInsteadOfTheDefaults) {
    writeFile(folder.path("defaults.json"), R"({"parameters": {"Hue": 0, "Fly-Eye": 0.5}})");
    writeFile(folder.path("turned.json"), R"({"parameters": {"Hue": 0.1}})");
    // -o stands last because run() appends the output path straight after it.
    const std::vector<std::string> sheet = {"sheet", "--tile-size", "48x27", "--frames", "2", "-o"};
    const auto run = [&](const std::string& output, std::vector<std::string> extra) {
        std::vector<std::string> arguments = sheet;
        arguments.push_back(folder.path(output));
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return runFractalume(arguments);
    };
    ASSERT_EQ(run("plain.png", {}).exitStatus, 0);
    const auto defaults = run("defaults.png", {"--preset", folder.path("defaults.json")});
    ASSERT_EQ(defaults.exitStatus, 0) << defaults.err;
    ASSERT_EQ(run("turned.png", {"--preset", folder.path("turned.json")}).exitStatus, 0);
    const host::Image plain = loadPng(folder.path("plain.png"));
    EXPECT_TRUE(probeSamePicture(plain, loadPng(folder.path("defaults.png")), kExactChannels));
    const host::Image turned = loadPng(folder.path("turned.png"));
    // Equal widths keep the fixed tile rectangle used below over the same tile in both sheets.
    ASSERT_EQ(turned.width(), plain.width());
    // The Lucy row (the first) sets no Hue of its own, so its tiles take the preset's turn.
    const host::RgbaF plainTile = meanColour(plain, 4, 4, 48, 27);
    const host::RgbaF turnedTile = meanColour(turned, 4, 4, 48, 27);
    // Adds up the change in the three channels, so a turn of hue counts even if it is spread
    // thinly: 0.02 in each gives 0.06, which passes the limit of 0.05.
    const float difference = std::abs(plainTile.r - turnedTile.r) + std::abs(plainTile.g - turnedTile.g) +
                             std::abs(plainTile.b - turnedTile.b);
    EXPECT_GT(difference, 0.05f);
}

struct BadPreset {
    const char* label;
    // Null means that no file is written, which gives the case of a missing preset.
    const char* contents;
    const char* expected;  // in the one line, after the file's name
};

class BadPresets : public ::testing::TestWithParam<BadPreset> {};

// Both commands must report a fault in the same words apart from their own name, and neither may
// leave an output. The output path is shared, so a file left by render would also fail the check
// for sheet.
TEST_P(BadPresets, FailWithOneLineNamingTheFileAndTheLine) {
    ScratchFolder folder;
    const std::string path = folder.path("bad.json");
    if (GetParam().contents)
        writeFile(path, GetParam().contents);
    for (const char* command : {"render", "sheet"}) {
        const auto result = runFractalume({command, "-o", folder.path("out.png"), "--preset", path});
        EXPECT_EQ(result.exitStatus, 1) << command;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        // The match starts at the program and command name and runs through the path into the
        // expected text, so nothing may be printed between them.
        EXPECT_NE(
            result.err.find("fractalume " + std::string(command) + ": preset '" + path + "'" + GetParam().expected),
            std::string::npos)
            << command << ": " << result.err;
        EXPECT_FALSE(std::filesystem::exists(folder.path("out.png"))) << command;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BadPresets,
    ::testing::Values(
        BadPreset{"UnknownName", "{\n  \"parameters\": {\n    \"Hue\": 0.1,\n    \"Glitter\": 0.5\n  }\n}\n",
                  " line 4: unknown parameter 'Glitter'; valid names: Lucy, "},
        BadPreset{"ValueNotANumber", "{\"parameters\": {\n\"Hue\": \"warm\"}}",
                  " line 2: the value of 'Hue' is not a number"},
        BadPreset{"NotJson", "{\"parameters\": {\n\"Hue\": 0.1,\n}}", " line 3: not valid JSON"},
        BadPreset{"NoParameters", "[1, 2]", ": not a preset"},
        BadPreset{"ParametersNotAnObject", "{\n\"parameters\": [0.5]}", " line 2: \"parameters\" is not an object"},
        BadPreset{"Missing", nullptr, ": cannot be read: No such file"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace fractalume::tool_tests
