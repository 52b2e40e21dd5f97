/*
 * Resolves the running executable through /proc, then probes two candidate paths in order.
 */
#include "tools/fractalume/system/ProgramFiles.h"

namespace fractalume::tool {

std::filesystem::path findBesideProgram(const std::string& fileName, const std::string& relativeFolder) {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    const std::filesystem::path folder = executable.parent_path();
    for (const auto& candidate : {folder / fileName, folder / relativeFolder / fileName}) {
        // With an error_code, a missing or unreadable candidate gives false instead of throwing,
        // so the loop goes on to the next.
        if (std::filesystem::is_regular_file(candidate, error))
            return candidate.lexically_normal();
    }
    return {};
}

}  // namespace fractalume::tool
