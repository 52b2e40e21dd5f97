// The module in the programs people use, run as they are: ffmpeg's frei0r filter, melt's
// frei0r.fractalume and GStreamer's frei0r-filter-fractalume, found through FREI0R_PATH. Every
// frame they write is compared byte for byte with `fractalume render` of the same card, size,
// values and frame count, as RGB (what render's PNGs hold).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/TestCard.h"
#include "tests/frei0r/Frei0rTestSupport.h"

namespace fractalume::frei0r_tests {
namespace {

// How a program is told the values: by the parameter's name or by its position.
enum class Addressing { ByName, ByPosition };

// Builds the list from index 0 to the highest one set, whatever the order of the settings. Values
// 0.9 at index 0 and 0.3 at index 2 give "0.900000|0.000000|0.300000". std::to_string keeps six
// decimals, so a setting with more would reach ffmpeg rounded and no longer match render's.
std::string ffmpegParams(const std::vector<Setting>& settings) {
    // ffmpeg takes the values by position only, every one up to the last set.
    std::vector<double> values = {0, 0, 0, 0, 0.5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Stays at -1 when nothing is set, so the loop below makes no pass and the text is empty.
    int last = -1;
    for (const auto& setting : settings) {
        // A position that is not set keeps its default from the list above, so filling the gaps
        // changes nothing; position 4 needs its 0.5 for that. The index must lie between 0 and 14,
        // as nothing checks it here.
        values[static_cast<std::size_t>(setting.index)] = setting.value;
        last = std::max(last, setting.index);
    }
    std::string text;
    for (int i = 0; i <= last; ++i)
        text += (i ? "|" : "") + std::to_string(values[static_cast<std::size_t>(i)]);
    return text;
}

// The addressing has no name here because it makes no difference: the values go by position in any
// case. Without settings filter_params is left out, and the filter runs at its defaults.
std::vector<std::string> ffmpegCommand(const std::string& card, const std::string& output,
                                       const std::vector<Setting>& settings, Addressing) {
    // format=rgba comes first so that the conversion to the module's pixel layout happens in a
    // known place, ahead of the filter.
    std::string filter = "format=rgba,frei0r=filter_name=fractalume";
    if (!settings.empty())
        filter += ":filter_params=" + ffmpegParams(settings);
    // -loop 1 repeats the still picture without end, and -frames:v is what stops the run after
    // kFrames. The output is bare RGB frames one after the other, the layout of renderReference.
    return {"ffmpeg", "-nostdin",  "-hide_banner",          "-loglevel", "error", "-y", "-loop",    "1",        "-i",
            card,     "-frames:v", std::to_string(kFrames), "-vf",       filter,  "-f", "rawvideo", "-pix_fmt", "rgb24",
            output};
}

// consumerProperties: more of the consumer's properties, e.g. real_time=-4 for four frame threads.
std::vector<std::string> meltCommand(const ScratchFolder& folder, const std::string& card, const std::string& output,
                                     const std::vector<Setting>& settings, Addressing addressing, int width = kWidth,
                                     int height = kHeight, const std::vector<std::string>& consumerProperties = {}) {
    // A profile of the card's own size, so that MLT scales nothing.
    const std::string profile = folder.path("profile");
    // Square pixels and a display aspect equal to the width over the height describe the same
    // shape, so there is no reason to stretch the card. The file is written again at each call, so
    // two commands from one folder share the size written last.
    tool_tests::writeFile(
        profile, "description=test\nframe_rate_num=30\nframe_rate_den=1\nwidth=" + std::to_string(width) +
                     "\nheight=" + std::to_string(height) +
                     "\nprogressive=1\nsample_aspect_num=1\nsample_aspect_den=1\n"
                     "display_aspect_num=" +
                     std::to_string(width) + "\ndisplay_aspect_den=" + std::to_string(height) + "\ncolorspace=709\n");
    // out= names the last frame, counted from 0 and included, so 29 gives thirty frames.
    std::vector<std::string> command = {
        "melt",    "-silent",          "-quiet", "-profile", profile, card, "out=" + std::to_string(kFrames - 1),
        "-attach", "frei0r.fractalume"};
    // These must follow -attach directly, as melt gives a NAME=VALUE to the service named before
    // it. Hue at 0.3 becomes "Hue=0.300000" by name and "2=0.300000" by position.
    for (const auto& setting : settings)
        command.push_back((addressing == Addressing::ByName ? setting.name : std::to_string(setting.index)) + "=" +
                          std::to_string(setting.value));
    command.insert(command.end(), {"-consumer", "avformat:" + output, "f=rawvideo", "pix_fmt=rgb24"});
    // Placed after -consumer so that they belong to the consumer and not to the filter.
    command.insert(command.end(), consumerProperties.begin(), consumerProperties.end());
    return command;
}

// GStreamer names a property after the parameter: lower case, spaces as dashes.
std::string gstProperty(const std::string& name) {
    // "Tile Shuffle" becomes "tile-shuffle". The cast to unsigned char is needed because
    // std::tolower is undefined for negative values, which a plain char can hold.
    std::string property;
    for (char c : name)
        property += c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return property;
}

// Gives the pipeline without the program's name, so that several can be joined in one command
// line.
std::vector<std::string> gstBranch(const std::string& card, const std::string& output,
                                   const std::vector<Setting>& settings) {
    // pngdec delivers a single picture; imagefreeze repeats it and num-buffers ends the stream
    // after kFrames. Conversion to RGBA happens once, ahead of the repeating.
    std::vector<std::string> branch = {"filesrc",
                                       "location=" + card,
                                       "!",
                                       "pngdec",
                                       "!",
                                       "videoconvert",
                                       "!",
                                       "video/x-raw,format=RGBA",
                                       "!",
                                       "imagefreeze",
                                       "num-buffers=" + std::to_string(kFrames),
                                       "!",
                                       "frei0r-filter-fractalume"};
    // Properties belong to the element they follow, so they have to come before the next "!".
    for (const auto& setting : settings)
        branch.push_back(gstProperty(setting.name) + "=" + std::to_string(setting.value));
    // GStreamer pads RGB rows to a multiple of 4 bytes. The widths used here, 128 and 100 pixels,
    // make 384 and 300 bytes, so the file holds no padding and can be compared directly.
    branch.insert(branch.end(),
                  {"!", "videoconvert", "!", "video/x-raw,format=RGB", "!", "filesink", "location=" + output});
    return branch;
}

std::vector<std::string> gstCommand(const std::string& card, const std::string& output,
                                    const std::vector<Setting>& settings, Addressing) {
    std::vector<std::string> command = {"gst-launch-1.0", "-q"};
    const auto branch = gstBranch(card, output, settings);
    command.insert(command.end(), branch.begin(), branch.end());
    return command;
}

// The label becomes the test's name. It is kept apart from the program because melt is run twice,
// once with each way of addressing.
struct ProgramCase {
    const char* label;
    const char* program;
    Addressing addressing;
};

class RealProgramTest : public ::testing::TestWithParam<ProgramCase> {
protected:
    // A skip in SetUp keeps the test's body from running. The module is looked at first, since a
    // sanitizer build rules out every program whether it is installed or not.
    void SetUp() override {
        if (moduleUnderSanitizer())
            GTEST_SKIP() << "a sanitizer build of the module cannot load into an uninstrumented program";
        if (!programAvailable(GetParam().program))
            GTEST_SKIP() << GetParam().program << " is not installed (scripts/setup-deps installs it)";
    }

    // ffmpeg and melt are picked by name and anything else is run as GStreamer, so a new program
    // in the list of cases needs a branch of its own here.
    std::vector<std::string> command(const std::string& card, const std::string& output,
                                     const std::vector<Setting>& settings, int width, int height) const {
        // Made a std::string so that == compares the text and not two pointers.
        const std::string program = GetParam().program;
        if (program == "ffmpeg")
            return ffmpegCommand(card, output, settings, GetParam().addressing);
        // melt also needs the folder, for its profile file, and is the one command here that is
        // told the size; the others take it from the card.
        if (program == "melt")
            return meltCommand(folder_, card, output, settings, GetParam().addressing, width, height);
        return gstCommand(card, output, settings, GetParam().addressing);
    }

    CommandResult run(const std::string& card, const std::vector<Setting>& settings, const std::string& output,
                      const std::vector<std::string>& environment = {}, int width = kWidth, int height = kHeight) {
        const std::vector<std::string> arguments = command(card, output, settings, width, height);
        // runMelt has to know the output file, because whether anything was written there decides
        // if the run is made again.
        if (GetParam().program == std::string("melt"))
            return runMelt(arguments, output, environment);
        return runProgram(arguments, environment);
    }

    // Runs the program and returns all the bytes it wrote. Failures are recorded with EXPECT,
    // since a function that returns a value cannot use ASSERT; the caller then compares whatever
    // was read.
    std::vector<std::uint8_t> runThrough(const std::string& card, const std::vector<Setting>& settings,
                                         const std::string& outputName,
                                         const std::vector<std::string>& environment = {}, int width = kWidth,
                                         int height = kHeight) {
        const std::string output = folder_.path(outputName);
        const CommandResult result = run(card, settings, output, environment, width, height);
        EXPECT_EQ(result.exitStatus, 0) << GetParam().program << ": " << result.err;
        const std::string bytes = tool_tests::readFile(output);
        EXPECT_FALSE(bytes.empty()) << GetParam().program << " wrote nothing and said: " << result.err;
        // The string's chars may be signed; converting each to uint8_t gives the written byte
        // back, so that -56 becomes 200.
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    }

    ScratchFolder folder_;
};

TEST_P(RealProgramTest, FramesMatchRenderWithTheValuesSet) {
    const std::string card = writeCard(folder_);
    const auto expected = renderReference(folder_, card, movingSettings());
    // The values must change the picture, or the comparison would prove nothing about them.
    const auto defaults = renderReference(folder_, card, {});
    ASSERT_NE(expected, defaults);
    // Compares the first 27648 bytes with the last 27648, the first frame with the thirtieth. If
    // they were equal, frames drawn out of turn could go unseen.
    ASSERT_NE(std::vector<std::uint8_t>(expected.begin(), expected.begin() + kRgbFrameBytes),
              std::vector<std::uint8_t>(expected.end() - kRgbFrameBytes, expected.end()))
        << "the values chosen do not animate the picture";

    const auto seen = runThrough(card, movingSettings(), "out.rgb");
    EXPECT_EQ(firstDifference(seen, expected), "");
}

TEST_P(RealProgramTest, FramesMatchRenderAtTheDefaults) {
    const std::string card = writeCard(folder_);
    // No values are passed at all, so the picture also depends on the program leaving the module's
    // defaults as they are.
    const auto seen = runThrough(card, {}, "defaults.rgb");
    EXPECT_EQ(firstDifference(seen, renderReference(folder_, card, {})), "");
}

TEST_P(RealProgramTest, AModuleReachedThroughALinkFindsItsPlugin) {
    // The usual ways to add a filter: a link in a FREI0R_PATH folder, and a link in
    // ~/.frei0r-1/lib/ with no FREI0R_PATH, where the programs look by themselves.
    const std::string card = writeCard(folder_);
    // Drawn once, as both places must give the same frames.
    const auto expected = renderReference(folder_, card, movingSettings());
    const auto pathFolder = folder_.root() / "path-folder";
    const auto home = folder_.root() / "home";
    std::filesystem::create_directories(pathFolder);
    std::filesystem::create_directories(home / ".frei0r-1" / "lib");
    std::filesystem::create_symlink(moduleFile(), pathFolder / "fractalume.so");
    std::filesystem::create_symlink(moduleFile(), home / ".frei0r-1" / "lib" / "fractalume.so");
    // In the second entry FREI0R_PATH stands without a value, which removes it; otherwise
    // runProgram would name the module's real folder and the link would not be needed. HOME points
    // into the scratch folder, so the lookup under ~ meets this link and not the user's own files.
    const std::vector<std::pair<const char*, std::vector<std::string>>> places = {
        {"a FREI0R_PATH folder", {"FREI0R_PATH=" + pathFolder.string()}},
        {"~/.frei0r-1/lib", {"FREI0R_PATH", "HOME=" + home.string()}},
    };
    // The trace adds the place to a failure's message, since both passes run the same check.
    for (const auto& [place, environment] : places) {
        SCOPED_TRACE(place);
        EXPECT_EQ(firstDifference(runThrough(card, movingSettings(), "linked.rgb", environment), expected), "");
    }
}

// One parameterised test with two outcomes: ffmpeg must fail with a message that tells the user
// what to do, while melt and GStreamer must give render's frames at the same size.
TEST_P(RealProgramTest, AtAWidthWhoseRowsFfmpegPadsFfmpegIsRefusedWithTheWayRoundItAndTheOthersAreExact) {
    // 100 RGBA pixels are 400 bytes, not a multiple of the 64 that ffmpeg 5.1 pads rows to.
    constexpr int kOddWidth = 100, kOddHeight = 56;
    const std::string card = writeCard(folder_, kOddWidth, kOddHeight);
    const std::string output = folder_.path("odd.rgb");
    // run and not runThrough, which would record ffmpeg's expected failure as an error.
    const CommandResult result = run(card, movingSettings(), output, {}, kOddWidth, kOddHeight);
    if (std::string(GetParam().program) == "ffmpeg") {
        EXPECT_NE(result.exitStatus, 0);
        EXPECT_NE(result.err.find("frei0r fractalume: cannot make an instance: ffmpeg 5.1 and older hand frei0r "
                                  "filters rows padded to 64 bytes, and rows 100 pixels wide are not"),
                  std::string::npos)
            << result.err;
        // The crop in the advice carries the numbers of this very frame, so the check shows that
        // the line is made from the size asked for.
        EXPECT_NE(result.err.find("pad=ceil(iw/16)*16:ih,frei0r=fractalume:...,crop=100:56:0:0"), std::string::npos)
            << result.err;
        // ffmpeg was refused, so there are no frames to compare.
        return;
    }
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    const std::string bytes = tool_tests::readFile(output);
    // The frame size is given because it is not the default: 100 × 56 × 3 = 16800 bytes.
    EXPECT_EQ(firstDifference(std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
                              renderReference(folder_, card, movingSettings()),
                              static_cast<std::size_t>(kOddWidth) * kOddHeight * 3),
              "");
}

// ffmpeg appears by position and GStreamer by name alone because their command builders ignore the
// addressing; melt takes both and is listed for each.
INSTANTIATE_TEST_SUITE_P(Programs, RealProgramTest,
                         ::testing::Values(ProgramCase{"ffmpeg_by_position", "ffmpeg", Addressing::ByPosition},
                                           ProgramCase{"melt_by_name", "melt", Addressing::ByName},
                                           ProgramCase{"melt_by_position", "melt", Addressing::ByPosition},
                                           ProgramCase{"gstreamer_by_name", "gst-launch-1.0", Addressing::ByName}),
                         [](const auto& info) { return std::string(info.param.label); });

// Needs gst-inspect-1.0 as well as gst-launch-1.0, so it checks for both instead of using the
// fixture above.
class GStreamerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (moduleUnderSanitizer())
            GTEST_SKIP() << "a sanitizer build of the module cannot load into an uninstrumented program";
        if (!programAvailable("gst-launch-1.0") || !programAvailable("gst-inspect-1.0"))
            GTEST_SKIP() << "GStreamer's tools are not installed (scripts/setup-deps installs them)";
    }
    ScratchFolder folder_;
};

TEST_F(GStreamerTest, InspectListsTheElementWithEveryParameterAndItsExplanation) {
    // A registry of its own, so that an older scan of the folder is not what is shown.
    const std::vector<std::string> environment = {"GST_REGISTRY=" + folder_.path("registry.bin")};
    // The first run fills the new registry by scanning, and the second one below uses the same
    // file.
    const CommandResult list = runProgram({"gst-inspect-1.0", "frei0r"}, environment);
    ASSERT_EQ(list.exitStatus, 0) << list.err;
    EXPECT_NE(list.out.find("frei0r-filter-fractalume"), std::string::npos) << list.out;

    const CommandResult element = runProgram({"gst-inspect-1.0", "frei0r-filter-fractalume"}, environment);
    ASSERT_EQ(element.exitStatus, 0) << element.err;
    EXPECT_NE(element.out.find("Fractalume / Voronoi / FlyEye"), std::string::npos) << element.out;
    // Eight of the parameters, each with the first words of its explanation and not the whole
    // text.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"lucy", "strength of the travelling ripple rings"},
        {"tile-shuffle", "jumps the cells of a 16 × 16 grid"},
        {"beat-pulse", "zoom towards the centre, up to 1.6×"},
        {"fly-eye", "at rest at 0.5"},
        {"cell-spin", "number (3..30) and rotation of the Voronoi cells"},
        {"hbars-speed", "how fast the horizontal bars swing"},
        {"vbars-count", "number of vertical bars"},
        {"trails", "persistence of the feedback trails"},
    };
    // The space after the name makes it match as a whole word's end, so a longer name that merely
    // begins with it does not count.
    for (const auto& [property, explanation] : expected)
        EXPECT_NE(element.out.find(property + " "), std::string::npos) << property << " missing in\n" << element.out;
    // gst-inspect prints a property's text after a colon, so the ": " in front ties the words to
    // the beginning of an explanation.
    for (const auto& [property, explanation] : expected)
        EXPECT_NE(element.out.find(": " + explanation), std::string::npos) << explanation << " missing";
    const auto fly = element.out.find("fly-eye");
    // Asserted because the position is used next, and substr throws when it is npos.
    ASSERT_NE(fly, std::string::npos);
    // The search starts at fly-eye, which passes over the defaults printed for the properties
    // before it.
    EXPECT_NE(element.out.find("Default:             0.5", fly), std::string::npos) << element.out.substr(fly, 400);
}

