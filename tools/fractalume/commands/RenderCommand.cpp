// fractalume render: input frames through the effect, in order, into an image, a sequence or a
// video. The GL thread only uploads, renders and starts readbacks; decoding and encoding run on
// other threads, so writing the output costs the effect as little time as possible.
#include <CLI/CLI.hpp>
#include <cmath>
#include <memory>
#include <string>

#include "host/Texture.h"
#include "tools/fractalume/cli/CommandError.h"
#include "tools/fractalume/cli/CommandVoice.h"
#include "tools/fractalume/cli/ProgressReport.h"
#include "tools/fractalume/commands/Commands.h"
#include "tools/fractalume/commands/SharedOptions.h"
#include "tools/fractalume/context/OpenContext.h"
#include "tools/fractalume/context/SizeLimits.h"
#include "tools/fractalume/effect/AsyncReadback.h"
#include "tools/fractalume/effect/EffectPlugin.h"
#include "tools/fractalume/effect/PluginLocation.h"
#include "tools/fractalume/effect/Preset.h"
#include "tools/fractalume/effect/RunningEffect.h"
#include "tools/fractalume/frames/FrameSink.h"
#include "tools/fractalume/frames/FrameSource.h"
#include "tools/fractalume/frames/OutputPlan.h"
#include "tools/fractalume/system/Interrupt.h"

