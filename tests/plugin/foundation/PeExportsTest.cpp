// The Windows DLL, as the Windows loader and a host see it: exactly the two entry points by
// name (several plugins share a host process), and no import the system does not provide, so
// the DLL loads from any folder without a runtime DLL beside it.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <set>
#include <string>

#include "tests/plugin/foundation/PeDirectories.h"
#include "tests/plugin/foundation/PluginTest.h"

namespace fractalume::foundation {
namespace {

std::string systemFolder() {
    char folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
    return std::string(folder, length);
}

bool isSystemLibrary(const std::string& name) {
    const std::string path = systemFolder() + "\\" + name;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

TEST(PeExportsTest, ExactlyPlugMainAndSetLogCallback) {
    auto directories = readPeDirectories(pluginPath());
    ASSERT_TRUE(directories.ok()) << directories.error();
    const std::multiset<std::string> names(directories->exportedNames.begin(), directories->exportedNames.end());
    EXPECT_EQ(names, (std::multiset<std::string>{"plugMain", "SetLogCallback"}));
}

TEST(PeExportsTest, ImportsOnlySystemLibraries) {
    auto directories = readPeDirectories(pluginPath());
    ASSERT_TRUE(directories.ok()) << directories.error();
    ASSERT_FALSE(directories->importedLibraries.empty()) << "a DLL that calls GL imports opengl32.dll at least";
    for (const std::string& library : directories->importedLibraries)
        EXPECT_TRUE(isSystemLibrary(library)) << library << " is not in " << systemFolder();
}

}  // namespace
}  // namespace fractalume::foundation