TEST_F(GStreamerTest, PipelinesRunningAtOnceGiveTheFramesOfEachAlone) {
    // Three pipelines in one process, each with its own instance and values, stream on threads
    // of their own, so their frames reach the module's render thread interleaved.
    const std::string card = writeCard(folder_);
    const std::vector<std::vector<Setting>> runs = {
        movingSettings(),
        {{"Hue", 2, 0.3}, {"VBars Count", 11, 0.5}, {"VBars Level", 12, 0.4}, {"VBars Speed", 13, 0.6}},
        {{"Lucy", 0, 0.9}, {"Trails", 14, 0.8}, {"Tile Shuffle", 1, 0.2}},
    };
    // No "!" stands between one branch's filesink and the next one's filesrc, so gst-launch reads
    // them as separate chains and runs them together in one process.
    std::vector<std::string> command = {"gst-launch-1.0", "-q"};
    for (std::size_t i = 0; i < runs.size(); ++i) {
        // Each pipeline writes to a file of its own, run0.rgb to run2.rgb, so the results can be
        // told apart.
        const auto branch = gstBranch(card, folder_.path("run" + std::to_string(i) + ".rgb"), runs[i]);
        command.insert(command.end(), branch.begin(), branch.end());
    }
    const CommandResult result = runProgram(command);
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    // Each file is held against a render with the same values; frames or values swapped between
    // pipelines would show in at least two of them.
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const std::string bytes = tool_tests::readFile(folder_.path("run" + std::to_string(i) + ".rgb"));
        EXPECT_EQ(firstDifference(std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
                                  renderReference(folder_, card, runs[i])),
                  "")
            << "pipeline " << i;
    }
}

