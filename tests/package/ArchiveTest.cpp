// The two archives as a person unpacks them: exactly the plugin and the three texts, the texts
// filled in and the same in both, and the Linux plugin stripped and passing `fractalume check`.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/package/PackageFiles.h"

namespace fractalume::package_tests {
namespace {

// Keeps the order and drops empty lines: "a\n\nb\n" gives {"a", "b"}.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        if (!line.empty())
            result.push_back(line);
    return result;
}

// An empty name becomes "folder/", which is how tar lists the folder itself.
std::vector<std::string> inFolder(const std::string& folder, std::vector<std::string> names) {
    for (auto& name : names)
        name = folder + "/" + name;
    return names;
}

TEST(ArchiveTest, ZipHoldsExactlyTheDllAndTheThreeTexts) {
    // -Z1 prints bare entry names, one per line. The lists are compared in order, so the archive
    // must also store its entries in this sequence, with no entry for the folder.
    const auto listed = runShell("unzip -Z1 " + quoted(windowsArchive()));
    ASSERT_EQ(listed.exitStatus, 0) << listed.output;
    EXPECT_EQ(lines(listed.output),
              inFolder(windowsArchiveName(), {"LICENSE", "QIRVFractalume.dll", "README.txt", "THIRD-PARTY.md"}));
}

TEST(ArchiveTest, TarballHoldsExactlyTheSoAndTheThreeTexts) {
    const auto listed = runShell("tar -tzf " + quoted(linuxArchive()));
    ASSERT_EQ(listed.exitStatus, 0) << listed.output;
    auto expected = inFolder(linuxArchiveName(), {"", "LICENSE", "QIRVFractalume.so", "README.txt", "THIRD-PARTY.md"});
    EXPECT_EQ(lines(listed.output), expected);
}

TEST(ArchiveTest, TextsAreFilledInAndTheSameInBoth) {
    ScratchFolder scratch;
    // Both archives unpack side by side into the scratch folder; && makes the one exit status
    // cover both.
    const auto unpacked =
        runShell("tar -xzf " + quoted(linuxArchive()) + " && unzip -q " + quoted(windowsArchive()), scratch.root());
    ASSERT_EQ(unpacked.exitStatus, 0) << unpacked.output;
    const auto linuxFolder = scratch.root() / linuxArchiveName();
    const auto windowsFolder = scratch.root() / windowsArchiveName();
    for (const char* text : {"README.txt", "LICENSE", "THIRD-PARTY.md"})
        EXPECT_EQ(readFile(linuxFolder / text), readFile(windowsFolder / text)) << text;
    EXPECT_EQ(readFile(linuxFolder / "LICENSE"), readFile(sourceRoot() / "LICENSE"));

    const std::string readme = readFile(linuxFolder / "README.txt");
    // Any @ counts as an unfilled placeholder, so the README cannot use that character for
    // anything else.
    EXPECT_EQ(readme.find('@'), std::string::npos) << "a placeholder left in README.txt:\n" << readme;
    EXPECT_NE(readme.find("Fractalume " + version()), std::string::npos) << readme;
    // The baseline it states is the one the .so's symbol versions ask for.
    const auto newest = runShell("objdump -T " + quoted((linuxFolder / "QIRVFractalume.so").string()) +
                                 " | grep -o 'GLIBC_[0-9.]*' | sed 's/GLIBC_//' | sort -uV | tail -n 1");
    ASSERT_EQ(newest.exitStatus, 0) << newest.output;
    // The pipeline's exit status is that of tail, so a failing objdump or a grep without matches
    // still gives 0. Empty output is what reveals them, and front() below needs a line. The
    // version sort puts 2.4 before 2.17, where a plain text sort would pick 2.4 as the newest.
    ASSERT_FALSE(lines(newest.output).empty());
    EXPECT_NE(readme.find("GLIBC " + lines(newest.output).front() + " or newer"), std::string::npos) << readme;
}

TEST(ArchiveTest, TarballPluginIsStrippedAndPassesCheck) {
    ScratchFolder scratch;
    const auto unpacked = runShell("tar -xzf " + quoted(linuxArchive()), scratch.root());
    ASSERT_EQ(unpacked.exitStatus, 0) << unpacked.output;
    const std::string plugin = (scratch.root() / linuxArchiveName() / "QIRVFractalume.so").string();

    const auto sections = runShell("readelf -S -W " + quoted(plugin));
    ASSERT_EQ(sections.exitStatus, 0) << sections.output;
    // Only .symtab is looked for, because a stripped shared library still keeps .dynsym for the
    // loader.
    EXPECT_EQ(sections.output.find(".symtab"), std::string::npos) << "not stripped:\n" << sections.output;
    // Matches by prefix, so .debug_info, .debug_line and the like are all caught.
    EXPECT_EQ(sections.output.find(".debug"), std::string::npos) << "debug information left:\n" << sections.output;

    // The check runs on the plugin taken out of the archive, so it covers the file as stripped and
    // packed.
    const auto check = runShell(quoted(builtCommand()) + " check " + quoted(plugin));
    EXPECT_EQ(check.exitStatus, 0) << check.output;
}

}  // namespace
}  // namespace fractalume::package_tests
