// The Debian package unpacked as dpkg would place it: every file where its list says, the
// control fields, the command run from there finding its own plugin, and lintian without errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "host/ImageFile.h"
#include "host/TestCard.h"
#include "tests/package/PackageFiles.h"

namespace fractalume::package_tests {
namespace {

// No leading slash: appended to tree() with /, an absolute path would replace the tree and point
// into the running system.
const char* const kPluginInPackage = "usr/lib/x86_64-linux-gnu/fractalume/QIRVFractalume.so";
const char* const kWindowSystemProgramInPackage = "usr/lib/x86_64-linux-gnu/fractalume/fractalume-x11";

// Each test unpacks the package into a scratch folder of its own, so it can change or delete files
// there without touching the next test. The files go to tree() and the control information to
// control(), while field() asks the package itself.
class DebianPackageTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto unpacked = runShell("dpkg-deb -x " + quoted(debianPackage()) + " " + quoted(tree().string()) +
                                       " && dpkg-deb -e " + quoted(debianPackage()) + " " + quoted(control().string()));
        // A fatal failure in SetUp makes GoogleTest skip the test's body, so no test runs on a
        // half unpacked tree.
        ASSERT_EQ(unpacked.exitStatus, 0) << unpacked.output;
    }

    std::filesystem::path tree() const { return scratch_.root() / "tree"; }
    std::filesystem::path control() const { return scratch_.root() / "control"; }

    // Asked for one field, dpkg-deb prints the value without the name, and nothing for a field the
    // package lacks, which gives an empty string here.
    std::string field(const std::string& name) const {
        const auto shown = runShell("dpkg-deb -f " + quoted(debianPackage()) + " " + name);
        // EXPECT, not ASSERT: a fatal assertion returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_EQ(shown.exitStatus, 0) << shown.output;
        std::string value = shown.output;
        // The line break after the value would make the comparisons with EXPECT_EQ fail.
        while (!value.empty() && value.back() == '\n')
            value.pop_back();
        return value;
    }

private:
    ScratchFolder scratch_;
};

TEST_F(DebianPackageTest, EveryFileIsWhereItsListSaysAndNothingElse) {
    // md5sums lists every file the package installs, relative to the root.
    std::istringstream sums(readFile(control() / "md5sums"));
    std::set<std::string> listed;
    // Each line is a digest and a path with spaces between. The path is read up to the next white
    // space, so this relies on no packaged file having a space in its name.
    for (std::string sum, path; sums >> sum >> path;) {
        listed.insert(path);
        // Reading from standard input puts the digest first in the output, with a dash in place of
        // a file name. An MD5 digest is 32 hex digits; the output for a file that is not there
        // does not match.
        const auto actual = runShell("md5sum < " + quoted((tree() / path).string()));
        EXPECT_EQ(actual.output.substr(0, 32), sum) << path;
    }
    // The other direction: the loop finds listed files that are missing or changed, this set finds
    // files that no line lists.
    std::set<std::string> unpacked;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tree()))
        if (!entry.is_directory())
            unpacked.insert(std::filesystem::relative(entry.path(), tree()).string());
    EXPECT_EQ(unpacked, listed);
    // A file absent from both the list and the tree would leave the two sets equal, so the ones
    // the package must have are named.
    for (const char* expected :
         {"usr/bin/fractalume", kWindowSystemProgramInPackage, kPluginInPackage, "usr/share/doc/fractalume/copyright",
          "usr/share/doc/fractalume/changelog.Debian.gz", "usr/share/doc/fractalume/THIRD-PARTY.md",
          "usr/share/doc/fractalume/README", "usr/share/man/man1/fractalume.1.gz"})
        EXPECT_EQ(listed.count(expected), 1u) << expected;
}