// A copy of the module wrapping a plugin whose parameters are named "", "Level", "Level" and
// "level" (red = the first, green = the third, blue = the fourth), laid out as in a build tree.
class SameNamesInProgramsTest : public ::testing::Test {
protected:
    // The module looks for a plugin that bears its own file name, so both copies are called
    // same_names.so: the module in frei0r/ and the plugin in the folder above.
    void SetUp() override {
        if (moduleUnderSanitizer())
            GTEST_SKIP() << "a sanitizer build of the module cannot load into an uninstrumented program";
        std::filesystem::create_directories(folder_.root() / "frei0r");
        std::filesystem::copy_file(moduleFile(), folder_.root() / "frei0r" / "same_names.so");
        std::filesystem::copy_file(SAME_NAMES_PLUGIN, folder_.root() / "same_names.so");
        // FREI0R_PATH here takes the place of the one runProgram sets, so the programs find the
        // copy. The registry of its own keeps an earlier scan from answering.
        environment_ = {"FREI0R_PATH=" + (folder_.root() / "frei0r").string(),
                        "GST_REGISTRY=" + folder_.path("registry.bin")};
    }

    // The first pixel of the one RGB frame a program wrote.
    std::vector<std::uint8_t> firstPixel(const std::string& output) const {
        const std::string bytes = tool_tests::readFile(output);
        // A file shorter than three bytes gives a shorter vector, which fails the comparison
        // instead of reading past the end.
        return std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + std::min<std::size_t>(3, bytes.size()));
    }

    ScratchFolder folder_;
    std::vector<std::string> environment_;
};

