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

// One row of the tables below: a command line that must fail, and how. The rows are positional
// aggregates, so the order of the members is part of every row; the two with defaults stand last
// so that most rows can stop after the message. A row that sets wholeLine has to write {} for the
// environment first.
struct BadInput {
    const char* name;
    // The subcommand has to come first in a row that has one, because the test compares the first
    // argument with the name that opens the error line.
    std::vector<std::string> arguments;  // "{dir}" stands for the scratch folder
    int exitStatus;
    const char* message;  // part of the one line, with "{dir}" replaced too
    // Entries have the form NAME=VALUE and are expanded like the arguments, so a row can point
    // PATH into the scratch folder.
    std::vector<std::string> environment = {};
    bool wholeLine = false;  // the message is the whole line, without its newline
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadInput. Without it a failing row would be shown as the raw bytes of the struct instead of its
// name.
void PrintTo(const BadInput& c, std::ostream* os) {
    *os << c.name;
}

// Takes the text by value and edits that copy, so the row itself keeps its placeholder. With the
// folder /tmp/x, "{dir}/adir.png/../good.png" becomes "/tmp/x/adir.png/../good.png"; text without
// a placeholder comes back unchanged.
std::string expand(std::string text, const std::string& folder) {
    // Some messages name two paths, so the search goes on until no placeholder is left. It starts
    // again from the front after each replacement, which ends only because the folder's own path
    // does not contain "{dir}". The 5 below is the length of that placeholder.
    for (auto at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}"))
        text.replace(at, 5, folder);
    return text;
}

// GoogleTest builds a new fixture object for each row, so every row gets its own folder member,
// filled by SetUp, and no row sees what an earlier one did. The two "before" members hold the
// state that the test compares with after the run.
class BadInputs : public ::testing::TestWithParam<BadInput> {
protected:
    // Makes every file the rows refer to, whichever row is running. A new file has to be made
    // before the snapshots at the end, or the test would count it as left behind by the run.
    void SetUp() override {
        // The text starts with the real eight-byte PNG signature and goes wrong only after it, so
        // looking at the first bytes is not enough to turn the file down; the decoder has to fail
        // on it.
        writeFile(folder.path("corrupt.png"), "\x89PNG\r\n\x1a\n this is not a picture");
        // An empty file has a message of its own, "the file is empty", apart from that of a
        // corrupt image.
        writeFile(folder.path("empty.png"), "");
        // The file exists, so the loader has to fail on its content; the row PluginMissing covers
        // a path that does not exist.
        writeFile(folder.path("notaplugin.so"), "plain text, not a shared library\n");
        writeFile(folder.path("notavideo.mov"), "plain text, not a video\n");
        // A folder whose name ends like a picture: as an output it has an accepted format, so the
        // complaint must be that it is a folder. It also serves as a detour, since
        // "{dir}/adir.png/../good.png" leads to good.png only while adir.png is a folder.
        std::filesystem::create_directory(folder.path("adir.png"));
        // Stays empty. The row FfmpegMissingForAVideo makes it the whole PATH, so ffmpeg is not
        // found there even on a machine that has it installed.
        std::filesystem::create_directory(folder.path("nothing-on-path"));
        // A valid picture with several parts to play: an input that an output must not replace, a
        // file standing where an output folder should be, and a file that exists but is no plugin.
        writePng(host::Image(16, 16, host::Rgba8{10, 20, 30, 255}), folder.path("good.png"));
        writeFile(folder.path("twice.json"), "{\"parameters\": {\n  \"Hue\": 0.1,\n  \"Hue\": 0.2\n}}\n");
        // To a JSON parser "Hue" and "hue" are two different keys, so this repeat shows only once
        // the keys are matched to parameter names without regard to case. It therefore has another
        // message than twice.json.
        writeFile(folder.path("twice-by-case.json"), "{\"parameters\": {\n  \"Hue\": 0.1,\n  \"hue\": 0.2\n}}\n");
        // A UTF-16 byte order mark followed by "{}" in two-byte characters. The length 6 has to be
        // given: built from the literal alone, the string would end at the first zero byte and
        // hold only three bytes.
        writeFile(folder.path("utf16.json"), std::string("\xff\xfe{\0}\0", 6));
        writeFile(folder.path("junk.json"), "{\"parameters\": {\"Hue\": 0.5}}\n}junk");
        std::filesystem::create_directory(folder.path("sq"));
        // The names fit the pattern sq/%03d.png, so the rows can name the same files either as a
        // sequence or as single pictures.
        for (const char* frame : {"001.png", "002.png", "003.png"})
            writePng(host::Image(16, 16, host::Rgba8{10, 20, 30, 255}), folder.path(std::string("sq/") + frame));
        // Taken last, when all the files above exist. This list holds names, so it shows files
        // that were added or removed; the snapshot of sq also holds the content of its frames.
        before = folder.entries();
        framesBefore = snapshotOf("sq");
    }
    // Pairs each file name in the subfolder with the file's whole content, so that two snapshots
    // differ when a frame is added, removed, renamed or rewritten with other bytes.
    std::vector<std::pair<std::string, std::string>> snapshotOf(const std::string& subfolder) const {
        std::vector<std::pair<std::string, std::string>> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path(subfolder)))
            files.emplace_back(entry.path().filename().string(), readFile(entry.path().string()));
        // A directory iterator gives its entries in no specified order; unsorted, two snapshots of
        // an unchanged folder could compare as different.
        std::sort(files.begin(), files.end());
        return files;
    }
    ScratchFolder folder;
    std::vector<std::string> before;
    std::vector<std::pair<std::string, std::string>> framesBefore;
};

