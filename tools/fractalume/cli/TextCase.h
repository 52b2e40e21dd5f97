// Case-folding helpers for what people type: file extensions and parameter names.
#pragma once

#include <string>

namespace fractalume::tool {

std::string lowercase(std::string text);
// ".mp4" for "Clip.MP4"; empty when the path has no extension.
std::string lowerExtension(const std::string& path);

}  // namespace fractalume::tool
