// Every mistake a person can make: one line on standard error that names the problem, a
// non-zero exit status (2 for a wrong command line, 1 for an input or a machine that fails),
// and nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "tests/support/ToolTestSupport.h"

namespace fractalume::tool_tests {
namespace {

struct BadInput {
    const char* name;
    std::vector<std::string> arguments;  // "{dir}" stands for the scratch folder
    int exitStatus;
    const char* message;  // part of the one line, with "{dir}" replaced too
    std::vector<std::string> environment = {};
};

void PrintTo(const BadInput& c, std::ostream* os) {
    *os << c.name;
}

std::string expand(std::string text, const std::string& folder) {
    for (auto at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}"))
        text.replace(at, 5, folder);
    return text;
}

class BadInputs : public ::testing::TestWithParam<BadInput> {
protected:
    void SetUp() override {
        writeFile(folder.path("corrupt.png"), "\x89PNG\r\n\x1a\n this is not a picture");
        writeFile(folder.path("empty.png"), "");
        writeFile(folder.path("notaplugin.so"), "plain text, not a shared library\n");
        writeFile(folder.path("notavideo.mov"), "plain text, not a video\n");
        std::filesystem::create_directory(folder.path("adir.png"));
        std::filesystem::create_directory(folder.path("nothing-on-path"));
        writePng(host::Image(16, 16, host::Rgba8{10, 20, 30, 255}), folder.path("good.png"));
        std::filesystem::create_directory(folder.path("sq"));
        for (const char* frame : {"001.png", "002.png", "003.png"})
            writePng(host::Image(16, 16, host::Rgba8{10, 20, 30, 255}), folder.path(std::string("sq/") + frame));
        before = folder.entries();
        framesBefore = snapshotOf("sq");
    }
    std::vector<std::pair<std::string, std::string>> snapshotOf(const std::string& subfolder) const {
        std::vector<std::pair<std::string, std::string>> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path(subfolder)))
            files.emplace_back(entry.path().filename().string(), readFile(entry.path().string()));
        std::sort(files.begin(), files.end());
        return files;
    }
    ScratchFolder folder;
    std::vector<std::string> before;
    std::vector<std::pair<std::string, std::string>> framesBefore;
};

TEST_P(BadInputs, FailWithOneLineNamingTheProblemAndWriteNothing) {
    const BadInput& c = GetParam();
    std::vector<std::string> arguments, environment;
    for (const auto& argument : c.arguments)
        arguments.push_back(expand(argument, folder.root().string()));
    for (const auto& variable : c.environment)
        environment.push_back(expand(variable, folder.root().string()));
    const CommandResult result = runFractalume(arguments, environment);

    EXPECT_EQ(result.exitStatus, c.exitStatus) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << "not one line:\n" << result.err;
    const std::string voice = result.err.substr(0, result.err.find(": ") + 2);
    EXPECT_TRUE(voice == "fractalume: " || voice == "fractalume " + arguments.front() + ": ") << result.err;
    EXPECT_NE(result.err.find(expand(c.message, folder.root().string())), std::string::npos)
        << "expected \"" << expand(c.message, folder.root().string()) << "\" in: " << result.err;
    EXPECT_EQ(folder.entries(), before) << "a failed run left or changed files";
    EXPECT_EQ(snapshotOf("sq"), framesBefore) << "a failed run changed the frames of sq";
}

const std::string kOut = "{dir}/out.png";