TEST_F(SameNamesInProgramsTest, GStreamerListsEveryParameterAndSetsEachByItsOwnName) {
    if (!programAvailable("gst-launch-1.0") || !programAvailable("gst-inspect-1.0"))
        GTEST_SKIP() << "GStreamer's tools are not installed (scripts/setup-deps installs them)";
    // The element is named after the module's file, with the underscore of same_names turned into
    // a dash.
    const CommandResult inspect = runProgram({"gst-inspect-1.0", "frei0r-filter-same-names"}, environment_);
    ASSERT_EQ(inspect.exitStatus, 0) << inspect.err;
    // The two spaces before and the one after matter: "  level " cannot match inside "  level-2 ",
    // so each of the four must be listed in its own right.
    for (const char* property : {"parameter-1 ", "level ", "level-2 ", "level-3 "})
        EXPECT_NE(inspect.out.find(std::string("  ") + property), std::string::npos) << property << " missing in\n"
                                                                                     << inspect.out;
    const std::string output = folder_.path("out.rgb");
    // Green's parameter, level-2, is set to 0 and the three others to 1. If level-2 were taken for
    // level, or the two shared a property, the colours would come out differently.
    const CommandResult run = runProgram(
        {"gst-launch-1.0", "-q", "videotestsrc", "num-buffers=1", "!", "video/x-raw,format=RGBA,width=16,height=8", "!",
         "frei0r-filter-same-names", "parameter-1=1", "level=1", "level-2=0", "level-3=1", "!", "videoconvert", "!",
         "video/x-raw,format=RGB", "!", "filesink", "location=" + output},
        environment_);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    // Red comes from parameter-1, green from level-2 and blue from level-3; level drives no
    // colour.
    EXPECT_EQ(firstPixel(output), (std::vector<std::uint8_t>{255, 0, 255}));
}