TEST_F(DebianPackageTest, ControlGivesNameVersionAndTheDependenciesOfItsBinaries) {
    EXPECT_EQ(field("Package"), "fractalume");
    // The part after the hyphen is the Debian revision: version 1.2.3 is packaged as 1.2.3-1.
    EXPECT_EQ(field("Version"), version() + "-1");
    EXPECT_EQ(field("Architecture"), "amd64");
    EXPECT_FALSE(field("Description").empty());
    // Worked out by dpkg-shlibdeps: the C library with a version; and the EGL the command loads
    // at run time, with the driver that gives it a context without a GPU. What only the preview and GLX need
    // (fractalume-x11) is recommended, not needed.
    const std::string depends = field("Depends");
    // The opening bracket and sign are part of the search, so a bare libc6 without a minimum
    // version fails.
    EXPECT_NE(depends.find("libc6 (>= "), std::string::npos) << depends;
    for (const char* needed : {"libegl1", "libegl-mesa0", "libgl1-mesa-dri"})
        EXPECT_NE(depends.find(needed), std::string::npos) << needed << " missing in " << depends;
    for (const char* windowSystem : {"libglfw3", "libx11-6", "libglx0", "xvfb"})
        EXPECT_EQ(depends.find(windowSystem), std::string::npos) << windowSystem << " needed in " << depends;
    // The same four names as above, now required: moving one of them between the two fields breaks
    // one loop or the other.
    const std::string recommends = field("Recommends");
    for (const char* windowSystem : {"libglfw3", "libx11-6", "libglx0", "xvfb"})
        EXPECT_NE(recommends.find(windowSystem), std::string::npos) << windowSystem << " missing in " << recommends;
    const std::string copyright = readFile(tree() / "usr/share/doc/fractalume/copyright");
    EXPECT_NE(copyright.find("License: MIT"), std::string::npos) << copyright;
    EXPECT_NE(copyright.find("Copyright: 2026 The Fractalume developers"), std::string::npos) << copyright;
}

