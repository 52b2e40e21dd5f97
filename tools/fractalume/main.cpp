// fractalume: renders, previews and checks FFGL 2 effect plugins without a video mixer.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>

#include "tools/fractalume/ArgumentValues.h"
#include "tools/fractalume/CommandError.h"
#include "tools/fractalume/Commands.h"
#include "tools/fractalume/VersionText.h"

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

const char* const kProfileHelp = "GL context: compat (compatibility profile, the default) or core (4.1 core profile)";

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Render, preview and check FFGL 2 effect plugins (by default the Fractalume effect)."};
    app.require_subcommand(1);
    app.set_version_flag("--version", versionText);

    InfoOptions info;
    auto* infoCommand = app.add_subcommand("info", "Show the plugin's identity, capabilities and parameters");
    infoCommand->add_option("--plugin", info.plugin, "FFGL plugin (.so); default: the Fractalume plugin");

    RenderOptions render;
    RawRenderArguments raw;
    auto* renderCommand =
        app.add_subcommand("render", "Run frames through the effect into an image, sequence or video");
    renderCommand->add_option("-i,--input", render.input,
                              "PNG/JPEG still, numbered sequence (frames/%04d.png) or video; default: a test card");
    renderCommand->add_option("-o,--output", render.output, "out.png (last frame), frames/%04d.png, or .mp4/.webm/.gif")
        ->required();
    renderCommand->add_option("--size", raw.size, "WIDTHxHEIGHT of the output (default: the input's, 1280x720)");
    renderCommand->add_option("--frames", raw.frames, "number of frames (default: all, or 60 for a still)");
    renderCommand->add_option("--fps", raw.fps,
                              "frame rate of a video output, 0.01 to 1000 (default: the input's, or 30)");
    renderCommand->add_option("--preset", render.preset, "JSON file of parameter values (as preview's 'p' saves)");
    renderCommand->add_option("--set", raw.settings, "NAME=VALUE: a parameter by display name or index")
        ->allow_extra_args(false);
    renderCommand->add_option("--animate", raw.ramps, "NAME=FROM:TO: ramp a parameter over the frames")
        ->allow_extra_args(false);
    renderCommand->add_option("--encoder-threads", render.encoderThreads, "PNG encoder threads (default: automatic)")
        ->group("");
    renderCommand->add_option("--plugin", render.plugin, "FFGL effect plugin (.so); default: the Fractalume plugin");
    renderCommand->add_option("--profile", raw.profile, kProfileHelp);

    SheetOptions sheet;
    auto* sheetCommand = app.add_subcommand("sheet", "One picture of what every parameter does");
    sheetCommand->add_option("-o,--output", sheet.output, "the sheet, a .png")->required();
    sheetCommand->add_option("-i,--input", sheet.input, "input picture or video (default: a test card)");
    sheetCommand->add_option("--plugin", sheet.plugin, "FFGL effect plugin (.so); default: the Fractalume plugin");
    sheetCommand->add_option("--preset", sheet.preset, "parameter values of every tile but the row's own");
    std::string tileSize;
    sheetCommand->add_option("--tile-size", tileSize, "WIDTHxHEIGHT of each tile (default 160x90)");
    std::string sheetFrames;
    sheetCommand->add_option("--frames", sheetFrames, "frames rendered before each tile is taken (default 30)");
    std::string sheetProfile;
    sheetCommand->add_option("--profile", sheetProfile, kProfileHelp);

    PreviewOptions preview;
    std::string previewSize;
    std::vector<std::string> previewSettings;
    auto* previewCommand = app.add_subcommand("preview", "Play the effect live in a window, a slider per parameter");
    previewCommand->add_option("-i,--input", preview.input,
                               "still, sequence, video (looped) or camera (/dev/videoN); default: a test card");
    previewCommand->add_option("--plugin", preview.plugin, "FFGL effect plugin (.so); default: the Fractalume plugin");
    previewCommand->add_option("--size", previewSize,
                               "WIDTHxHEIGHT rendered, scaled to the window (default: the window's)");
    std::string previewProfile;
    previewCommand->add_option("--profile", previewProfile, kProfileHelp);
    previewCommand->add_option("--preset", preview.preset, "JSON file of parameter values");
    previewCommand->add_option("--set", previewSettings, "NAME=VALUE: a parameter by display name or index")
        ->allow_extra_args(false);
    previewCommand->add_flag("--fullscreen", preview.fullScreen, "start full screen (on the primary monitor)");
    previewCommand->add_option("--monitor", preview.monitor, "monitor for full screen: 0 is the primary");
    previewCommand->add_flag("--offscreen", preview.offscreen,
                             "everything but showing the window (for tests); a private Xvfb when there is no display");

    CheckOptions check;
    auto* checkCommand = app.add_subcommand("check", "Conformance run of any FFGL 2 effect plugin");
    checkCommand->add_option("plugin", check.plugin, "the plugin .so")->required();
    std::string checkProfile;
    checkCommand->add_option("--profile", checkProfile,
                             "run the GL checks in this profile only: compat or core (default: both)");

    // A word where the subcommand goes that names none: say so, rather than that one is missing.
    if (argc > 1 && argv[1][0] != '-' &&
        app.get_subcommands([&](CLI::App* command) { return command->get_name() == argv[1]; }).empty()) {
        std::fprintf(stderr, "fractalume: unknown subcommand '%s'; use info, render, sheet, preview or check\n",
                     argv[1]);
        return kExitUsage;
    }
    // Help asked for anywhere, even where an option expects its value ("render --set --help"),
    // is help: nothing else on the line is checked.
    for (int index = 1; index < argc; ++index) {
        const std::string word = argv[index];
        if (word != "--help" && word != "-h")
            continue;
        if (argc > 1 && argv[1][0] != '-') {
            std::fputs(app.get_subcommand(argv[1])->help().c_str(), stdout);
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
        std::fprintf(stderr, "fractalume: %s (see fractalume --help)\n", firstLine(error.what()).c_str());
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
        std::fprintf(stderr, "fractalume: %s\n", error.what());
        return error.status();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "fractalume: %s\n", error.what());
        return kExitFailure;
    } catch (...) {
        std::fprintf(stderr, "fractalume: unexpected failure\n");
        return kExitFailure;
    }
    return kExitUsage;
}
