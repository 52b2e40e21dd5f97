// fractalume: renders, previews and checks FFGL 2 effect plugins without a video mixer.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>

#include "tools/fractalume/cli/ArgumentValues.h"
#include "tools/fractalume/cli/CommandError.h"
#include "tools/fractalume/cli/CommandVoice.h"
#include "tools/fractalume/cli/NearestName.h"
#include "tools/fractalume/commands/Commands.h"

using namespace fractalume::tool;

namespace {

// Values that need the syntax checks of ArgumentValues.h, collected as typed text first.
struct RawRenderArguments {
    std::string size;
    std::string frames;
    std::string fps;
    std::string profile;
    std::vector<std::string> settings;
    std::vector<std::string> ramps;
};

std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

std::vector<std::string> optionNames(const CLI::App& command) {
    std::vector<std::string> names;
    for (const CLI::Option* option : command.get_options()) {
        for (const auto& name : option->get_lnames())
            names.push_back("--" + name);
        for (const auto& name : option->get_snames())
            names.push_back("-" + name);
    }
    return names;
}

// CLI11's messages in the command's own voice: one lowercase line, the nearest option for an
// unknown one, and the help of the subcommand at hand.
std::string failureMessage(const CLI::App* app, const CLI::Error& error) {
    const CLI::App* command = app;
    for (const CLI::App* parsed : app->get_subcommands())
        command = parsed;
    std::string message = firstLine(error.what());
    // Words the parser could not place are the first mistake, even where it went on to find an
    // option missing ("render --sze 640x360" has no --output only because --size was misspelt).
    const std::vector<std::string> extras = command->remaining();
    if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr || !extras.empty()) {
        const auto option = std::find_if(extras.begin(), extras.end(),
                                         [](const std::string& word) { return word.size() > 1 && word[0] == '-'; });
        if (option != extras.end()) {
            const std::string typed = option->substr(0, option->find('='));
            const std::string nearest = nearestName(typed, optionNames(*command));
            message = "unknown option " + typed + (nearest.empty() ? "" : "; did you mean " + nearest + "?");
        } else if (!extras.empty()) {
            message = "unexpected argument '" + extras.front() + "'";
        }
    } else if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr && command == app) {
        message = "a subcommand is required: info, render, sheet, preview or check";
    }
    if (!message.empty())
        message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
    return commandName() + ": " + message + " (" + commandName() + " --help)\n";
}

std::string examples(const std::vector<std::string>& lines) {
    std::string text = "Examples:";
    for (const auto& line : lines)
        text += "\n  " + line;
    return text;
}

