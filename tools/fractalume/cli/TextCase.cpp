/*
 * Lower-cases text byte by byte, taken as unsigned because tolower is undefined for negative
 * values, and reuses that for a path's extension.
 */
#include "tools/fractalume/cli/TextCase.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace fractalume::tool {

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string lowerExtension(const std::string& path) {
    return lowercase(std::filesystem::path(path).extension().string());
}

}  // namespace fractalume::tool
