// What the OBS tests share: the headless OBS host run as a program on a scene of test cards, the
// canvas it writes, OBS's log, and `fractalume render` of the same card and values as the
// reference.
#pragma once

#include <string>
#include <vector>

#include "host/Image.h"
#include "tests/support/ToolTestSupport.h"

namespace fractalume::obs_tests {

using tool_tests::CommandResult;
using tool_tests::ScratchFolder;

// A filter value by the plugin's parameter name.
struct Setting {
    std::string name;
    double value;
};

std::string builtModule();
std::string moduleData();
std::string smallScreenPlugin();

// Any program with its arguments, its output captured; killed after two minutes.
CommandResult runProgram(const std::vector<std::string>& arguments);

struct HostRun {
    CommandResult result;
    std::string log;
};

// obs_headless_host with the module at modulePath on a canvas of width x height, doing `steps`;
// files named in the steps are relative to folder. Killed after two minutes.
HostRun runHost(const ScratchFolder& folder, const std::string& modulePath, int width, int height,
                const std::vector<std::string>& steps);

// Steps that give the filter on `source` these values.
std::vector<std::string> settingSteps(const std::string& source, const std::vector<Setting>& settings);

// The test card at this size as a PNG in folder; returns its path.
std::string writeCard(const ScratchFolder& folder, const std::string& name, int width, int height);

// `fractalume render` of the card over `frames` frames with these values: the last frame.
host::Image renderReference(const ScratchFolder& folder, const std::string& card, const std::vector<Setting>& settings,
                            int frames);

// The card through the plugin in a GL context of this process, drawn as `fractalume render` draws
// it, with values that change between frames: each phase's values hold from its first frame on.
struct Phase {
    std::vector<Setting> settings;
    int frames = 0;
};
host::Image renderPhases(const host::Image& card, const std::vector<Phase>& phases);

// The part of image whose top left corner is at x, y.
host::Image crop(const host::Image& image, int x, int y, int width, int height);

// The lines of an OBS log that report a GL error, joined; empty when there are none.
std::string glErrorLines(const std::string& log);
// The lines of an OBS log that contain text.
std::vector<std::string> linesWith(const std::string& log, const std::string& text);

}  // namespace fractalume::obs_tests
