// The package installed into a fresh minimal Debian 12 root as a person installs it: apt resolves
// it from the mirror, the command finds its plugin and draws what the build tree draws, the
// tarball's plugin passes `check` there, and a purge takes every file of ours away again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/clean_system/CleanRoot.h"
#include "tests/support/ToolTestSupport.h"

namespace fractalume::clean_system_tests {
namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> found;
    std::string::size_type start = 0;
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        found.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return found;
}

TEST(InstallTest, AptResolvesThePackageAndBringsWhatTheFrei0rModuleOpens) {
    ASSERT_NO_FATAL_FAILURE(installPackage());
    // The module opens libEGL.so.1 at run time: the package must bring it and Mesa's EGL.
    for (const char* name : {"libegl1", "libegl-mesa0", "libgl1-mesa-dri"})
        EXPECT_TRUE(packageInstalled(name)) << name << " is not installed with the package";
    const auto libegl = asRoot("ls /usr/lib/x86_64-linux-gnu/libEGL.so.1 /usr/share/glvnd/egl_vendor.d/50_mesa.json");
    EXPECT_EQ(libegl.exitStatus, 0) << libegl.output;
    if (kRecommends == Recommends::Left) {
        EXPECT_FALSE(packageInstalled("xvfb"));
        EXPECT_NE(asRoot("command -v Xvfb").exitStatus, 0) << "an X server is installed";
    }
}

TEST(InstallTest, VersionNamesTheInstalledPlugin) {
    ASSERT_NO_FATAL_FAILURE(installPackage());
    const auto shown = asUser("fractalume --version");
    ASSERT_EQ(shown.exitStatus, 0) << shown.output;
    EXPECT_EQ(shown.output.rfind("fractalume " + package_tests::version() + "\n", 0), 0u) << shown.output;
    EXPECT_NE(shown.output.find("/usr/lib/x86_64-linux-gnu/fractalume/QIRVFractalume.so"), std::string::npos)
        << shown.output;
}

struct RenderCase {
    const char* label;
    std::vector<std::string> arguments;
};

void PrintTo(const RenderCase& renderCase, std::ostream* out) {
    *out << renderCase.label;
}

class InstalledRenderTest : public ::testing::TestWithParam<RenderCase> {};