TEST_F(SameNamesInProgramsTest, MeltSetsEachParameterByItsOwnName) {
    if (!programAvailable("melt"))
        GTEST_SKIP() << "melt is not installed (scripts/setup-deps installs it)";
    const std::string profile = folder_.path("profile");
    // The frame is 16x8, hence the display aspect of 2 to 1 with square pixels.
    tool_tests::writeFile(profile,
                          "description=test\nframe_rate_num=30\nframe_rate_den=1\nwidth=16\nheight=8\n"
                          "progressive=1\nsample_aspect_num=1\nsample_aspect_den=1\n"
                          "display_aspect_num=2\ndisplay_aspect_den=1\ncolorspace=709\n");
    const std::string output = folder_.path("out.rgb");
    // out=0 makes the first frame the last one too, so a single frame is written. Names with a
    // space, such as "Parameter 1=1", are one argument each. The values are those of the GStreamer
    // test, so the same pixel is expected.
    const CommandResult run = runMelt({"melt", "-silent", "-quiet", "-profile", profile, "color:black", "out=0",
                                       "-attach", "frei0r.same_names", "Parameter 1=1", "Level=1", "Level 2=0",
                                       "level 3=1", "-consumer", "avformat:" + output, "f=rawvideo", "pix_fmt=rgb24"},
                                      output, environment_);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(firstPixel(output), (std::vector<std::uint8_t>{255, 0, 255}));
}