INSTANTIATE_TEST_SUITE_P(
    Render, BadInputs,
    ::testing::Values(
        BadInput{"MissingInput",
                 {"render", "-i", "{dir}/missing.png", "-o", kOut},
                 1,
                 "cannot read '{dir}/missing.png': No such file or directory"},
        BadInput{"InputIsAFolder", {"render", "-i", "{dir}", "-o", kOut}, 1, "it is a folder"},
        BadInput{"CorruptImage", {"render", "-i", "{dir}/corrupt.png", "-o", kOut}, 1, "{dir}/corrupt.png"},
        BadInput{"EmptyImage",
                 {"render", "-i", "{dir}/empty.png", "-o", kOut},
                 1,
                 "cannot read '{dir}/empty.png': the file is empty"},
        BadInput{
            "SequenceMatchingNothing", {"render", "-i", "{dir}/shot%03d.png", "-o", kOut}, 1, "no file matches it"},
        BadInput{"ZeroSize", {"render", "-o", kOut, "--size", "0x90"}, 2, "size '0x90' has a zero dimension"},
        BadInput{"SizeThatIsNotASize", {"render", "-o", kOut, "--size", "large"}, 2, "is not WIDTHxHEIGHT"},
        BadInput{"SizeAboveWhatGlAllows",
                 {"render", "-o", kOut, "--size", "99999x16"},
                 2,
                 "size 99999x16 is larger than this OpenGL allows"},
        BadInput{"UnknownParameter",
                 {"render", "-o", kOut, "--set", "Sparkle=1"},
                 2,
                 "unknown parameter 'Sparkle'; valid names: Lucy, Tile Shuffle, Hue, Beat Pulse, Fly-Eye"},
        BadInput{"UnknownParameterToAnimate",
                 {"render", "-o", kOut, "--animate", "Sparkle=0:1"},
                 2,
                 "unknown parameter 'Sparkle'"},
        BadInput{"ParameterIndexOutOfRange",
                 {"render", "-o", kOut, "--set", "15=0.5"},
                 2,
                 "parameter index 15 is out of range"},
        BadInput{"ValueThatIsNotANumber",
                 {"render", "-o", kOut, "--set", "Hue=lots"},
                 2,
                 "--set Hue: 'lots' is not a number"},
        BadInput{"SettingWithoutValue", {"render", "-o", kOut, "--set", "Hue"}, 2, "is not NAME=VALUE"},
        BadInput{"RampWithoutEnd", {"render", "-o", kOut, "--animate", "Hue=0"}, 2, "is not NAME=FROM:TO"},
        BadInput{"RampEndThatIsNotANumber", {"render", "-o", kOut, "--animate", "Hue=0:x"}, 2, "'x' is not a number"},
        BadInput{"ZeroFrames", {"render", "-o", kOut, "--frames", "0"}, 2, "--frames must be at least 1"},
        // A missing output folder is made (OutputFolderTest); one that is a file cannot be.
        BadInput{"OutputFolderIsAFile",
                 {"render", "-o", "{dir}/good.png/out.png"},
                 1,
                 "cannot write '{dir}/good.png/out.png': '{dir}/good.png' is not a folder"},
        BadInput{"OutputIsAFolder", {"render", "-o", "{dir}/adir.png"}, 1, "it is a folder"},
        BadInput{"OutputOfUnknownFormat", {"render", "-o", "{dir}/out.txt"}, 2, "unknown format"},
        BadInput{"BrokenFramePattern", {"render", "-o", "{dir}/f%s.png"}, 2, "is not a frame pattern"},
        BadInput{"FramePatternNotPng", {"render", "-o", "{dir}/f%03d.jpg"}, 2, "written as PNG"},
        BadInput{"FfmpegMissingForAVideo",
                 {"render", "-o", "{dir}/out.mp4", "--frames", "2", "--size", "32x32"},
                 1,
                 "the 'ffmpeg' program is not installed",
                 {"PATH={dir}/nothing-on-path"}},
        BadInput{"NotAPlugin",
                 {"render", "-o", kOut, "--plugin", "{dir}/notaplugin.so"},
                 1,
                 "cannot load plugin '{dir}/notaplugin.so'"},
        BadInput{"PluginMissing",
                 {"render", "-o", kOut, "--plugin", "{dir}/none.so"},
                 1,
                 "cannot load plugin '{dir}/none.so': No such file or directory"},
        BadInput{"UnknownProfile",
                 {"render", "-o", kOut, "--profile", "metal"},
                 2,
                 "--profile 'metal' is neither core nor compat"},
        BadInput{"UnknownOption", {"render", "-o", kOut, "--sparkle"}, 2, "--sparkle"},
        BadInput{"NoOutput", {"render"}, 2, "--output is required"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    OtherCommands, BadInputs,
    ::testing::Values(
        BadInput{"NoSubcommand", {}, 2, "subcommand"},
        BadInput{"CheckNotAPlugin", {"check", "{dir}/notaplugin.so"}, 1, "cannot load plugin '{dir}/notaplugin.so'"},
        BadInput{"InfoNotAPlugin", {"info", "--plugin", "{dir}/good.png"}, 1, "cannot load plugin '{dir}/good.png'"},
        BadInput{"SheetNotPng", {"sheet", "-o", "{dir}/sheet.jpg"}, 2, "unknown format"},
        BadInput{"SheetZeroTile", {"sheet", "-o", "{dir}/sheet.png", "--tile-size", "0x9"}, 2, "zero dimension"},
        BadInput{"RenderOutputIsInput",
                 {"render", "-i", "{dir}/good.png", "-o", "{dir}/good.png"},
                 2,
                 "would replace the input"},
        BadInput{"RenderOutputIsInputByAnotherName",
                 {"render", "-i", "{dir}/good.png", "-o", "{dir}/adir.png/../good.png"},
                 2,
                 "would replace the input"},
        // A still that is one frame of a sequence, and a sequence one of whose frames is the still.
        BadInput{"RenderOutputIsAFrameOfTheInput",
                 {"render", "-i", "{dir}/sq/%03d.png", "-o", "{dir}/sq/003.png"},
                 2,
                 "the output '{dir}/sq/003.png' would replace the input '{dir}/sq/%03d.png'; choose another output "
                 "name"},
        BadInput{"RenderFramesWouldReplaceTheInput",
                 {"render", "-i", "{dir}/sq/002.png", "-o", "{dir}/sq/%03d.png", "--frames", "5"},
                 2,
                 "the output '{dir}/sq/%03d.png' would replace the input '{dir}/sq/002.png'; choose another output "
                 "name"},
        BadInput{"RenderFramesOverTheInputFramesByAnotherName",
                 {"render", "-i", "{dir}/sq/%03d.png", "-o", "{dir}/adir.png/../sq/%3d.png", "--frames", "5"},
                 2,
                 "would replace the input '{dir}/sq/%03d.png'"},
        BadInput{"SheetOutputIsInput",
                 {"sheet", "-i", "{dir}/good.png", "-o", "{dir}/good.png"},
                 2,
                 "would replace the input"},
        BadInput{"SheetMissingInput",
                 {"sheet", "-o", "{dir}/sheet.png", "-i", "{dir}/missing.png"},
                 1,
                 "No such file or directory"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fractalume::tool_tests
