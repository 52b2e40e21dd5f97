// fractalume preview's command line. What it runs (runPreview, PreviewCommand.cpp) is linked only
// into the program that has the window system; the one without hands the line over to it.
#include <CLI/CLI.hpp>
#include <memory>
#include <string>
#include <vector>

#include "tools/fractalume/cli/ArgumentValues.h"
#include "tools/fractalume/cli/CommandVoice.h"
#include "tools/fractalume/commands/Commands.h"
#include "tools/fractalume/commands/SharedOptions.h"

namespace fractalume::tool {

// Declares preview's options and turns what was typed into a PreviewOptions. Parsing fills a
// shared Arguments and stores a closure in `run`; only when that closure is called are the texts
// parsed, the plugin path settled and runPreview started. An option left off the line keeps the
// default set in PreviewOptions.
void addPreviewCommand(CLI::App& app, CommandRun& run) {
    struct Arguments {
        PreviewOptions options;
        std::string size;
        std::string fit;
        std::string profile;
        std::vector<std::string> settings;
    };
    // The options below are bound to fields of this object, so it must live on after this function
    // returns; the callback and the closure share its ownership.
    auto arguments = std::make_shared<Arguments>();
    PreviewOptions& options = arguments->options;
    auto* command = app.add_subcommand("preview", "Play the effect live in a window, a slider per parameter");
    command->footer(helpExamples({"fractalume preview", "fractalume preview -i clip.mp4 --preset look.json",
                                  "fractalume preview -i /dev/video0 --fullscreen"}));
    command
        ->add_option("-i,--input", options.input,
                     "still, sequence, video (looped) or camera (/dev/videoN); default: a test card")
        ->type_name("FILE");
    addPluginOption(*command, options.plugin);
    command
        ->add_option("--size", arguments->size,
                     "WIDTHxHEIGHT rendered, fitted into the window (default: the input's), or "
                     "'window': the window's own, resized with it")
        ->type_name("WxH");
    addFitOption(*command, arguments->fit);
    addProfileOption(*command, arguments->profile);
    command->add_option("--preset", options.preset, "JSON file of parameter values")->type_name("FILE");
    addSettingOption(*command, arguments->settings);
    command->add_flag("--fullscreen", options.fullScreen, "start full screen (on the primary monitor)");
    // Stays empty when not given; runPreview refuses a negative number.
    command->add_option("--monitor", options.monitor, "monitor for full screen: 0 is the primary")->type_name("N");
    command->add_flag("--offscreen", options.offscreen,
                      "everything but showing the window (for tests); a private Xvfb when there is no display");
    command->callback([arguments, command, &run] {
        run = [arguments, command] {
            PreviewOptions& options = arguments->options;
            options.plugin = pluginOptionValue(*command, options.plugin);
            // "window" leaves options.size empty, so runPreview starts at 1280x720 and then
            // follows the window; a text such as 640x360 fixes the output size instead.
            if (arguments->size == "window")
                options.followWindow = true;
            else if (command->count("--size") > 0)
                options.size = parseFrameSize(arguments->size);
            // Counting the uses tells an option not given from one given, so the parser never sees
            // the untouched empty text.
            if (command->count("--fit") > 0)
                options.fit = parseFitMode(arguments->fit);
            if (command->count("--profile") > 0)
                options.profile = parseProfile(arguments->profile);
            // Appended in the order typed; calling the closure a second time would add every
            // setting again.
            for (const auto& text : arguments->settings)
                options.settings.push_back(parseSetting(text));
            return runPreview(options);
        };
    });
}

}  // namespace fractalume::tool