TEST(MeltFrameThreadsTest, SeveralFrameThreadsAreNamedInOneLineAndOneFrameThreadIsExact) {
    if (moduleUnderSanitizer() || !programAvailable("melt"))
        GTEST_SKIP() << "needs melt and a module built without sanitizers";
    ScratchFolder folder;
    const std::string card = writeCard(folder);
    const auto expected = renderReference(folder, card, movingSettings());
    // Cuts a run into whole frames of 27648 bytes so that they can be searched one by one; a piece
    // left over at the end is dropped.
    const auto framesOf = [](const std::vector<std::uint8_t>& run) {
        std::vector<std::vector<std::uint8_t>> frames;
        for (std::size_t at = 0; at + kRgbFrameBytes <= run.size(); at += kRgbFrameBytes)
            frames.emplace_back(run.begin() + static_cast<long>(at),
                                run.begin() + static_cast<long>(at + kRgbFrameBytes));
        return frames;
    };
    const auto rendered = framesOf(expected);
    const std::string warning = "frei0r fractalume: MLT is drawing the filter on several frame threads";

    // Four frame threads: one instance each, so each frame is the frame its instance has come to,
    // one of render's from no later than its own.
    const std::string four = folder.path("four.rgb");
    // In MLT the size of real_time is the number of frame threads, and the minus sign means that
    // no frame is dropped, so all thirty are still written.
    const CommandResult parallel = runMelt(
        meltCommand(folder, card, four, movingSettings(), Addressing::ByName, kWidth, kHeight, {"real_time=-4"}), four);
    ASSERT_EQ(parallel.exitStatus, 0) << parallel.err;
    // The first and the last place found are the same when the text occurs once. They are also the
    // same, both npos, when it is absent, so the next check is needed to show that it was said.
    EXPECT_EQ(parallel.err.find(warning), parallel.err.rfind(warning)) << "said more than once:\n" << parallel.err;
    EXPECT_NE(parallel.err.find(warning + ", each with an instance of its own, so each instance's clocks and "
                                          "trails see only some of the frames; render with one frame thread (melt: "
                                          "real_time=-1 on the consumer"),
              std::string::npos)
        << parallel.err;
    const std::string fourBytes = tool_tests::readFile(four);
    const auto seen = framesOf(std::vector<std::uint8_t>(fourBytes.begin(), fourBytes.end()));
    // Ensures that no frame was lost, and keeps i below within the range of both lists.
    ASSERT_EQ(seen.size(), rendered.size());
    // The run must really have been affected, or the warning would have been given for nothing.
    EXPECT_NE(seen, rendered);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // An instance that is handed frames 0, 4 and 8 draws render's frames 0, 1 and 2, so frame
        // 8 is found at 2, and 2 is not above 8. The search returns the first match, so for frames
        // that look alike the lowest position counts.
        const auto found = std::find(rendered.begin(), rendered.end(), seen[i]);
        // Asserted first, because the distance computed on the next line would mean nothing for a
        // frame that was not found.
        ASSERT_NE(found, rendered.end()) << "frame " << i << " is none of render's";
        EXPECT_LE(static_cast<std::size_t>(found - rendered.begin()), i) << "frame " << i;
    }

    // What the line says to set: one frame thread, every frame render's.
    const std::string one = folder.path("one.rgb");
    const CommandResult single = runMelt(
        meltCommand(folder, card, one, movingSettings(), Addressing::ByName, kWidth, kHeight, {"real_time=-1"}), one);
    ASSERT_EQ(single.exitStatus, 0) << single.err;
    // With one frame thread the module has nothing to say at all, so any line that begins with its
    // name fails.
    EXPECT_EQ(single.err.find("frei0r fractalume"), std::string::npos) << single.err;
    const std::string oneBytes = tool_tests::readFile(one);
    EXPECT_EQ(firstDifference(std::vector<std::uint8_t>(oneBytes.begin(), oneBytes.end()), expected), "");
}

