// The subcommands of `fractalume`. Each returns the exit status and reports problems by throwing
// CommandError, which main turns into one line on standard error.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/fractalume/cli/ArgumentValues.h"
#include "tools/fractalume/cli/FitMode.h"

namespace CLI {
class App;
}

namespace fractalume::tool {

struct InfoOptions {
    std::string plugin;
    GlPlatform gl = GlPlatform::Egl;
};

struct RenderOptions {
    std::string plugin;
    std::string input;  // empty: the test card
    std::string output;
    std::optional<FrameSize> size;
    FitMode fit = kDefaultFitMode;  // an input of another shape than the output
    std::optional<int> frames;
    std::optional<double> fps;
    std::string preset;  // empty: none
    std::vector<ParameterSetting> settings;
    std::vector<ParameterRamp> ramps;
    std::optional<int> quality;  // a video's constant quality; empty: the container's default
    int encoderThreads = 0;
    host::GlProfile profile = host::GlProfile::Compatibility;
    GlPlatform gl = GlPlatform::Egl;
};

struct SheetOptions {
    std::string plugin;
    std::string input;
    std::string output;
    std::string preset;  // the values of the parameters a row does not set; empty: defaults
    FrameSize tileSize{160, 90};
    FitMode fit = kDefaultFitMode;
    int frames = 30;
    host::GlProfile profile = host::GlProfile::Compatibility;
    GlPlatform gl = GlPlatform::Egl;
};

struct PreviewOptions {
    std::string plugin;
    std::string input;              // empty: the test card
    std::optional<FrameSize> size;  // empty: the input's size
    bool followWindow = false;      // --size window: the window's own size, resized with it
    FitMode fit = kDefaultFitMode;
    host::GlProfile profile = host::GlProfile::Compatibility;
    std::string preset;
    std::vector<ParameterSetting> settings;
    bool fullScreen = false;
    std::optional<int> monitor;
    bool offscreen = false;  // a hidden window, on a private Xvfb when there is no display
};

struct CheckOptions {
    std::string plugin;
    // The GL part of the check runs in each profile listed, in this order.
    std::vector<host::GlProfile> profiles{host::GlProfile::Compatibility, host::GlProfile::Core};
    GlPlatform gl = GlPlatform::Egl;
    // How long one request may go unanswered before the plugin counts as hung.
    int answerSeconds = 60;
};

// What main runs once the command line is parsed: the chosen subcommand, its values checked.
using CommandRun = std::function<int()>;

// Each adds its subcommand, with all its options, to the app; when the line names that
// subcommand, parsing sets `run` to what checks its values and runs it.
void addInfoCommand(CLI::App& app, CommandRun& run);
void addRenderCommand(CLI::App& app, CommandRun& run);
void addSheetCommand(CLI::App& app, CommandRun& run);
void addPreviewCommand(CLI::App& app, CommandRun& run);
void addCheckCommand(CLI::App& app, CommandRun& run);

int runInfo(const InfoOptions& options);
int runRender(const RenderOptions& options);
int runSheet(const SheetOptions& options);
int runPreview(const PreviewOptions& options);
int runCheck(const CheckOptions& options);

}  // namespace fractalume::tool
