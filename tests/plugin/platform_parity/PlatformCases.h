// The frames that the Linux .so and the Windows DLL must render alike: a table of parameter cases
// that walks every stage of the effect, each run for a few frames on one instance, over the
// test card, in a context of the given profile. Rendered by the host library alone, so the
// same code runs on both platforms; the pictures go to a file of raw RGBA bytes, frame after
// frame, which the other platform's build reads.
#pragma once

#include <string>
#include <vector>

#include "host/Expected.h"
#include "host/GlContext.h"
#include "host/Image.h"

namespace fractalume::platform_parity {

constexpr int kWidth = 96;
constexpr int kHeight = 64;
constexpr int kFramesPerCase = 4;

// The cases' names, in the order their frames are rendered.
const std::vector<std::string>& caseNames();

// Every frame of every case through the plugin at `pluginPath`, read back from the host's
// framebuffer, in a fresh context of `profile`.
host::Expected<std::vector<host::Image>> renderCases(const std::string& pluginPath, host::GlProfile profile);

// The file name for one profile's frames, e.g. "core.rgba".
std::string picturesFileName(host::GlProfile profile);
host::Outcome writePictures(const std::vector<host::Image>& frames, const std::string& path);
host::Expected<std::vector<host::Image>> readPictures(const std::string& path);

}  // namespace fractalume::platform_parity