// The installed command's frames against the build tree's, for the same arguments.
TEST_P(InstalledRenderTest, FramesEqualTheBuildTreesFrames) {
    ASSERT_NO_FATAL_FAILURE(installPackage());
    const std::string folder = userFolder(std::string("render-") + GetParam().label);
    std::string command = "fractalume render -o " + folder + "/%03d.png --size 128x72 --frames 8";
    std::vector<std::string> arguments = {"render", "--size", "128x72", "--frames", "8"};
    for (const auto& argument : GetParam().arguments) {
        command += " " + quoted(argument);
        arguments.push_back(argument);
    }
    const auto rendered = asUser(command);
    ASSERT_EQ(rendered.exitStatus, 0) << command << "\n" << rendered.output;

    test_support::ScratchFolder here;
    arguments.insert(arguments.end(), {"-o", here.path("%03d.png")});
    const auto reference = tool_tests::runFractalume(arguments);
    ASSERT_EQ(reference.exitStatus, 0) << reference.err;
    for (int frame = 0; frame < 8; ++frame) {
        char name[16];
        std::snprintf(name, sizeof name, "/%03d.png", frame);
        SCOPED_TRACE(name);
        const auto seen = tool_tests::loadPng(outside(folder + name).string());
        const auto expected = tool_tests::loadPng(here.path(name + 1));
        ASSERT_EQ(seen.width(), expected.width());
        ASSERT_EQ(seen.height(), expected.height());
        EXPECT_TRUE(seen.bytes() == expected.bytes()) << "frame " << frame << " differs from the build tree's";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InstalledRenderTest,
    ::testing::Values(RenderCase{"defaults", {}},
                      RenderCase{"moving",
                                 {"--set", "Lucy=0.6", "--set", "Cell Spin=0.4", "--set", "Trails=0.5", "--animate",
                                  "Tile Shuffle=0:0.6"}},
                      RenderCase{"core", {"--profile", "core", "--set", "Fly-Eye=0.8", "--set", "Hue=0.3"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(InstallTest, CheckPassesTheInstalledPluginAndTheTarballsPlugin) {
    ASSERT_NO_FATAL_FAILURE(installPackage());
    const auto installed = asUser("fractalume check /usr/lib/x86_64-linux-gnu/fractalume/QIRVFractalume.so");
    EXPECT_EQ(installed.exitStatus, 0) << installed.output;

    const std::string folder = userFolder("tarball");
    std::filesystem::copy_file(package_tests::linuxArchive(), outside(folder + "/fractalume.tar.gz"));
    const std::string plugin = folder + "/" + package_tests::linuxArchiveName() + "/QIRVFractalume.so";
    const auto unpacked = asUser("tar -xzf " + folder + "/fractalume.tar.gz -C " + folder);
    ASSERT_EQ(unpacked.exitStatus, 0) << unpacked.output;
    const auto checked = asUser("fractalume check " + plugin);
    EXPECT_EQ(checked.exitStatus, 0) << checked.output;
}

TEST(InstallTest, PurgeLeavesNoFileOfOursBehind) {
    ASSERT_NO_FATAL_FAILURE(installPackage());
    // Drawn once, so that whatever the programs leave at run time is there to be found too.
    const auto drawn = asUser("fractalume render -o /tmp/purge-check.png --size 64x64");
    ASSERT_EQ(drawn.exitStatus, 0) << drawn.output;
    ASSERT_EQ(asRoot("rm /tmp/purge-check.png").exitStatus, 0);
    const auto listed = asRoot("dpkg -L fractalume");
    ASSERT_EQ(listed.exitStatus, 0) << listed.output;
    ASSERT_NO_FATAL_FAILURE(removePackage());

    std::string left;
    for (const auto& path : lines(listed.output)) {
        // Folders that other packages share (/usr, /usr/lib/frei0r-1, ...) stay while they hold theirs.
        if (path.empty() || path == "/." || std::filesystem::is_directory(outside(path)))
            continue;
        if (std::filesystem::exists(std::filesystem::symlink_status(outside(path))))
            left += path + "\n";
    }
    for (const char* folder : {"/usr/lib/x86_64-linux-gnu/fractalume", "/usr/share/doc/fractalume"})
        if (std::filesystem::exists(outside(folder)))
            left += std::string(folder) + "/\n";
    // Anything named after us, outside the user's home (their own files) and the .deb itself.
    const auto named = asRoot(
        "find / -xdev \\( -path /home -o -path /tmp/dist -o -path /var/log -o -path /proc \\)"
        " -prune -o -iname '*fractalume*' -print");
    left += named.output;
    EXPECT_EQ(left, "") << "left behind by apt-get purge fractalume";
}

// A file of ours and the program that finds it there: the folder must be one where that program's
// own Debian package puts files of its own kind.
struct LookedAtFolder {
    const char* file;            // as the package installs it
    const char* programPackage;  // the program's package (or its data package)
    const char* folder;          // where that package puts its own files of the kind
};

const std::vector<LookedAtFolder>& lookedAtFolders() {
    static const std::vector<LookedAtFolder> rows = {
        {"/usr/lib/frei0r-1/fractalume.so", "frei0r-plugins", "/usr/lib/frei0r-1/"},
        {"/usr/share/man/man1/fractalume.1.gz", "man-db", "/usr/share/man/man1/"},
        {"/usr/share/kdenlive/effects/frei0r_fractalume.xml", "kdenlive-data", "/usr/share/kdenlive/effects/"},
        {"/usr/share/shotcut/qml/filters/fractalume/meta.qml", "shotcut-data", "/usr/share/shotcut/qml/filters/"},
        {"/usr/lib/x86_64-linux-gnu/obs-plugins/fractalume.so", "obs-plugins",
         "/usr/lib/x86_64-linux-gnu/obs-plugins/"},
    };
    return rows;
}

TEST(InstallTest, EachFileIsWhereItsProgramLooks) {
    ASSERT_NO_FATAL_FAILURE(installPackage());
    const auto listed = asRoot("dpkg -L fractalume");
    ASSERT_EQ(listed.exitStatus, 0) << listed.output;
    const std::string downloads = "/tmp/program-packages";
    ASSERT_EQ(asRoot("rm -rf " + downloads + " && mkdir -p " + downloads + " && chmod 777 " + downloads).exitStatus, 0);
    for (const auto& row : lookedAtFolders()) {
        SCOPED_TRACE(row.file);
        EXPECT_EQ(std::string(row.file).rfind(row.folder, 0), 0u) << row.file << " is not in " << row.folder;
        EXPECT_NE(("\n" + listed.output).find(std::string("\n") + row.file + "\n"), std::string::npos)
            << row.file << " is not in the package:\n"
            << listed.output;
        const auto contents = asRoot("cd " + downloads + " && apt-get download -q " + row.programPackage +
                                     " >/dev/null && dpkg-deb -c " + row.programPackage + "_*.deb");
        ASSERT_EQ(contents.exitStatus, 0) << contents.output;
        const std::string folder = std::string(" .") + row.folder;
        const auto at = contents.output.find(folder);
        ASSERT_NE(at, std::string::npos) << row.programPackage << " puts nothing in " << row.folder;
        EXPECT_NE(contents.output.find(folder, at + 1), std::string::npos)
            << row.programPackage << " holds " << row.folder << " but puts no file of its own there";
    }
}

}  // namespace
}  // namespace fractalume::clean_system_tests