// Runs one row and checks it from all sides. The checks are EXPECTs, so a row that fails one of
// them still reports the others, such as a wrong status together with a file left behind.
TEST_P(BadInputs, FailWithOneLineNamingTheProblemAndWriteNothing) {
    const BadInput& c = GetParam();
    // The rows are built before any scratch folder exists, so the real path can be put in only
    // here.
    std::vector<std::string> arguments, environment;
    for (const auto& argument : c.arguments)
        arguments.push_back(expand(argument, folder.root().string()));
    for (const auto& variable : c.environment)
        environment.push_back(expand(variable, folder.root().string()));
    const CommandResult result = runFractalume(arguments, environment);

    EXPECT_EQ(result.exitStatus, c.exitStatus) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << "not one line:\n" << result.err;
    // The start of the line up to and including the first ": ". In "fractalume render: size '0x90'
    // ..." that colon is at index 17, so 19 characters are kept, "fractalume render: ". With no ":
    // " at all, npos + 2 wraps round to 1, and the single character left matches neither form
    // below.
    const std::string voice = result.err.substr(0, result.err.find(": ") + 2);
    // The line may speak for the program as a whole or for the subcommand that was run, but not
    // for another subcommand or for a library that prints its own errors.
    EXPECT_TRUE(voice == "fractalume: " || voice == "fractalume " + arguments.front() + ": ") << result.err;
    // Whole-line rows pin the exact wording, including the hint at the end. The other rows look
    // for a fragment, which leaves room for text around it, such as a reason given by the system
    // or a library.
    if (c.wholeLine) {
        EXPECT_EQ(result.err, expand(c.message, folder.root().string()) + "\n");
    } else {
        EXPECT_NE(result.err.find(expand(c.message, folder.root().string())), std::string::npos)
            << "expected \"" << expand(c.message, folder.root().string()) << "\" in: " << result.err;
    }
    // Most rows name an output inside the folder, so a run that went ahead in spite of the
    // mistake, or left a temporary there, shows up as an extra name.
    EXPECT_EQ(folder.entries(), before) << "a failed run left or changed files";
    // Needed for the rows whose output falls on a frame of sq: an overwritten frame keeps its
    // name, and only its content gives it away.
    EXPECT_EQ(snapshotOf("sq"), framesBefore) << "a failed run changed the frames of sq";
}

// Holds the placeholder, not a real path; the test expands it with the other arguments. The file
// is not among those made by SetUp, so its appearance means that a run wrote something.
const std::string kOut = "{dir}/out.png";

