// What the frei0r tests share: the built module and plugin, the real programs run as they are
// (ffmpeg, melt, gst-launch-1.0) with FREI0R_PATH naming the module's folder, the test card
// written as a PNG, and `fractalume render`'s frames of the same input as the reference.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/ToolTestSupport.h"

namespace fractalume::frei0r_tests {

using tool_tests::CommandResult;
using tool_tests::ScratchFolder;

inline constexpr int kWidth = 128;
inline constexpr int kHeight = 72;
inline constexpr int kFrames = 30;
inline constexpr std::size_t kRgbFrameBytes = static_cast<std::size_t>(kWidth) * kHeight * 3;

std::string moduleFile();
std::string moduleFolder();
bool moduleUnderSanitizer();

// One value by the plugin's parameter name and its frei0r position.
struct Setting {
    std::string name;
    int index;
    double value;
};

// Values that move the picture from frame to frame (ripples, swinging bars, trails), so that a
// frame drawn out of turn or with another value shows.
const std::vector<Setting>& movingSettings();

// Any program, found on PATH, with the module's folder as FREI0R_PATH; killed after timeLimit
// seconds (exit status 124). extraEnvironment: NAME=VALUE to set, NAME alone to remove.
CommandResult runProgram(const std::vector<std::string>& arguments,
                         const std::vector<std::string>& extraEnvironment = {}, int timeLimit = 60);
// melt, through runProgram, writing its frames to `output`. MLT 7.12's avformat consumer starts
// its thread before it marks itself running; a thread that looks first ends at once, before any
// frame is asked for, and melt then either exits 0 with nothing written or waits forever (about
// one run in a thousand on a busy machine, with this filter or none). A run that wrote nothing
// and exited 0 or was stopped after 30 s is made again, up to three times; any other outcome is
// kept. Hangs of the module itself are the business of the ffmpeg and GStreamer runs.
CommandResult runMelt(const std::vector<std::string>& arguments, const std::string& output,
                      const std::vector<std::string>& extraEnvironment = {});
bool programAvailable(const std::string& name);

// The test card at the test size (or another), as a PNG in folder; returns its path.
std::string writeCard(const ScratchFolder& folder, int width = kWidth, int height = kHeight);
// The card as a frei0r frame: RGBA, top row first.
std::vector<std::uint8_t> cardFrame();

// fractalume render of the card over `frames` frames with these values: every frame's RGB bytes,
// top row first, one after the other (what the programs write as rawvideo rgb24).
std::vector<std::uint8_t> renderReference(const ScratchFolder& folder, const std::string& card,
                                          const std::vector<Setting>& settings, int frames = kFrames);

// Where two frame runs first differ, for the failure message; "" when identical.
std::string firstDifference(const std::vector<std::uint8_t>& seen, const std::vector<std::uint8_t>& expected,
                            std::size_t frameBytes = kRgbFrameBytes);

}  // namespace fractalume::frei0r_tests
