// The DLL unpacked from the Windows zip, under Wine: exactly the two entry points, only system
// DLLs imported, and every frame of the platform cases byte for byte what the .so from the
// Linux archive renders.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>

#include "tests/plugin/foundation/PeDirectories.h"
#include "tests/plugin/platform_parity/PlatformCases.h"

namespace fractalume::package_tests {
namespace {

// Decides by looking for a file of that name in the system directory of the running Windows or
// Wine, so there is no list of DLL names to maintain.
bool isSystemLibrary(const std::string& name) {
    char folder[MAX_PATH] = {};
    // On success the length excludes the terminating null, so folder and name join cleanly, as in
    // C:\windows\system32\KERNEL32.dll.
    const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
    const std::string path = std::string(folder, length) + "\\" + name;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

TEST(PackagedDllTest, ExportsExactlyPlugMainAndSetLogCallback) {
    auto directories = foundation::readPeDirectories(FRACTALUME_PACKAGED_DLL);
    ASSERT_TRUE(directories.ok()) << directories.error();
    // A multiset ignores order but keeps duplicates, so a name exported twice fails the comparison
    // where a set would hide it.
    const std::multiset<std::string> names(directories->exportedNames.begin(), directories->exportedNames.end());
    EXPECT_EQ(names, (std::multiset<std::string>{"plugMain", "SetLogCallback"}));
}

TEST(PackagedDllTest, ImportsOnlySystemLibraries) {
    auto directories = foundation::readPeDirectories(FRACTALUME_PACKAGED_DLL);
    ASSERT_TRUE(directories.ok()) << directories.error();
    // With an empty import list the loop below would pass without checking anything.
    ASSERT_FALSE(directories->importedLibraries.empty());
    for (const std::string& library : directories->importedLibraries)
        EXPECT_TRUE(isSystemLibrary(library)) << library << " is not a system DLL";
}

TEST(PackagedDllTest, RendersTheSameBytesAsTheLinuxArchivesPlugin) {
    auto linuxFrames = platform_parity::readPictures(FRACTALUME_PACKAGED_SO_PICTURES);
    ASSERT_TRUE(linuxFrames.ok()) << linuxFrames.error();
    auto windowsFrames = platform_parity::renderCases(FRACTALUME_PACKAGED_DLL, host::GlProfile::Compatibility);
    ASSERT_TRUE(windowsFrames.ok()) << windowsFrames.error();
    // The loop uses one index for both lists, so their sizes must agree before it starts.
    ASSERT_EQ(windowsFrames->size(), linuxFrames->size());
    // Two empty lists would have equal sizes and pass without comparing a frame.
    ASSERT_FALSE(windowsFrames->empty());
    // Frames lie in case order, kFramesPerCase for each case. With 3 per case, i = 7 would be
    // frame 2 of the case at index 2.
    for (size_t i = 0; i < windowsFrames->size(); ++i)
        EXPECT_EQ((*windowsFrames)[i].bytes(), (*linuxFrames)[i].bytes())
            << platform_parity::caseNames()[i / platform_parity::kFramesPerCase] << ", frame "
            << i % platform_parity::kFramesPerCase + 1;
}

}  // namespace
}  // namespace fractalume::package_tests
