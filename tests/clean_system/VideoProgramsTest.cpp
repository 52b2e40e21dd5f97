// The frei0r filter in the programs a user installs by name next to the package (ffmpeg, melt,
// GStreamer), run as that user with no FREI0R_PATH: each finds the filter in the package's own
// folder and writes the frames the installed `fractalume render` writes for the same card,
// values and frame count. And the filter the way a user adds one of their own, by a link in
// ~/.frei0r-1/lib/.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/TestCard.h"
#include "tests/clean_system/CleanRoot.h"
#include "tests/support/ToolTestSupport.h"

namespace fractalume::clean_system_tests {
namespace {

constexpr int kWidth = 128;
constexpr int kHeight = 72;
constexpr int kFrames = 20;

struct Setting {
    const char* name;
    int index;
    double value;
};

// Values that move the picture from frame to frame, trails among them.
const std::vector<Setting> kSettings = {
    {"Lucy", 0, 0.6}, {"Cell Spin", 7, 0.4}, {"HBars Count", 8, 0.5}, {"HBars Speed", 10, 0.3}, {"Trails", 14, 0.5}};

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string ffmpegCommand(const std::string& folder) {
    std::vector<double> values = {0, 0, 0, 0, 0.5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (const auto& setting : kSettings)
        values[static_cast<std::size_t>(setting.index)] = setting.value;
    std::string params;
    for (std::size_t i = 0; i <= 14; ++i)
        params += (i ? "|" : "") + number(values[i]);
    return "ffmpeg -nostdin -hide_banner -loglevel error -y -loop 1 -i " + folder + "/card.png -frames:v " +
           std::to_string(kFrames) + " -vf 'format=rgba,frei0r=fractalume:" + params + "' -f rawvideo -pix_fmt rgb24 " +
           folder + "/out.rgb";
}

std::string meltCommand(const std::string& folder) {
    const std::string profile =
        "printf 'description=test\\nframe_rate_num=30\\nframe_rate_den=1\\nwidth=" + std::to_string(kWidth) +
        "\\nheight=" + std::to_string(kHeight) +
        "\\nprogressive=1\\nsample_aspect_num=1\\nsample_aspect_den=1\\n"
        "display_aspect_num=16\\ndisplay_aspect_den=9\\ncolorspace=709\\n' >" +
        folder + "/profile";
    std::string melt = "melt -silent -quiet -profile " + folder + "/profile " + folder +
                       "/card.png out=" + std::to_string(kFrames - 1) + " -attach frei0r.fractalume";
    for (const auto& setting : kSettings)
        melt += " " + quoted(std::string(setting.name) + "=" + number(setting.value));
    melt += " -consumer avformat:" + folder + "/out.rgb f=rawvideo pix_fmt=rgb24";
    // MLT 7.12's avformat consumer now and then ends before its first frame (a race in its start),
    // and melt then exits 0 with an empty file or waits forever. Such a run is made again, up to
    // three times, as the tests outside the root do (tests/frei0r/Frei0rTestSupport.h, runMelt).
    const std::string output = folder + "/out.rgb";
    return profile + " || exit 1; for attempt in 1 2 3; do rm -f " + output + "; timeout -k 5 30 " + melt +
           "; status=$?; test -s " + output +
           " && break; test $status = 0 || test $status = 124 || break; done; "
           "exit $status";
}

std::string gstCommand(const std::string& folder) {
    std::string command = "gst-launch-1.0 -q filesrc location=" + folder +
                          "/card.png ! pngdec ! videoconvert ! video/x-raw,format=RGBA ! imagefreeze num-buffers=" +
                          std::to_string(kFrames) + " ! frei0r-filter-fractalume";
    for (const auto& setting : kSettings) {
        std::string property;
        for (const char* c = setting.name; *c; ++c)
            property += *c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
        command += " " + property + "=" + number(setting.value);
    }
    return command + " ! videoconvert ! video/x-raw,format=RGB ! filesink location=" + folder + "/out.rgb";
}

// Writes the card into a fresh folder of the user's and renders it there with the installed
// command: the frames as RGB, what the programs are asked to write.
std::string cardAndReference(const std::string& name, std::vector<std::uint8_t>& reference,
                             const Root& root = rootFolder()) {
    std::string folder = userFolder(name, root);
    tool_tests::writePng(host::makeTestCard(kWidth, kHeight), outside(folder + "/card.png", root).string());
    std::string command = "mkdir " + folder + "/reference && fractalume render -i " + folder + "/card.png -o " +
                          folder + "/reference/%03d.png --frames " + std::to_string(kFrames);
    for (const auto& setting : kSettings)
        command += " --set " + quoted(std::string(setting.name) + "=" + number(setting.value));
    const auto rendered = asUser(command, root);
    EXPECT_EQ(rendered.exitStatus, 0) << rendered.output;
    reference.clear();
    for (int frame = 0; frame < kFrames && rendered.exitStatus == 0; ++frame) {
        char file[32];
        std::snprintf(file, sizeof file, "/reference/%03d.png", frame);
        const auto image = tool_tests::loadPng(outside(folder + file, root).string());
        for (std::size_t i = 0; i + 3 < image.bytes().size(); i += 4)
            reference.insert(reference.end(), image.bytes().begin() + static_cast<long>(i),
                             image.bytes().begin() + static_cast<long>(i) + 3);
    }
    return folder;
}

std::string firstDifference(const std::string& seen, const std::vector<std::uint8_t>& expected) {
    const std::size_t frameBytes = static_cast<std::size_t>(kWidth) * kHeight * 3;
    if (seen.size() != expected.size())
        return std::to_string(seen.size()) + " bytes where " + std::to_string(expected.size()) + " were expected";
    for (std::size_t i = 0; i < seen.size(); ++i)
        if (static_cast<std::uint8_t>(seen[i]) != expected[i])
            return "frame " + std::to_string(i / frameBytes) + " differs first at byte " +
                   std::to_string(i % frameBytes);
    return "";
}

struct ProgramCase {
    const char* label;
    std::string (*command)(const std::string& folder);
};

void PrintTo(const ProgramCase& programCase, std::ostream* out) {
    *out << programCase.label;
}

class InstalledProgramTest : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(InstalledProgramTest, FindsTheFilterInThePackagesFolderAndDrawsWhatRenderDraws) {
    ASSERT_NO_FATAL_FAILURE(installPackage());
    ASSERT_NO_FATAL_FAILURE(installVideoPrograms());
    std::vector<std::uint8_t> reference;
    const std::string folder = cardAndReference(GetParam().label, reference);
    ASSERT_FALSE(reference.empty());

    // env -i in the root: no FREI0R_PATH, as a user's shell has none.
    const std::string command = GetParam().command(folder);
    const auto ran = asUser(command);
    ASSERT_EQ(ran.exitStatus, 0) << command << "\n" << ran.output;
    EXPECT_EQ(firstDifference(package_tests::readFile(outside(folder + "/out.rgb")), reference), "") << command;
}

INSTANTIATE_TEST_SUITE_P(Programs, InstalledProgramTest,
                         ::testing::Values(ProgramCase{"ffmpeg", ffmpegCommand}, ProgramCase{"melt", meltCommand},
                                           ProgramCase{"gstreamer", gstCommand}),
                         [](const auto& info) { return std::string(info.param.label); });

// The package and ffmpeg alone, each installed by name, as a user who wants the filter in ffmpeg
// installs them: ffmpeg's own dependencies do not bring libEGL, so the package must.
TEST(FfmpegAloneTest, FindsTheFilterAndDrawsWhatRenderDraws) {
    const OwnRoot root("ffmpeg-alone");
    ASSERT_EQ(root.failure(), "");
    ASSERT_NO_FATAL_FAILURE(installPackage(root.path()));
    const auto installed = aptGet("install ffmpeg", root.path());
    ASSERT_EQ(installed.exitStatus, 0) << installed.output;
    std::vector<std::uint8_t> reference;
    const std::string folder = cardAndReference("ffmpeg-alone", reference, root.path());
    ASSERT_FALSE(reference.empty());

    const std::string command = ffmpegCommand(folder);
    const auto ran = asUser(command, root.path());
    ASSERT_EQ(ran.exitStatus, 0) << command << "\n" << ran.output;
    EXPECT_EQ(firstDifference(package_tests::readFile(outside(folder + "/out.rgb", root.path())), reference), "");
}

// A user's own build of the module, linked into ~/.frei0r-1/lib/ (where ffmpeg and MLT look for
// a user's filters), with the package's own filter gone. It needs the module to find its plugin
// beside the file the link points to.
TEST(UserInstallTest, ALinkInTheUsersFrei0rFolderDrawsWhatRenderDraws) {
    ASSERT_NO_FATAL_FAILURE(installPackage());
    ASSERT_NO_FATAL_FAILURE(installVideoPrograms());
    std::vector<std::uint8_t> reference;
    const std::string folder = cardAndReference("user-link", reference);
    ASSERT_FALSE(reference.empty());
    // The package's Depends stay installed: what a user who builds it has too.
    ASSERT_NO_FATAL_FAILURE(removePackage());

    const std::string build = folder + "/build";
    std::filesystem::create_directories(outside(build + "/frei0r"));
    std::filesystem::copy_file(FRACTALUME_BUILT_FREI0R_MODULE, outside(build + "/frei0r/fractalume.so"));
    std::filesystem::copy_file(FRACTALUME_PLUGIN, outside(build + "/QIRVFractalume.so"));
    const auto linked =
        asUser("mkdir -p ~/.frei0r-1/lib && ln -sf " + build + "/frei0r/fractalume.so ~/.frei0r-1/lib/");
    ASSERT_EQ(linked.exitStatus, 0) << linked.output;

    const std::string command = ffmpegCommand(folder);
    const auto ran = asUser(command);
    asUser("rm -rf ~/.frei0r-1");
    ASSERT_EQ(ran.exitStatus, 0) << command << "\n" << ran.output;
    EXPECT_EQ(firstDifference(package_tests::readFile(outside(folder + "/out.rgb")), reference), "") << command;
}

// Without libEGL the filter cannot draw: the one line it writes names the package to install.
TEST(MissingEglTest, TheFiltersMessageNamesThePackage) {
    ASSERT_NO_FATAL_FAILURE(installPackage());
    ASSERT_NO_FATAL_FAILURE(installVideoPrograms());
    std::vector<std::uint8_t> reference;
    const std::string folder = cardAndReference("no-egl", reference);
    const auto removed = asRoot("dpkg --remove --force-depends libegl1");
    ASSERT_EQ(removed.exitStatus, 0) << removed.output;
    const auto ran = asUser(ffmpegCommand(folder));
    const auto restored = aptGet("install libegl1");
    EXPECT_NE(ran.exitStatus, 0);
    EXPECT_NE(ran.output.find("libEGL.so.1 cannot be loaded (on Debian or Ubuntu: apt-get install libegl1)"),
              std::string::npos)
        << ran.output;
    ASSERT_EQ(restored.exitStatus, 0) << restored.output;
}

}  // namespace
}  // namespace fractalume::clean_system_tests
