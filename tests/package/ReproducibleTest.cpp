// Release files depend on the commit alone: packing again gives the same checksums, and no path
// of the machine that built them is left in a binary.
#include <gtest/gtest.h>

#include <string>

#include "tests/package/PackageFiles.h"

namespace fractalume::package_tests {
namespace {

TEST(ReproducibleTest, TheChecksumsHoldAndASecondRunGivesTheSame) {
    const auto verified = runShell("sha256sum --check --strict SHA256SUMS", distFolder().string());
    EXPECT_EQ(verified.exitStatus, 0) << verified.output;

    // The fixture's commit on the fixture's builds, installed, stripped and packed again into
    // another folder.
    const std::filesystem::path work = FRACTALUME_PACKAGE_WORK;
    std::string commit = readFile(work / "commit");
    commit.erase(commit.find_last_not_of('\n') + 1);
    ScratchFolder again;
    const auto packed =
        runShell("FRACTALUME_SKIP_SETUP=1 FRACTALUME_PACKAGE_REUSE=1 FRACTALUME_PACKAGE_COMMIT=" + commit +
                 " FRACTALUME_PACKAGE_BUILD_DIR=" + quoted(FRACTALUME_PACKAGE_WORK) + " FRACTALUME_DIST_DIR=" +
                 quoted(again.root().string()) + " " + quoted((sourceRoot() / "scripts/package").string()));
    ASSERT_EQ(packed.exitStatus, 0) << packed.output;
    EXPECT_EQ(readFile(again.root() / "SHA256SUMS"), readFile(distFolder() / "SHA256SUMS"));
}

TEST(ReproducibleTest, NoBuildPathIsLeftInAnyBinary) {
    ScratchFolder scratch;
    const auto unpacked = runShell("tar -xzf " + quoted(linuxArchive()) + " && unzip -q " + quoted(windowsArchive()) +
                                       " && dpkg-deb -x " + quoted(debianPackage()) + " deb",
                                   scratch.root());
    ASSERT_EQ(unpacked.exitStatus, 0) << unpacked.output;
    const std::filesystem::path binaries[] = {
        scratch.root() / linuxArchiveName() / "QIRVFractalume.so",
        scratch.root() / windowsArchiveName() / "QIRVFractalume.dll",
        scratch.root() / "deb/usr/bin/fractalume",
    };
    for (const auto& binary : binaries) {
        const std::string bytes = readFile(binary);
        for (const std::string& path : {std::string(FRACTALUME_PACKAGE_WORK), sourceRoot().string()})
            EXPECT_EQ(bytes.find(path), std::string::npos) << binary.filename() << " holds " << path;
    }
}

}  // namespace
}  // namespace fractalume::package_tests
