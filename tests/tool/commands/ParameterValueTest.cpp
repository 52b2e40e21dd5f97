// The values that reach a plugin, from --set, --animate and presets alike: one warning line for a
// value outside a parameter's range (which is still sent, as a host sends it), the plugin's
// refusal checked for every value, ramped or not, presets held to --set's rules, and parameters
// whose values are not numbers (text, file) left alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/ToolTestSupport.h"

namespace fractalume::tool_tests {
namespace {

// Counts newline characters, so "a\n" gives 1 and an unterminated "a" gives 0. The tests below
// that expect exactly 1 therefore also fail for a message that lacks its final newline.
int lineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Cuts the text at its newlines and keeps, in order and without the newline, the lines that hold
// the marker ": warning: ". Empty text gives an empty list.
std::vector<std::string> warningLines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
        // find gives npos when the last line has no newline, and min turns that into the text's
        // size. Left as npos, end + 1 would wrap to 0 and the loop would start over without end.
        end = std::min(text.find('\n', start), text.size());
        // The search runs on past this line, so a hit counts only if it starts before end. A
        // marker in a later line lies beyond end, and npos is never less than it.
        if (text.find(": warning: ", start) < end)
            lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

// One way of giving Hue a value outside 0 to 1: either arguments carries it or preset does, and
// the other is left empty or null.
struct OutOfRange {
    // Becomes the test's name through the generator below, so it must be unique and hold only
    // letters, digits and underscores.
    const char* label;
    std::vector<std::string> arguments;  // after render -o OUT
    const char* preset;                  // written to look.json and passed with --preset, or null
    // Left empty for the preset case, whose source holds the scratch folder's path and is put
    // together in the test.
    const char* source;                  // what the warning names first
    // The number as the warning prints it, not as it was typed: "Hue=2.0" is reported as 2.
    const char* value;
};

class OutOfRangeValues : public ::testing::TestWithParam<OutOfRange> {};

// Three frames are rendered and one warning is expected, so a warning repeated for each frame
// would fail here.
TEST_P(OutOfRangeValues, RenderAndWarnOnceNamingTheParameterItsRangeAndWhatThePluginKeeps) {
    ScratchFolder folder;
    std::vector<std::string> arguments = {"render", "-o", folder.path("out.png"), "--size", "64x36", "--frames", "3"};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    std::string source = GetParam().source;
    if (GetParam().preset) {
        writeFile(folder.path("look.json"), GetParam().preset);
        arguments.insert(arguments.end(), {"--preset", folder.path("look.json")});
        source = "preset '" + folder.path("look.json") + "'";
    }
    const CommandResult result = runFractalume(arguments);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_TRUE(std::filesystem::exists(folder.path("out.png")));
    const std::vector<std::string> warnings = warningLines(result.err);
    // Has to stop the test on failure, since warnings[0] is read next and an empty list has no
    // such element.
    ASSERT_EQ(warnings.size(), 1u) << result.err;
    // The whole line is compared, with 'Hue' fixed: the case that types "hue=-0.5" must still be
    // answered with the parameter's own spelling.
    EXPECT_EQ(warnings[0], "fractalume render: warning: " + source + ": 'Hue' " + GetParam().value +
                               " is outside its range 0 to 1; the plugin keeps it unclamped");
}

// Each ramp has one end inside the range and one outside, and the warning must name the outer one:
// 0.2:1.5 gives 1.5, and -3:0.5 gives -3. The preset also sets Trails to 0.5, which must add no
// second warning.
INSTANTIATE_TEST_SUITE_P(
    Sources, OutOfRangeValues,
    ::testing::Values(OutOfRange{"SetAbove", {"--set", "Hue=2.0"}, nullptr, "--set", "2"},
                      OutOfRange{"SetBelow", {"--set", "hue=-0.5"}, nullptr, "--set", "-0.5"},
                      OutOfRange{"RampEnd", {"--animate", "Hue=0.2:1.5"}, nullptr, "--animate", "1.5"},
                      OutOfRange{"RampStart", {"--animate", "Hue=-3:0.5"}, nullptr, "--animate", "-3"},
                      OutOfRange{"Preset", {}, R"({"parameters": {"Hue": 1.25, "Trails": 0.5}})", "", "1.25"}),
    [](const auto& info) { return std::string(info.param.label); });

// The ends of a range belong to it: exactly 0 and exactly 1 are given through --set, --animate and
// a preset, and none may warn.
TEST(InRangeValues, GiveNoWarning) {
    ScratchFolder folder;
    writeFile(folder.path("look.json"), R"({"parameters": {"Hue": 1, "Trails": 0}})");
    const CommandResult result =
        runFractalume({"render", "-o", folder.path("out.png"), "--size", "64x36", "--frames", "2", "--set", "Lucy=0",
                       "--animate", "Cell Spin=0:1", "--preset", folder.path("look.json")});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err.find("warning"), std::string::npos) << result.err;
}

// The same value, 20, arrives once as a constant and once as the end of a ramp that starts at 0.
// Both runs must fail with the same words and leave no picture, so a check of the ramp's start
// alone would not do.
TEST(PluginRefusal, HoldsForRampedValuesAsForSetValues) {
    ScratchFolder folder;
    const std::vector<std::string> start = {
        "render", "--plugin", textParameterPlugin(), "-o", folder.path("out.png"), "--size", "32x32", "--frames", "4"};
    for (const std::vector<std::string>& value :
         {std::vector<std::string>{"--set", "Gain=20"}, std::vector<std::string>{"--animate", "Gain=0:20"}}) {
        std::vector<std::string> arguments = start;
        arguments.insert(arguments.end(), value.begin(), value.end());
        const CommandResult result = runFractalume(arguments);
        EXPECT_EQ(result.exitStatus, 1) << value[0] << ": " << result.err;
        EXPECT_EQ(lineCount(result.err), 1) << result.err;
        EXPECT_NE(result.err.find("the plugin refused the value 20"), std::string::npos) << result.err;
        EXPECT_FALSE(std::filesystem::exists(folder.path("out.png"))) << value[0];
    }
}

// The misspellings differ in kind: letters swapped and the capital lost, a letter dropped, the end
// cut off. Each must still lead to one suggestion, followed by the list of valid names.
TEST(UnknownParameter, NamesTheNearestValidName) {
    for (const auto& [typed, meant] :
         {std::pair{"trials", "Trails"}, std::pair{"Cel Spin", "Cell Spin"}, std::pair{"Hu", "Hue"}}) {
        const CommandResult result =
            runFractalume({"render", "-o", "/tmp/never.png", "--set", std::string(typed) + "=0.2"});
        EXPECT_EQ(result.exitStatus, 2);
        EXPECT_NE(result.err.find("unknown parameter '" + std::string(typed) + "'; did you mean '" + meant +
                                  "'? valid names: Lucy, "),
                  std::string::npos)
            << result.err;
    }
    // A suggestion is made only for a near miss; "Sparkle" resembles no parameter closely enough
    // to get one.
    const CommandResult farOff = runFractalume({"render", "-o", "/tmp/never.png", "--set", "Sparkle=0.2"});
    EXPECT_EQ(farOff.err.find("did you mean"), std::string::npos) << farOff.err;
}

// Effects with text and file parameters: the values of those are addresses of strings, so float
// bits sent to one would have the plugin read a wild address.
class TextParameters : public ::testing::Test {
protected:
    // gtest builds a new fixture object for every test, so no test finds the out.png of another.
    ScratchFolder folder;
};

TEST_F(TextParameters, InfoShowsTheTextDefaultAndThatTheyAreLeftOut) {
    const CommandResult result = runFractalume({"info", "--plugin", textParameterPlugin()});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    // The spaces between the columns are matched exactly, so a change to the column widths of info
    // must be made here too.
    EXPECT_NE(result.out.find("Caption              text        \"hello\"  -"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("(not in sheets or panels)"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("   0.500"), std::string::npos)
        << "the number parameter keeps its default: " << result.out;
}

TEST_F(TextParameters, RenderAndSheetRunAndLeaveThemAlone) {
    const CommandResult render = runFractalume({"render", "--plugin", textParameterPlugin(), "-o",
                                                folder.path("out.png"), "--size", "32x32", "--set", "Gain=0.8"});
    ASSERT_EQ(render.exitStatus, 0) << render.err;
    // Gain was set to 0.8, and 0.8 x 255 = 204 is the red expected at the centre; the tolerance of
    // 1 allows for rounding.
    const host::Image picture = loadPng(folder.path("out.png"));
    // Gain is red; the caption kept its default, so blue is lit.
    EXPECT_NEAR(picture.pixel(16, 16).r, 204, 1);
    EXPECT_NEAR(picture.pixel(16, 16).b, 153, 1);

    const CommandResult sheet = runFractalume({"sheet", "--plugin", textParameterPlugin(), "-o",
                                               folder.path("sheet.png"), "--tile-size", "32x18", "--frames", "1"});
    ASSERT_EQ(sheet.exitStatus, 0) << sheet.err;
    const host::Image sheetPicture = loadPng(folder.path("sheet.png"));
    // A row is a tile, two lines of labels and gaps: under twice the tile height, less than two rows.
    EXPECT_LT(sheetPicture.height(), 2 * 2 * 18) << "one row, for Gain alone";
    // The count takes in Gain only, leaving out the text and file parameters. The plural after 1
    // is part of the text matched.
    EXPECT_NE(sheet.err.find("1 parameters x 5 values"), std::string::npos) << sheet.err;
}

TEST_F(TextParameters, SetAndAnimateOnThemAreRefusedWithOneLine) {
    for (const std::vector<std::string>& value :
         {std::vector<std::string>{"--set", "Caption=0.5"}, std::vector<std::string>{"--set", "image=1"},
          std::vector<std::string>{"--animate", "Caption=0:1"}}) {
        std::vector<std::string> arguments = {"render", "--plugin", textParameterPlugin(), "-o", folder.path("out.png"),
                                              "--size", "32x32"};
        arguments.insert(arguments.end(), value.begin(), value.end());
        const CommandResult result = runFractalume(arguments);
        // A bad value on the command line ends with status 2, while the same fault inside a preset
        // file, further down, ends with 1.
        EXPECT_EQ(result.exitStatus, 2) << value[1] << ": " << result.err;
        EXPECT_EQ(lineCount(result.err), 1) << result.err;
        // The kind of parameter comes just before this text and is left out, so that one check
        // serves text and file parameters alike.
        EXPECT_NE(result.err.find("parameter, which takes no number"), std::string::npos) << result.err;
    }
    writeFile(folder.path("look.json"), R"({"parameters": {"Caption": 0.5}})");
    const CommandResult preset = runFractalume({"render", "--plugin", textParameterPlugin(), "-o",
                                                folder.path("out.png"), "--preset", folder.path("look.json")});
    EXPECT_EQ(preset.exitStatus, 1) << preset.err;
    EXPECT_NE(preset.err.find(" line 1: 'Caption' is a text parameter, which takes no number"), std::string::npos)
        << preset.err;
    EXPECT_FALSE(std::filesystem::exists(folder.path("out.png")));
}

// Presets under --set's rules, and files that once crashed the parser or cut its message short.
struct HostilePreset {
    const char* label;
    // A std::string because one case holds a real NUL byte, at which a plain C string would end
    // and lose the junk after it.
    std::string contents;
    std::string expected;  // in the one line, after "preset 'FILE'"
};

class HostilePresets : public ::testing::TestWithParam<HostilePreset> {};

// Both commands get the same file and must give the same message, which shows that render and
// sheet hold presets to the same rules.
TEST_P(HostilePresets, FailWithOneLineNamingTheFileAndTheLine) {
    ScratchFolder folder;
    const std::string path = folder.path("bad.json");
    writeFile(path, GetParam().contents);
    for (const char* command : {"render", "sheet"}) {
        const auto result = runFractalume({command, "-o", folder.path("out.png"), "--preset", path});
        // Failure output is cut to 300 characters here and below, because one case has a key of
        // 100000 characters that a faulty message might repeat in full.
        EXPECT_EQ(result.exitStatus, 1) << command << ": " << result.err.substr(0, 300);
        EXPECT_EQ(lineCount(result.err), 1) << result.err.substr(0, 300);
        EXPECT_LT(result.err.size(), 400u) << "a long key is cut in the message";
        // The expected text must follow the quoted path directly, but what comes after it is left
        // open, such as the rest of the valid names.
        EXPECT_NE(result.err.find("preset '" + path + "'" + GetParam().expected), std::string::npos)
            << command << ": " << result.err.substr(0, 300);
        EXPECT_FALSE(std::filesystem::exists(folder.path("out.png"))) << command;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, HostilePresets,
    ::testing::Values(HostilePreset{"BeyondAFloat", "{\"parameters\": {\n  \"Hue\": 1e39\n}}",
                                    " line 2: the value of 'Hue', 1e+39, is larger than a float holds (about 3.4e38)"},
                      HostilePreset{"BeyondADouble", "{\"parameters\": {\n  \"Hue\": 1e400\n}}",
                                    " line 2: not valid JSON: number overflow parsing '1e400'"},
                      HostilePreset{"NulInAKey", std::string("{\"parameters\": {\"Hu\\u0000e\": 0.5}}"),
                                    " line 1: unknown parameter 'Hu\\u0000e'; did you mean 'Hue'? valid names: Lucy, "},
                      HostilePreset{"JunkAfterANul", std::string("{\"parameters\": {\"Hue\": 0.5}}\n") + '\0' + "junk",
                                    " line 2: not valid JSON: a NUL byte in the text"},
                      HostilePreset{"JunkAfterTheDocument", "{\"parameters\": {\"Hue\": 0.5}}\n}junk",
                                    " line 2: not valid JSON: syntax error while parsing value"},
                      HostilePreset{"ThirtyThousandSpacesBeforeTheColon",
                                    "{\"parameters\":{\"Bogus\"" + std::string(30000, ' ') + ":0}}",
                                    " line 1: unknown parameter 'Bogus'; valid names: Lucy, "},
                      HostilePreset{"AHundredKilobyteKey",
                                    "{\"parameters\":{\n\"" + std::string(100000, 'k') + "\":0}}",
                                    " line 2: unknown parameter 'kkkkkkkkkk"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace fractalume::tool_tests