const char* const kProfileHelp = "GL context: compat (compatibility profile, the default) or core (4.1 core profile)";
const char* const kPluginHelp = "FFGL effect plugin (.so); default: the Fractalume plugin";

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Render, preview and check FFGL 2 effect plugins (by default the Fractalume effect).", "fractalume"};
    app.require_subcommand(1);
    app.failure_message(failureMessage);
    // Subcommands take their help flag from here as they are added.
    app.set_help_flag("-h,--help", "show this help and exit");
    app.footer(examples({"fractalume render -o card.png --set Hue=0.3", "fractalume preview -i clip.mp4",
                         "fractalume check QIRVFractalume.so"}));
    app.set_version_flag("--version", "fractalume 1.0");

    InfoOptions info;
    auto* infoCommand = app.add_subcommand("info", "Show the plugin's identity, capabilities and parameters");
    infoCommand->add_option("--plugin", info.plugin, kPluginHelp)->type_name("FILE");
    infoCommand->footer(examples({"fractalume info", "fractalume info --plugin other/Effect.so"}));

    RenderOptions render;
    RawRenderArguments raw;
    auto* renderCommand =
        app.add_subcommand("render", "Run frames through the effect into an image, sequence or video");
    renderCommand
        ->add_option("-i,--input", render.input,
                     "PNG/JPEG still, numbered sequence (frames/%04d.png) or video; default: a test card")
        ->type_name("FILE");
    renderCommand->add_option("-o,--output", render.output, "out.png (last frame), frames/%04d.png, or .mp4/.webm/.gif")
        ->required()
        ->type_name("FILE");
    renderCommand->add_option("--size", raw.size, "size of the output (default: the input's, 1280x720)")
        ->type_name("WxH");
    renderCommand->add_option("--frames", raw.frames, "number of frames (default: all, or 60 for a still)")
        ->type_name("N");
    renderCommand
        ->add_option("--fps", raw.fps, "frame rate of a video output, 0.01 to 1000 (default: the input's, or 30)")
        ->type_name("FPS");
    renderCommand->add_option("--preset", render.preset, "JSON file of parameter values (as preview's 'p' saves)")
        ->type_name("FILE");
    renderCommand->add_option("--set", raw.settings, "a parameter by display name or index")
        ->allow_extra_args(false)
        ->type_name("NAME=VALUE");
    renderCommand->add_option("--animate", raw.ramps, "ramp a parameter over the frames")
        ->allow_extra_args(false)
        ->type_name("NAME=FROM:TO");
    renderCommand->add_option("--encoder-threads", render.encoderThreads, "PNG encoder threads (default: automatic)")
        ->group("")
        ->type_name("N");
    renderCommand->add_option("--plugin", render.plugin, kPluginHelp)->type_name("FILE");
    renderCommand->add_option("--profile", raw.profile, kProfileHelp)->type_name("compat|core");
    renderCommand->footer(
        examples({"fractalume render -o card.png --size 640x360 --set \"Cell Spin=0.4\"",
                  "fractalume render -i clip.mp4 -o clip-fx.mp4 --animate \"Hue=0:0.5\"",
                  "fractalume render -i photo.jpg -o frames/%04d.png --frames 120 --preset look.json"}));

    SheetOptions sheet;
    auto* sheetCommand = app.add_subcommand("sheet", "One picture of what every parameter does");
    sheetCommand->add_option("-o,--output", sheet.output, "the sheet, a .png")->required()->type_name("FILE");
    sheetCommand->add_option("-i,--input", sheet.input, "input picture or video (default: a test card)")
        ->type_name("FILE");
    sheetCommand->add_option("--plugin", sheet.plugin, kPluginHelp)->type_name("FILE");
    sheetCommand->add_option("--preset", sheet.preset, "parameter values of every tile but the row's own")
        ->type_name("FILE");
    std::string tileSize;
    sheetCommand->add_option("--tile-size", tileSize, "size of each tile (default 160x90)")->type_name("WxH");
    std::string sheetFrames;
    sheetCommand->add_option("--frames", sheetFrames, "frames rendered before each tile is taken (default 30)")
        ->type_name("N");
    std::string sheetProfile;
    sheetCommand->add_option("--profile", sheetProfile, kProfileHelp)->type_name("compat|core");
    sheetCommand->footer(
        examples({"fractalume sheet -o sheet.png",
                  "fractalume sheet -i photo.jpg -o sheet.png --tile-size 320x180 --preset look.json"}));

    PreviewOptions preview;
    std::string previewSize;
    std::vector<std::string> previewSettings;
    auto* previewCommand = app.add_subcommand("preview", "Play the effect live in a window, a slider per parameter");
    previewCommand
        ->add_option("-i,--input", preview.input,
                     "still, sequence, video (looped) or camera (/dev/videoN); default: a test card")
        ->type_name("FILE");
    previewCommand->add_option("--plugin", preview.plugin, kPluginHelp)->type_name("FILE");
    previewCommand->add_option("--size", previewSize, "size rendered, scaled to the window (default: the window's)")
        ->type_name("WxH");
    std::string previewProfile;
    previewCommand->add_option("--profile", previewProfile, kProfileHelp)->type_name("compat|core");
    previewCommand->add_option("--preset", preview.preset, "JSON file of parameter values")->type_name("FILE");
    previewCommand->add_option("--set", previewSettings, "a parameter by display name or index")
        ->allow_extra_args(false)
        ->type_name("NAME=VALUE");
    previewCommand->add_flag("--fullscreen", preview.fullScreen, "start full screen (on the primary monitor)");
    previewCommand->add_option("--monitor", preview.monitor, "monitor for full screen: 0 is the primary")
        ->type_name("N");
    previewCommand->footer(examples({"fractalume preview", "fractalume preview -i clip.mp4 --preset look.json",
                                     "fractalume preview -i /dev/video0 --fullscreen"}));
    previewCommand->add_flag("--offscreen", preview.offscreen,
                             "everything but showing the window (for tests); a private Xvfb when there is no display");

    CheckOptions check;
    auto* checkCommand = app.add_subcommand("check", "Conformance run of any FFGL 2 effect plugin");
    // The plugin is the one word check takes; --plugin is taken too, as every other subcommand takes it.
    checkCommand->add_option("plugin,--plugin", check.plugin, "the FFGL plugin (.so) to check")
        ->required()
        ->type_name("FILE");
    std::string checkProfile;
    checkCommand
        ->add_option("--profile", checkProfile,
                     "run the GL checks in this profile only: compat or core (default: both)")
        ->type_name("compat|core");
    checkCommand->footer(
        examples({"fractalume check build/QIRVFractalume.so", "fractalume check --plugin Other.so --profile core"}));

    // A word where the subcommand goes that names none: say so, rather than that one is missing.
    if (argc > 1 && argv[1][0] != '-' &&
        app.get_subcommands([&](CLI::App* command) { return command->get_name() == argv[1]; }).empty()) {
        const std::string nearest = nearestName(argv[1], {"info", "render", "sheet", "preview", "check"});
        std::fprintf(
            stderr, "fractalume: unknown subcommand '%s'; %s (fractalume --help)\n", printable(argv[1]).c_str(),
            nearest.empty() ? "use info, render, sheet, preview or check" : ("did you mean " + nearest + "?").c_str());
        return kExitUsage;
    }
    if (argc > 1 && argv[1][0] != '-')
        setCommandName(std::string("fractalume ") + argv[1]);
    // Help asked for anywhere, even where an option expects its value ("render --set --help"),
    // is help: nothing else on the line is checked.
    for (int index = 1; index < argc; ++index) {
        const std::string word = argv[index];
        if (word != "--help" && word != "-h")
            continue;
        if (argc > 1 && argv[1][0] != '-') {
            std::fputs(app.get_subcommand(argv[1])->help(app.get_name()).c_str(), stdout);
        } else {
            std::fputs(app.help().c_str(), stdout);
        }
        return kExitOk;
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help);
    } catch (const CLI::CallForAllHelp& help) {
        return app.exit(help);
    } catch (const CLI::CallForVersion& version) {
        return app.exit(version);
    } catch (const CLI::ParseError& error) {
        app.exit(error);
        return kExitUsage;
    }

    try {
        if (*infoCommand)
            return runInfo(info);
        if (*renderCommand) {
            if (!raw.size.empty())
                render.size = parseFrameSize(raw.size);
            if (renderCommand->count("--frames") > 0)
                render.frames = parseCount(raw.frames, "--frames");
            if (renderCommand->count("--fps") > 0)
                render.fps = parseFrameRate(raw.fps, "--fps");
            if (!raw.profile.empty())
                render.profile = parseProfile(raw.profile);
            for (const auto& text : raw.settings)
                render.settings.push_back(parseSetting(text));
            for (const auto& text : raw.ramps)
                render.ramps.push_back(parseRamp(text));
            return runRender(render);
        }
        if (*sheetCommand) {
            if (!tileSize.empty())
                sheet.tileSize = parseFrameSize(tileSize);
            if (sheetCommand->count("--frames") > 0)
                sheet.frames = parseCount(sheetFrames, "--frames");
            if (!sheetProfile.empty())
                sheet.profile = parseProfile(sheetProfile);
            return runSheet(sheet);
        }
        if (*previewCommand) {
            if (!previewSize.empty())
                preview.size = parseFrameSize(previewSize);
            if (!previewProfile.empty())
                preview.profile = parseProfile(previewProfile);
            for (const auto& text : previewSettings)
                preview.settings.push_back(parseSetting(text));
            return runPreview(preview);
        }
        if (*checkCommand) {
            if (!checkProfile.empty())
                check.profiles = {parseProfile(checkProfile)};
            return runCheck(check);
        }
    } catch (const CommandError& error) {
        std::fprintf(stderr, "%s: %s\n", commandName().c_str(), error.what());
        return error.status();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", commandName().c_str(), error.what());
        return kExitFailure;
    } catch (...) {
        std::fprintf(stderr, "%s: unexpected failure\n", commandName().c_str());
        return kExitFailure;
    }
    return kExitUsage;
}
