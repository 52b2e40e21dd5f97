// Points Mesa's shader dump and replacement folders at scratch folders before anything compiles
// a shader in this process (see ProfileRig.h), then runs the tests and removes the folders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "tests/plugin/profiles/ProfileRig.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    namespace fs = std::filesystem;
    std::string scratch = (fs::temp_directory_path() / "fractalume-profiles-XXXXXX").string();
    if (mkdtemp(scratch.data()) == nullptr) {
        std::perror("mkdtemp");
        return 2;
    }
    const fractalume::profile_test::ShaderFolders folders{fs::path(scratch) / "dump", fs::path(scratch) / "replace"};
    fs::create_directory(folders.dump);
    fs::create_directory(folders.replacement);
    setenv("MESA_SHADER_DUMP_PATH", folders.dump.c_str(), 1);
    setenv("MESA_SHADER_READ_PATH", folders.replacement.c_str(), 1);
    fractalume::profile_test::setShaderFolders(folders);

    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    return result;
}