TEST_F(DebianPackageTest, CommandRunFromTheUnpackedTreeFindsItsOwnPlugin) {
    const std::string command = (tree() / "usr/bin/fractalume").string();
    // The comparison is on text, so the path is brought to its plain form first.
    const std::string plugin = (tree() / kPluginInPackage).lexically_normal().string();

    const auto info = runShell(quoted(command) + " info");
    ASSERT_EQ(info.exitStatus, 0) << info.output;
    // The full path up to the line break is compared, so a plugin found in the build folder or
    // installed on the system fails the test.
    EXPECT_NE(info.output.find("plugin      " + plugin + "\n"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("unique id   QFM2"), std::string::npos) << info.output;

    const auto shown = runShell(quoted(command) + " --version");
    ASSERT_EQ(shown.exitStatus, 0) << shown.output;
    // rfind with position 0 looks only at the start of the text: it gives 0 if the output begins
    // with this line and npos otherwise.
    EXPECT_EQ(shown.output.rfind("fractalume " + version() + "\n", 0), 0u) << shown.output;
    EXPECT_NE(shown.output.find("plugin " + plugin + "\n"), std::string::npos) << shown.output;
    EXPECT_NE(shown.output.find("unique id QFM2, FFGL API 2.2"), std::string::npos) << shown.output;
}

TEST_F(DebianPackageTest, VersionIsShownWithoutAPluginToo) {
    // Deletes only from this test's own tree.
    std::filesystem::remove(tree() / kPluginInPackage);
    const auto shown = runShell(quoted((tree() / "usr/bin/fractalume").string()) + " --version");
    ASSERT_EQ(shown.exitStatus, 0) << shown.output;
    // A missing plugin is told in the second line and is no error: the exit status above is still
    // 0.
    EXPECT_EQ(shown.output.rfind("fractalume " + version() + "\nno plugin: ", 0), 0u) << shown.output;
}

#ifdef FRACTALUME_OBS_HOST
// Built only where the build defines the path of the headless host, which has to load the module.
TEST_F(DebianPackageTest, ObsModuleLiesWhereObsLooksAndDrawsWithThePackagedPlugin) {
    const std::filesystem::path module = tree() / "usr/lib/x86_64-linux-gnu/obs-plugins/fractalume.so";
    const std::filesystem::path data = tree() / "usr/share/obs/obs-plugins/fractalume";
    EXPECT_TRUE(std::filesystem::is_regular_file(module)) << module;
    EXPECT_TRUE(std::filesystem::is_regular_file(data / "locale/en-US.ini")) << data;
    // OBS brings libobs itself: installing the package does not pull OBS in.
    EXPECT_EQ(field("Depends").find("obs"), std::string::npos) << field("Depends");
    EXPECT_EQ(field("Enhances"), "obs-studio");

    ScratchFolder scratch;
    const std::string card = scratch.path("card.png");
    ASSERT_TRUE(host::savePng(host::makeTestCard(64, 36), card));
    const std::string log = scratch.path("obs.log");
    // Puts the card on a canvas of its own size with the filter on it. The run step waits until
    // the filter has drawn 3 frames, so the module has had to load its plugin by the time the log
    // is read.
    const auto shown = runShell(quoted(FRACTALUME_OBS_HOST) + " --module " + quoted(module.string()) +
                                " --module-data " + quoted(data.string()) + " --canvas 64x36 --log " + quoted(log) +
                                " source a " + quoted(card) + " run 3 " + quoted(scratch.path("obs.png")));
    ASSERT_EQ(shown.exitStatus, 0) << shown.output;
    const std::string plugin = (tree() / kPluginInPackage).string();
    // The path lies in the unpacked tree, which shows that the module took the plugin packed with
    // it and not another one on the machine.
    EXPECT_NE(readFile(log).find("[fractalume] draws with " + plugin + "\n"), std::string::npos) << readFile(log);
}
#endif

TEST_F(DebianPackageTest, ManualPageAndReadmeSayWhatTheCommandAndTheFilterTake) {
    const auto page =
        runShell("MANWIDTH=100 man -l " + quoted((tree() / "usr/share/man/man1/fractalume.1.gz").string()));
    // man -l formats the file given instead of looking a page up. The fixed MANWIDTH keeps line
    // breaks, and with them the phrases searched below, independent of the terminal.
    ASSERT_EQ(page.exitStatus, 0) << page.output;
    EXPECT_NE(page.output.find("fractalume - render, preview and check FFGL 2 effect plugins"), std::string::npos)
        << page.output;
    // A section per subcommand, from its own help.
    for (const char* subcommand : {"info", "render", "sheet", "preview", "check"})
        EXPECT_NE(page.output.find(std::string("Usage: fractalume ") + subcommand + " [OPTIONS]"), std::string::npos)
            << subcommand << " missing in\n"
            << page.output;
    EXPECT_NE(page.output.find("--animate NAME=FROM:TO"), std::string::npos) << page.output;

    const std::string readme = readFile(tree() / "usr/share/doc/fractalume/README");
    EXPECT_EQ(readme.find('@'), std::string::npos) << "a placeholder left in README:\n" << readme;
    EXPECT_NE(readme.find("Fractalume " + version()), std::string::npos) << readme;
    EXPECT_NE(readme.find("frei0r=fractalume"), std::string::npos) << readme;
    EXPECT_NE(readme.find("frei0r.fractalume"), std::string::npos) << readme;
    EXPECT_NE(readme.find("frei0r-filter-fractalume"), std::string::npos) << readme;
    EXPECT_NE(readme.find("/usr/lib/frei0r-1/fractalume.so"), std::string::npos) << readme;
    // The readme gives the installed path, so the slash left out of the constant is put back.
    EXPECT_NE(readme.find(std::string("/") + kPluginInPackage), std::string::npos) << readme;
    // The parameters in order, each at its index.
    const char* const names[] = {"Lucy",        "Tile Shuffle", "Hue",         "Beat Pulse",  "Fly-Eye",
                                 "Dir Blur",    "Blur Vibe",    "Cell Spin",   "HBars Count", "HBars Level",
                                 "HBars Speed", "VBars Count",  "VBars Level", "VBars Speed", "Trails"};
    // Each search starts at the row found before, which holds the table to this order. The same
    // row cannot match twice, because the index in the searched text changes.
    std::string::size_type at = 0;
    // The bound is the number of entries in names; the two have to change together.
    for (int index = 0; index < 15; ++index) {
        char start[32];
        // The line break ties the match to the start of a line; index 3 gives two spaces, the 3
        // and two more spaces.
        std::snprintf(start, sizeof start, "\n %2d  ", index);
        at = readme.find(start + std::string(names[index]) + " ", at);
        ASSERT_NE(at, std::string::npos) << "no row " << index << " (" << names[index] << ") in\n" << readme;
    }
}

// Without the fixture, as lintian reads the package file itself and needs no unpacked tree.
TEST(DebianPackageLintTest, LintianReportsNoErrorNoMissingManualPageAndNoMissingHardening) {
    // Without this option lintian cuts off a tag that repeats often, and errors past the limit
    // would go unseen.
    const auto lint = runShell("lintian --no-tag-display-limit " + quoted(debianPackage()));
    std::istringstream report(lint.output);
    // Only lines that begin with E: fail here; warnings pass unless a check below names their tag.
    for (std::string line; std::getline(report, line);)
        EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
    EXPECT_EQ(lint.output.find("no-manual-page"), std::string::npos) << lint.output;
    // Debian's hardening, which the package's build asks for (lintian's informational tags).
    const auto informational = runShell("lintian --tag-display-limit 0 -I " + quoted(debianPackage()));
    // These tags appear only with -I, hence the second run; the first report would lack them even
    // for a binary without hardening.
    for (const char* tag : {"hardening-no-bindnow", "hardening-no-relro", "hardening-no-fortify-functions"})
        EXPECT_EQ(informational.output.find(tag), std::string::npos) << informational.output;
    // Checked last, after the lines that explain a bad status have been reported one by one.
    EXPECT_EQ(lint.exitStatus, 0) << lint.output;
}

}  // namespace
}  // namespace fractalume::package_tests
