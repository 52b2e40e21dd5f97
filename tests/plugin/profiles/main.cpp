// Points Mesa's shader dump and replacement folders at scratch folders before anything compiles
// a shader in this process (see ProfileRig.h), then runs the tests and removes the folders.
#include <gtest/gtest.h>

#include "tests/plugin/profiles/ProfileRig.h"
#include "tests/support/ScratchFolder.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const fractalume::test_support::MesaShaderFolders folders;
    fractalume::profile_test::setShaderFolders({folders.dump(), folders.replacement()});
    return RUN_ALL_TESTS();
}
