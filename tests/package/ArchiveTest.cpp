// The two archives as a person unpacks them: exactly the plugin and the three texts, the texts
// filled in (each platform's README.txt its own, the Windows one with CRLF line endings, both
// with the parameter table), and the Linux plugin stripped and passing `fractalume check`.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/package/PackageFiles.h"

namespace fractalume::package_tests {
namespace {

// Blank lines are dropped, so the line break that ends a command's output adds no entry;
// "a\n\nb\n" gives a and b.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        if (!line.empty())
            result.push_back(line);
    return result;
}

// An empty name gives the folder with a slash after it, the form in which tar lists a directory.
std::vector<std::string> inFolder(const std::string& folder, std::vector<std::string> names) {
    for (auto& name : names)
        name = folder + "/" + name;
    return names;
}

// unzip -Z1 prints bare names, one per line. The vectors are compared in order, so an entry that
// is extra, missing or in another place fails, and so does an entry for the folder itself.
TEST(ArchiveTest, ZipHoldsExactlyTheDllAndTheThreeTexts) {
    const auto listed = runShell("unzip -Z1 " + quoted(windowsArchive()));
    ASSERT_EQ(listed.exitStatus, 0) << listed.output;
    EXPECT_EQ(lines(listed.output),
              inFolder(windowsArchiveName(), {"LICENSE", "QIRVFractalume.dll", "README.txt", "THIRD-PARTY.md"}));
}

TEST(ArchiveTest, TarballHoldsExactlyTheSoAndTheThreeTexts) {
    const auto listed = runShell("tar -tzf " + quoted(linuxArchive()));
    ASSERT_EQ(listed.exitStatus, 0) << listed.output;
    // The empty name stands for the folder's own entry, which the tarball has and the zip does
    // not.
    auto expected = inFolder(linuxArchiveName(), {"", "LICENSE", "QIRVFractalume.so", "README.txt", "THIRD-PARTY.md"});
    EXPECT_EQ(lines(listed.output), expected);
}

// The parameter names in the plugin's order, as the README's table gives them.
const std::vector<std::string> kParameterNames = {
    "Lucy",        "Tile Shuffle", "Hue",         "Beat Pulse",  "Fly-Eye",     "Dir Blur",    "Blur Vibe", "Cell Spin",
    "HBars Count", "HBars Level",  "HBars Speed", "VBars Count", "VBars Level", "VBars Speed", "Trails"};

// Every parameter on a row of its own, after its index, in order.
void expectParameterTable(const std::string& readme, const std::string& lineEnd) {
    // Where the next search starts. It moves past each row found, so a row that stands before its
    // predecessor is not found.
    std::string::size_type at = 0;
    for (std::size_t index = 0; index < kParameterNames.size(); ++index) {
        char start[32];
        // Indexes are right-aligned to two digits: 0 gives "  0  " and 10 gives " 10  ".
        std::snprintf(start, sizeof start, " %2zu  ", index);
        // The line end in front ties the match to the start of a line, and the space behind keeps
        // a name from matching a longer one that begins with it.
        const auto row = readme.find(lineEnd + start + kParameterNames[index] + " ", at);
        // Ends only this function; the calling test goes on after it.
        ASSERT_NE(row, std::string::npos) << "no row for " << kParameterNames[index] << " in\n" << readme;
        at = row + 1;
    }
}

TEST(ArchiveTest, TextsAreFilledInAndLicencesTheSameInBoth) {
    ScratchFolder scratch;
    // Both archives go into one folder without clashing, as each holds its own top folder.
    const auto unpacked =
        runShell("tar -xzf " + quoted(linuxArchive()) + " && unzip -q " + quoted(windowsArchive()), scratch.root());
    ASSERT_EQ(unpacked.exitStatus, 0) << unpacked.output;
    const auto linuxFolder = scratch.root() / linuxArchiveName();
    const auto windowsFolder = scratch.root() / windowsArchiveName();
    for (const char* text : {"LICENSE", "THIRD-PARTY.md"})
        EXPECT_EQ(readFile(linuxFolder / text), readFile(windowsFolder / text)) << text;
    // The loop above holds the two copies equal, so comparing one with the source covers both.
    EXPECT_EQ(readFile(linuxFolder / "LICENSE"), readFile(sourceRoot() / "LICENSE"));

    for (const auto& folder : {linuxFolder, windowsFolder}) {
        const std::string readme = readFile(folder / "README.txt");
        // Adds the folder's name to failures in this round, as the messages alone do not tell the
        // two texts apart.
        SCOPED_TRACE(folder.filename().string());
        // Any @ counts as a leftover, so the text itself cannot use that character.
        EXPECT_EQ(readme.find('@'), std::string::npos) << "a placeholder left in README.txt:\n" << readme;
        EXPECT_NE(readme.find("Fractalume " + version()), std::string::npos) << readme;
        EXPECT_NE(readme.find("\"QIRV Fractalume\""), std::string::npos) << readme;
    }

    const std::string readme = readFile(linuxFolder / "README.txt");
    EXPECT_EQ(readme.find('\r'), std::string::npos) << "the Linux README.txt has CR line endings";
    EXPECT_NE(readme.find("Copy QIRVFractalume.so into"), std::string::npos) << readme;
    EXPECT_EQ(readme.find(".dll"), std::string::npos) << "the Linux README.txt speaks of the DLL:\n" << readme;
    expectParameterTable(readme, "\n");
    // The baseline it states is the one the .so's symbol versions ask for.
    const auto newest = runShell("objdump -T " + quoted((linuxFolder / "QIRVFractalume.so").string()) +
                                 " | grep -o 'GLIBC_[0-9.]*' | sed 's/GLIBC_//' | sort -uV | tail -n 1");
    // A pipeline's status is that of its last command, here tail, so a failing objdump shows up
    // only as the empty output caught by the next assertion. sort -V orders by version: of 2.4 and
    // 2.34 it puts 2.34 last, where a plain sort would put 2.4.
    ASSERT_EQ(newest.exitStatus, 0) << newest.output;
    ASSERT_FALSE(lines(newest.output).empty());
    EXPECT_NE(readme.find("GLIBC " + lines(newest.output).front() + " or newer"), std::string::npos) << readme;
}

TEST(ArchiveTest, WindowsReadmeIsItsOwnWithCrlfLineEndings) {
    ScratchFolder scratch;
    const auto unpacked = runShell("unzip -q " + quoted(windowsArchive()), scratch.root());
    ASSERT_EQ(unpacked.exitStatus, 0) << unpacked.output;
    const std::string readme = readFile(scratch.root() / windowsArchiveName() / "README.txt");
    // An empty text would pass the loop below unchecked, and size() - 2 would wrap around.
    ASSERT_FALSE(readme.empty());
    // Every line ends with CR LF, the last one too: Notepad and the like show it as it is written.
    for (std::string::size_type at = readme.find('\n'); at != std::string::npos; at = readme.find('\n', at + 1))
        ASSERT_TRUE(at > 0 && readme[at - 1] == '\r') << "a line without CR before byte " << at << ":\n" << readme;
    // The loop looks only at the line feeds there are; this catches a last line that has none.
    EXPECT_EQ(readme.substr(readme.size() - 2), "\r\n");
    // A text converted twice has \r\r\n, which the loop accepts because a CR does stand before the
    // LF.
    EXPECT_EQ(readme.find("\r\r"), std::string::npos);

    EXPECT_NE(readme.find("Copy QIRVFractalume.dll into your video mixer's FFGL plugin folder"), std::string::npos)
        << readme;
    EXPECT_NE(readme.find("preferences"), std::string::npos) << readme;
    EXPECT_NE(readme.find("64-bit"), std::string::npos) << readme;
    EXPECT_NE(readme.find("OpenGL 3.0"), std::string::npos) << readme;
    for (const char* linuxOnly : {".so", "GLIBC"})
        EXPECT_EQ(readme.find(linuxOnly), std::string::npos) << "the Windows README.txt speaks of " << linuxOnly;
    // With \r\n as the line end, a row matches only if the line before it ends in CR LF.
    expectParameterTable(readme, "\r\n");
}

TEST(ArchiveTest, TarballPluginIsStrippedAndPassesCheck) {
    ScratchFolder scratch;
    const auto unpacked = runShell("tar -xzf " + quoted(linuxArchive()), scratch.root());
    ASSERT_EQ(unpacked.exitStatus, 0) << unpacked.output;
    const std::string plugin = (scratch.root() / linuxArchiveName() / "QIRVFractalume.so").string();

    // A stripped library keeps .dynsym, which the loader needs, and loses .symtab. The search for
    // .debug also finds longer names such as .debug_info.
    const auto sections = runShell("readelf -S -W " + quoted(plugin));
    ASSERT_EQ(sections.exitStatus, 0) << sections.output;
    EXPECT_EQ(sections.output.find(".symtab"), std::string::npos) << "not stripped:\n" << sections.output;
    EXPECT_EQ(sections.output.find(".debug"), std::string::npos) << "debug information left:\n" << sections.output;

    // The command from the build checks the plugin from the archive, so it is the packaged,
    // stripped file that has to load.
    const auto check = runShell(quoted(builtCommand()) + " check " + quoted(plugin));
    EXPECT_EQ(check.exitStatus, 0) << check.output;
}

}  // namespace
}  // namespace fractalume::package_tests
