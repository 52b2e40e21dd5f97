// The name of a file as ffmpeg and ffprobe must be given it. Given as it stands, "-clip.mp4" is
// read as an option and "take1:final.mp4" as the protocol "take1"; the "file:" protocol names a
// file whatever its name holds.
#pragma once

#include <string>

namespace fractalume::tool {

inline std::string ffmpegFileName(const std::string& path) {
    return "file:" + path;
}

}  // namespace fractalume::tool
