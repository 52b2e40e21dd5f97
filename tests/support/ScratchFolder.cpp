#include "tests/support/ScratchFolder.h"

#include <algorithm>
#include <random>
#include <stdexcept>

#include "tests/support/ScopedEnvironment.h"

namespace fractalume::test_support {

ScratchFolder::ScratchFolder(const std::string& tag) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate = base / (tag + "-" + std::to_string(random() % 1000000000000ull));
        std::error_code error;
        // create_directory answers false, without an error, when the name is taken.
        if (std::filesystem::create_directory(candidate, error)) {
            std::filesystem::permissions(candidate, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace, error);
            root_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot make a scratch folder in " + base.string());
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::vector<std::string> ScratchFolder::entries() const {
    // Tests list the folder while a run is still writing into it, so a file may be renamed away
    // between being read from the folder and being looked at: take names as they were listed.
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator entry(root_, error), end; !error && entry != end;
         entry.increment(error))
        names.push_back(entry->path().lexically_relative(root_).string());
    std::sort(names.begin(), names.end());
    return names;
}

MesaShaderFolders::MesaShaderFolders() : scratch_("fractalume-shaders") {
    std::filesystem::create_directory(dump());
    std::filesystem::create_directory(replacement());
    // For the life of the process: Mesa has read them once the first shader is compiled.
    setEnvironmentVariable("MESA_SHADER_DUMP_PATH", dump().string());
    setEnvironmentVariable("MESA_SHADER_READ_PATH", replacement().string());
}

MesaShaderFolders::~MesaShaderFolders() {
    setEnvironmentVariable("MESA_SHADER_DUMP_PATH", std::nullopt);
    setEnvironmentVariable("MESA_SHADER_READ_PATH", std::nullopt);
}

}  // namespace fractalume::test_support