// Rows for render, each matched by a fragment of the message. The function at the end names each
// test after its row instead of its index, so names must be unique within one suite and hold only
// letters, digits and underscores. In ZeroSize, "0x90" is a width of 0 and a height of 90, not a
// hexadecimal number.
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

// Rows for the other subcommands and for outputs that would replace their own input. The refusal
// has to go by the file meant and not by the spelling of its path: "{dir}/adir.png/../good.png"
// differs from "{dir}/good.png" as text, and the pattern sq/%03d.png covers sq/003.png without
// naming it. These count as wrong command lines, status 2, although every file involved is
// readable.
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

// Lines that say what to do: what a stray word most likely meant, outside text kept on its one
// line, what is wrong with a number or a file, and one line for two values of one parameter.
INSTANTIATE_TEST_SUITE_P(
    Messages, BadInputs,
    ::testing::Values(
        BadInput{"SetWithASpace",
                 {"render", "-o", kOut, "--set", "Hue", "0.3"},
                 2,
                 "fractalume render: unexpected argument '0.3'; did you mean --set Hue=0.3? (fractalume render --help)",
                 {},
                 true},
        BadInput{"AnimateWithASpace",
                 {"render", "-o", kOut, "--animate", "Hue", "0:1"},
                 2,
                 "fractalume render: unexpected argument '0:1'; did you mean --animate Hue=0:1? (fractalume render "
                 "--help)",
                 {},
                 true},
        BadInput{"OutputWithoutItsOption",
                 {"render", "{dir}/x.png"},
                 2,
                 "fractalume render: unexpected argument '{dir}/x.png'; did you mean -o {dir}/x.png? (fractalume "
                 "render --help)",
                 {},
                 true},
        BadInput{"PluginWithoutItsOption",
                 {"info", "{dir}/notaplugin.so"},
                 2,
                 "fractalume info: unexpected argument '{dir}/notaplugin.so'; did you mean --plugin "
                 "{dir}/notaplugin.so? (fractalume info --help)",
                 {},
                 true},
        BadInput{"UnknownShortOption",
                 {"render", "-o", kOut, "-q"},
                 2,
                 "fractalume render: unknown option -q (fractalume render --help)",
                 {},
                 true},
        BadInput{"ShortOptionInTheWrongCase",
                 {"render", "-o", kOut, "-H"},
                 2,
                 "fractalume render: unknown option -H; did you mean -h? (fractalume render --help)",
                 {},
                 true},
        BadInput{"ControlCharacterInAnInputName",
                 {"render", "-i", "{dir}/in\x01put.png", "-o", kOut},
                 1,
                 "fractalume render: cannot read '{dir}/in\\u0001put.png': No such file or directory",
                 {},
                 true},
        BadInput{"NewlineInAnOutputName",
                 {"render", "-o", "{dir}/a\nb.jpg"},
                 2,
                 "fractalume render: output '{dir}/a\\u000ab.jpg': unknown format; use .png, a pattern such as "
                 "frames/%04d.png, or .mp4, .mov, .mkv, .webm or .gif",
                 {},
                 true},
        BadInput{"NumberNearerToZeroThanAFloat",
                 {"render", "-o", kOut, "--set", "Hue=1e-50"},
                 2,
                 "fractalume render: --set Hue: '1e-50' is nearer to 0 than a float holds (about 1.2e-38); for zero "
                 "write 0",
                 {},
                 true},
        BadInput{"NumberLargerThanAFloat",
                 {"render", "-o", kOut, "--set", "Hue=1e39"},
                 2,
                 "fractalume render: --set Hue: '1e39' is larger than a float holds (about 3.4e38)",
                 {},
                 true},
        BadInput{"InfiniteNumber",
                 {"render", "-o", kOut, "--animate", "Hue=0:-inf"},
                 2,
                 "fractalume render: --animate Hue: '-inf' is infinite; give a finite number",
                 {},
                 true},
        BadInput{"Utf16Preset",
                 {"render", "-o", kOut, "--preset", "{dir}/utf16.json"},
                 1,
                 "fractalume render: preset '{dir}/utf16.json': the file is UTF-16 text; save it as UTF-8",
                 {},
                 true},
        BadInput{"PresetWithAKeyTwice",
                 {"render", "-o", kOut, "--preset", "{dir}/twice.json"},
                 1,
                 "fractalume render: preset '{dir}/twice.json' line 3: 'Hue' is given twice; keep one",
                 {},
                 true},
        BadInput{"PresetNamingAParameterTwice",
                 {"sheet", "-o", kOut, "--preset", "{dir}/twice-by-case.json"},
                 1,
                 "fractalume sheet: preset '{dir}/twice-by-case.json' line 3: 'hue' names 'Hue' again; keep one",
                 {},
                 true},
        BadInput{"BrokenPresetSaidInFull",
                 {"render", "-o", kOut, "--preset", "{dir}/junk.json"},
                 1,
                 "fractalume render: preset '{dir}/junk.json' line 2: not valid JSON: syntax error while parsing "
                 "value - unexpected '}'; expected end of input",
                 {},
                 true},
        BadInput{"SetAndAnimateOneParameter",
                 {"render", "-o", kOut, "--set", "Hue=0.3", "--animate", "hue=0:1"},
                 2,
                 "fractalume render: --set Hue and --animate hue both give 'Hue'; keep one",
                 {},
                 true},
        BadInput{"EmptySize",
                 {"render", "-o", kOut, "--size", ""},
                 2,
                 "fractalume render: size '' is not WIDTHxHEIGHT (for example 1280x720)",
                 {},
                 true},
        BadInput{"EmptyTileSize",
                 {"sheet", "-o", kOut, "--tile-size", ""},
                 2,
                 "fractalume sheet: size '' is not WIDTHxHEIGHT (for example 1280x720)",
                 {},
                 true},
        BadInput{"EmptyPlugin",
                 {"render", "-o", kOut, "--plugin", ""},
                 2,
                 "fractalume render: --plugin '' names no file; give the plugin's path, or leave --plugin out for the "
                 "Fractalume plugin",
                 {},
                 true},
        BadInput{"EmptyPluginInSheet",
                 {"sheet", "-o", kOut, "--plugin", ""},
                 2,
                 "fractalume sheet: --plugin '' names no file; give the plugin's path, or leave --plugin out for the "
                 "Fractalume plugin",
                 {},
                 true},
        BadInput{"EmptyPluginInInfo",
                 {"info", "--plugin", ""},
                 2,
                 "fractalume info: --plugin '' names no file; give the plugin's path, or leave --plugin out for the "
                 "Fractalume plugin",
                 {},
                 true},
        BadInput{"EmptyPluginInPreview",
                 {"preview", "--plugin", ""},
                 2,
                 "fractalume preview: --plugin '' names no file; give the plugin's path, or leave --plugin out for "
                 "the Fractalume plugin",
                 {},
                 true},
        BadInput{"EmptyPluginOptionInCheck",
                 {"check", "--plugin", ""},
                 2,
                 "fractalume check: --plugin '' names no file; give the path of the plugin to check",
                 {},
                 true},
        BadInput{"EmptyPluginWordInCheck",
                 {"check", ""},
                 2,
                 "fractalume check: plugin '' names no file; give the path of the plugin to check",
                 {},
                 true},
        BadInput{"EmptyProfile",
                 {"render", "-o", kOut, "--profile", ""},
                 2,
                 "fractalume render: --profile '' is neither core nor compat",
                 {},
                 true},
        BadInput{"CheckWithoutAPlugin",
                 {"check"},
                 2,
                 "fractalume check: the plugin to check (FILE or --plugin FILE) is required (fractalume check --help)",
                 {},
                 true},
        BadInput{"CheckWithThePluginTwice",
                 {"check", "{dir}/a.so", "--plugin", "{dir}/b.so"},
                 2,
                 "fractalume check: the plugin is given twice; give it as a word or with --plugin (fractalume check "
                 "--help)",
                 {},
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fractalume::tool_tests