namespace fractalume::tool {
namespace {

constexpr int kDefaultStillFrames = 60;

struct ResolvedRamp {
    FFUInt32 index;
    float from, to;
};

// A parameter is either held at one value or ramped; both at once would leave one of them unused.
void requireSetOrAnimated(const EffectPlugin& plugin, const RenderOptions& options) {
    for (const auto& setting : options.settings) {
        const FFUInt32 index = plugin.findNumberParameter(setting.name, "--set");
        for (const auto& ramp : options.ramps) {
            if (plugin.findNumberParameter(ramp.name, "--animate") == index)
                throw usageError("--set " + printable(setting.name) + " and --animate " + printable(ramp.name) +
                                 " both give '" + plugin.parameters()[index].displayName + "'; keep one");
        }
    }
}

}  // namespace

int runRender(const RenderOptions& options) {
    // The values themselves were checked when the command line was read.
    const OutputPlan plan = planOutput(options.output, options.input, options.quality);

    const EffectPlugin plugin = EffectPlugin::load(resolvePluginPath(options.plugin));
    plugin.requireEffect();
    const std::vector<ResolvedSetting> settings = resolveSettings(plugin, options.preset, options.settings);
    std::vector<ResolvedRamp> ramps;
    for (const auto& ramp : options.ramps)
        ramps.push_back({plugin.findNumberParameter(ramp.name, "--animate"), ramp.from, ramp.to});
    requireSetOrAnimated(plugin, options);

    installInterruptHandlers();
    const RenderContext context = openRenderContext(options.profile, options.gl);
    // The frame size is checked once: a --size before anything is made at it, or else the
    // input's own size as the source reads it (the test card's default size always fits).
    if (options.size)
        requireRenderableSize(context, *options.size);
    std::unique_ptr<FrameSource> source = openFrameSource(
        options.input, options.size, options.fit,
        [&context](FrameSize inputSize, const std::string& file) { requireRenderableSize(context, inputSize, file); });
    const FrameSize size = options.size.value_or(source->size());
    warnOfFramesOfAnotherSize(source->firstFrameOfAnotherSize(), source->size(), size, options.fit);

    // A count worked out from a video's duration is only an estimate: every frame the decoder
    // delivers is rendered, and the estimate only paces the progress bar and the ramps.
    const bool estimated = !options.frames && !source->isStill() && source->frameCountIsEstimate();
    const std::optional<int> frameCount = options.frames      ? options.frames
                                          : source->isStill() ? std::optional<int>(kDefaultStillFrames)
                                          : estimated         ? std::nullopt
                                                              : source->frameCount();
    const std::optional<int> expectedFrames = estimated ? source->frameCount() : frameCount;
    const double fps =
        options.fps.value_or(source->framesPerSecond() > 0 ? source->framesPerSecond() : kEffectFramesPerSecond);

    FrameStream stream;
    stream.size = size;
    stream.framesPerSecond = fps;
    stream.audioSource = source->audioSource();
    stream.encoderThreads = options.encoderThreads;
    std::unique_ptr<FrameSink> sink = openFrameSink(plan, stream);

    RunningEffect effect(plugin, size, fps, options.fit);
    for (const auto& setting : settings) {
        effect.setParameter(setting.index, setting.value);
        plugin.warnIfOutOfRange(setting.index, setting.value, setting.source,
                                effect.instance().getParameter(setting.index));
    }
    // Each end of a ramp is sent once before the first frame, so that the plugin's answer to an
    // end outside the range can be told; the first frame sets the ramp's own start.
    for (const auto& ramp : ramps) {
        for (const float end : {ramp.from, ramp.to}) {
            effect.setParameter(ramp.index, end);
            plugin.warnIfOutOfRange(ramp.index, end, "--animate", effect.instance().getParameter(ramp.index));
        }
    }

    AsyncReadback readback(size.width, size.height);
    ProgressReport progress(expectedFrames, estimated);
    // A single picture is read back once, at the last frame, when the count is known.
    const bool everyFrame = plan.kind != OutputKind::LastFrame || !frameCount;
    int written = 0;
    const auto deliver = [&](std::optional<FramePixels> frame) {
        if (frame)
            sink->write(std::move(*frame), written++);
    };

    int frame = 0;
    FramePixels picture;
    for (; !frameCount || frame < *frameCount; ++frame) {
        throwIfInterrupted();
        if (frame == 0 || !source->isStill()) {
            if (!source->next(picture))
                break;
            effect.uploadInput(picture);
        }
        if (!ramps.empty()) {
            const int last = std::max(expectedFrames.value_or(frame + 1), frame + 1) - 1;
            const float t = last > 0 ? std::min(1.0f, static_cast<float>(frame) / static_cast<float>(last)) : 0.0f;
            for (const auto& ramp : ramps)
                effect.setParameter(ramp.index, ramp.from + (ramp.to - ramp.from) * t);
        }
        effect.renderFrame(readback.target(frame));
        // The previous frame is read now that this one is queued behind it.
        if (everyFrame && frame > 0)
            deliver(readback.read(frame - 1));
        progress.frameDone(frame + 1);
    }
    if (frame > 0)
        deliver(readback.read(frame - 1));
    while (auto pending = readback.collect())
        deliver(std::move(pending));
    throwIfInterrupted();
    if (frame == 0)
        throw CommandError("the input has no frames; nothing was written");
    sink->finish();
    progress.finish(frame, std::to_string(size.width) + "x" + std::to_string(size.height) + " -> " +
                               printable(options.output, std::string::npos));
    return kExitOk;
}

void addRenderCommand(CLI::App& app, CommandRun& run) {
    // Values that need the syntax checks of ArgumentValues.h, collected as typed text first.
    struct Arguments {
        RenderOptions options;
        std::string size;
        std::string fit;
        std::string frames;
        std::string fps;
        std::string profile;
        std::string gl;
        std::string quality;
        std::vector<std::string> settings;
        std::vector<std::string> ramps;
    };
    auto arguments = std::make_shared<Arguments>();
    RenderOptions& options = arguments->options;
    auto* command = app.add_subcommand("render", "Run frames through the effect into an image, sequence or video");
    command->footer(
        helpExamples({"fractalume render -o card.png --size 640x360 --set \"Cell Spin=0.4\"",
                      "fractalume render -i clip.mp4 -o clip-fx.mp4 --animate \"Hue=0:0.5\"",
                      "fractalume render -i photo.jpg -o frames/%04d.png --frames 120 --preset look.json"}));
    command
        ->add_option("-i,--input", options.input,
                     "PNG/JPEG still, numbered sequence (frames/%04d.png) or video; default: a test card")
        ->type_name("FILE");
    command
        ->add_option("-o,--output", options.output,
                     "out.png (last frame), frames/%04d.png, or a video: .mp4, .mov, .mkv, .webm or .gif")
        ->required()
        ->type_name("FILE");
    command->add_option("--size", arguments->size, "WIDTHxHEIGHT of the output (default: the input's, 1280x720)")
        ->type_name("WxH");
    addFitOption(*command, arguments->fit);
    command->add_option("--frames", arguments->frames, "number of frames (default: all, or 60 for a still)")
        ->type_name("N");
    command
        ->add_option("--fps", arguments->fps,
                     "frame rate of a video output, 0.01 to 1000 (default: the input's, or 30)")
        ->type_name("FPS");
    command
        ->add_option("--quality", arguments->quality,
                     "constant quality (CRF) of a video, 0 best to 51 smallest (default: 26 for .mp4/.mov/.mkv, "
                     "32 for .webm)")
        ->type_name("N");
    command->add_option("--preset", options.preset, "JSON file of parameter values (as preview's 'p' saves)")
        ->type_name("FILE");
    addSettingOption(*command, arguments->settings);
    command->add_option("--animate", arguments->ramps, "NAME=FROM:TO: ramp a parameter over the frames")
        ->allow_extra_args(false)
        ->type_name("NAME=FROM:TO");
    command->add_option("--encoder-threads", options.encoderThreads, "PNG encoder threads (default: automatic)")
        ->group("")
        ->type_name("N");
    addPluginOption(*command, options.plugin);
    addProfileOption(*command, arguments->profile);
    addGlOption(*command, arguments->gl);
    command->callback([arguments, command, &run] {
        run = [arguments, command] {
            RenderOptions& options = arguments->options;
            options.plugin = pluginOptionValue(*command, options.plugin);
            if (command->count("--size") > 0)
                options.size = parseFrameSize(arguments->size);
            if (command->count("--fit") > 0)
                options.fit = parseFitMode(arguments->fit);
            if (command->count("--frames") > 0)
                options.frames = parseCount(arguments->frames, "--frames");
            if (command->count("--fps") > 0)
                options.fps = parseFrameRate(arguments->fps, "--fps");
            if (command->count("--profile") > 0)
                options.profile = parseProfile(arguments->profile);
            options.gl = parseGlPlatform(arguments->gl);
            if (command->count("--quality") > 0)
                options.quality = parseVideoQuality(arguments->quality);
            for (const auto& text : arguments->settings)
                options.settings.push_back(parseSetting(text));
            for (const auto& text : arguments->ramps)
                options.ramps.push_back(parseRamp(text));
            return runRender(options);
        };
    });
}

}  // namespace fractalume::tool