TEST(FfmpegOddWidthTest, PaddingTheWidthToSixteenAndCroppingBackGivesRenderOfThePaddedFrameCropped) {
    if (moduleUnderSanitizer() || !programAvailable("ffmpeg"))
        GTEST_SKIP() << "needs ffmpeg and a module built without sanitizers";
    // 100 rounded up to a multiple of 16 is 112, whose rows are 448 bytes, 7 times 64.
    constexpr int kOddWidth = 100, kPaddedWidth = 112, kOddHeight = 56;
    constexpr std::size_t kOddRowBytes = std::size_t{kOddWidth} * 3, kPaddedRowBytes = std::size_t{kPaddedWidth} * 3;
    ScratchFolder folder;
    const std::string card = writeCard(folder, kOddWidth, kOddHeight);
    // What pad makes of the card: black, opaque columns on the right.
    const host::Image small = host::makeTestCard(kOddWidth, kOddHeight);
    // Starts out filled with opaque black, so the twelve columns that the copy below leaves alone
    // are already what pad adds.
    host::Image padded(kPaddedWidth, kOddHeight, host::Rgba8{0, 0, 0, 255});
    // Copied row by row because the rows differ in length, 400 bytes against 448; one copy of the
    // whole block would slant the picture.
    for (int y = 0; y < kOddHeight; ++y)
        std::copy_n(small.data() + static_cast<std::size_t>(y) * kOddWidth * 4, kOddWidth * 4,
                    padded.data() + static_cast<std::size_t>(y) * kPaddedWidth * 4);
    const std::string paddedCard = folder.path("padded.png");
    tool_tests::writePng(padded, paddedCard);

    // The reference is drawn from the padded card because the filter sees 112 columns. A render of
    // the 100 pixel card would lay the effect out over another width.
    const auto paddedFrames = renderReference(folder, paddedCard, movingSettings());
    std::vector<std::uint8_t> expected;
    // Walks through the rows of all frames at once, 30 × 56 = 1680 of them, since frames follow
    // each other without a gap. Of the 336 bytes in each row the first 300 are kept, as crop does.
    for (std::size_t row = 0; row < paddedFrames.size() / kPaddedRowBytes; ++row) {
        const auto start = paddedFrames.begin() + static_cast<long>(row * kPaddedRowBytes);
        expected.insert(expected.end(), start, start + static_cast<long>(kOddRowBytes));
    }
    const std::string output = folder.path("out.rgb");
    // pad puts the picture at the left edge by default, so cropping from 0:0 takes away just the
    // added columns. The order is fixed: padding has to come before the filter and cropping after
    // it.
    const CommandResult result =
        runProgram({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-loop", "1", "-i", card,
                    "-frames:v", std::to_string(kFrames), "-vf",
                    "format=rgba,pad=ceil(iw/16)*16:ih,frei0r=filter_name=fractalume:filter_params=" +
                        ffmpegParams(movingSettings()) + ",crop=100:56:0:0",
                    "-f", "rawvideo", "-pix_fmt", "rgb24", output});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const std::string bytes = tool_tests::readFile(output);
    EXPECT_EQ(firstDifference(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), expected,
                              static_cast<std::size_t>(kOddWidth) * kOddHeight * 3),
              "");
}

TEST(Frei0rErrorsInProgramsTest, FfmpegReportsAMissingPluginInOneLineAndFailsTheFilter) {
    if (moduleUnderSanitizer() || !programAvailable("ffmpeg"))
        GTEST_SKIP() << "needs ffmpeg and a module built without sanitizers";
    ScratchFolder folder;
    const std::string card = writeCard(folder);
    // One picture is enough and the output goes to the null muxer, since the run is meant to end
    // before any frame is drawn.
    const CommandResult result = runProgram({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-i",
                                             card, "-vf", "frei0r=filter_name=fractalume", "-f", "null", "-"},
                                            {"FRACTALUME_FREI0R_PLUGIN=" + folder.path("missing.so")});
    EXPECT_NE(result.exitStatus, 0);
    // The newline at the end is part of the search, so the module's message has to stop after the
    // reason.
    EXPECT_NE(result.err.find("frei0r fractalume: cannot make an instance: FRACTALUME_FREI0R_PLUGIN names '" +
                              folder.path("missing.so") + "', which is not a file\n"),
              std::string::npos)
        << result.err;
}

TEST(Frei0rErrorsInProgramsTest, FfmpegReportsAMachineWithoutEglInOneLineAndFailsTheFilter) {
    if (moduleUnderSanitizer() || !programAvailable("ffmpeg"))
        GTEST_SKIP() << "needs ffmpeg and a module built without sanitizers";
    ScratchFolder folder;
    const std::string card = writeCard(folder);
    // libglvnd finds no EGL driver at all, as on a machine without one.
    const CommandResult result = runProgram({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-i",
                                             card, "-vf", "frei0r=filter_name=fractalume", "-f", "null", "-"},
                                            {"__EGL_VENDOR_LIBRARY_FILENAMES=" + folder.path("no-vendor.json")});
    EXPECT_NE(result.exitStatus, 0);
    // The text after the last colon is left open, as it depends on what EGL answers.
    EXPECT_NE(result.err.find("frei0r fractalume: cannot make an instance: cannot create an EGL context: "),
              std::string::npos)
        << result.err;
    // A crash would also give a status other than 0, so the absence of this word is checked on its
    // own.
    EXPECT_EQ(result.err.find("Segmentation"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace fractalume::frei0r_tests
