// fractalume sheet: a row per parameter, the values 0, 0.25, 0.5, 0.75 and 1 across, the other
// parameters at their defaults (but for the few companions a row needs to show anything, named
// in a caption under the row); each tile is a fresh instance run for enough frames that the
// animation and the trails show, then labelled with the parameter's name and value.
#include <CLI/CLI.hpp>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "host/Framebuffer.h"
#include "host/PngWriter.h"
#include "host/TextureTransfer.h"
#include "tools/fractalume/cli/CommandError.h"
#include "tools/fractalume/cli/CommandVoice.h"
#include "tools/fractalume/cli/TextCase.h"
#include "tools/fractalume/commands/Commands.h"
#include "tools/fractalume/commands/SharedOptions.h"
#include "tools/fractalume/commands/SheetCompanions.h"
#include "tools/fractalume/commands/SheetLabels.h"
#include "tools/fractalume/context/OpenContext.h"
#include "tools/fractalume/context/SizeLimits.h"
#include "tools/fractalume/effect/EffectPlugin.h"
#include "tools/fractalume/effect/PluginLocation.h"
#include "tools/fractalume/effect/Preset.h"
#include "tools/fractalume/effect/RunningEffect.h"
#include "tools/fractalume/frames/FrameSource.h"
#include "tools/fractalume/frames/OutputPlan.h"
#include "tools/fractalume/frames/SequenceFileNames.h"
#include "tools/fractalume/system/Interrupt.h"

namespace fractalume::tool {
namespace {

constexpr float kColumnValues[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
// Taken from the array, so a value added there widens the sheet and the size check with it.
constexpr int kColumns = sizeof kColumnValues / sizeof kColumnValues[0];
// Pixels left before the first column and row and after each one.
constexpr int kGap = 4;
constexpr host::Rgba8 kBackground{24, 24, 24, 255};
constexpr host::Rgba8 kLabelColour{235, 235, 235, 255};

// Copies row by row because the two images have different widths, at 4 bytes a pixel. Nothing is
// clipped: the tile placed at (left, top) must lie wholly inside the sheet.
void copyTile(host::Image& sheet, const host::Image& tile, int left, int top) {
    for (int y = 0; y < tile.height(); ++y)
        std::memcpy(
            sheet.data() +
                (static_cast<size_t>(top + y) * static_cast<size_t>(sheet.width()) + static_cast<size_t>(left)) * 4,
            tile.data() + static_cast<size_t>(y) * static_cast<size_t>(tile.width()) * 4,
            static_cast<size_t>(tile.width()) * 4);
}

// The sheet is one picture in memory, encoded in one piece: its whole size is checked before any
// tile is drawn. Its one IDAT chunk holds at most 2 GiB; while it encodes, the pixels, the
// filtered rows and the compressed stream are alive together.
void requireSheetFits(FrameSize tileSize, int rows, const std::string& tileSizeText) {
    // These sums repeat the layout in runSheet, so a change there has to be made here too. They
    // are done in long long so that a sheet too big for int is still measured and refused. With
    // 160x90 tiles and 10 rows: 4 + 5 * 164 = 824 wide, 4 + 10 * 118 = 1184 high.
    const long long width = kGap + static_cast<long long>(kColumns) * (tileSize.width + kGap);
    const long long height = kGap + static_cast<long long>(rows) * (tileSize.height + 2 * kLabelHeight + kGap);
    const std::string sheetSize = std::to_string(width) + "x" + std::to_string(height);
    const std::string start = "--tile-size " + tileSizeText + " makes a sheet of " + sheetSize + " pixels, ";
    // PNG puts one filter byte before each row, hence the + 1: 824x1184 gives 3297 * 1184 =
    // 3903648 bytes.
    if ((width * 4 + 1) * height > INT_MAX)
        throw usageError(start + "more than a PNG written in one piece can hold (2 GiB of pixels)");
    // Three copies at 4 bytes a pixel: 824x1184 needs 11707392 bytes, reported as 11 MiB.
    const unsigned long long needed = 3ull * static_cast<unsigned long long>(width * height) * 4ull;
    const unsigned long long available = availableMemoryBytes();
    // Adding half a MiB before the shift rounds to the nearest MiB instead of down.
    const auto mebibytes = [](unsigned long long bytes) { return std::to_string((bytes + (1ull << 19)) >> 20); };
    // Zero means the available memory could not be read; the sheet is then tried without this
    // check.
    if (available > 0 && needed > available)
        throw usageError(start + "which needs about " + mebibytes(needed) + " MiB of memory, more than the " +
                         mebibytes(available) + " MiB available");
}

std::string valueText(float value) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

}  // namespace

// What can be refused without OpenGL is refused first: the output name, the plugin, the sheet's
// size. The context is opened next and has to stay current for the input, the target and the
// tiles. Being declared before them, it is also destroyed after them.
int runSheet(const SheetOptions& options) {
    const std::string& output = options.output;
    // A name that stands for a sequence is refused even when it ends in .png, since the sheet is
    // one picture.
    if (lowerExtension(output) != ".png" || namesASequence(output)) {
        // Only chooses the wording: a recognised sequence or video name is told that the sheet is
        // a .png, anything else that its format is unknown.
        const bool known = namesASequence(output) || isVideoName(output);
        throw usageError(known ? "the sheet is a .png: '" + output + "'"
                               : "output '" + output + "': unknown format; the sheet is a .png");
    }
    const OutputPlan plan = planOutput(output, options.input);
    const EffectPlugin plugin = EffectPlugin::load(resolvePluginPath(options.plugin));
    plugin.requireEffect();
    // Text and file parameters take no number to set across a row: they are left out.
    std::vector<Parameter> shown;
    for (const auto& parameter : plugin.parameters())
        if (takesNumber(parameter))
            shown.push_back(parameter);
    if (shown.empty())
        throw CommandError("'" + plugin.path() + "' has no number parameters to show");

    const FrameSize tileSize = options.tileSize;
    requireSheetFits(tileSize, static_cast<int>(shown.size()),
                     std::to_string(tileSize.width) + "x" + std::to_string(tileSize.height));
    const std::vector<ResolvedSetting> base = resolveSettings(plugin, options.preset, {});
    installInterruptHandlers();
    const RenderContext context = openRenderContext(options.profile, options.gl);
    requireRenderableSize(context, tileSize);
    // The callback passes the file's name along, so an input too large to render is reported as a
    // failure of that file and not as a usage mistake.
    std::unique_ptr<FrameSource> source = openFrameSource(
        options.input, tileSize, options.fit,
        [&context](FrameSize inputSize, const std::string& file) { requireRenderableSize(context, inputSize, file); });
    FramePixels picture;
    // One frame is enough, even from a video: every tile gets this same picture, and any movement
    // comes from the effect.
    if (!source->next(picture))
        throw CommandError("the input has no frames");
    source.reset();
    // One target serves all tiles; each is read back before the next one draws over it.
    auto target = host::Framebuffer::create(tileSize.width, tileSize.height);
    if (!target)
        throw CommandError("cannot make a render target: " + target.error());

    // A cell includes the gap to its right and below. For 160x90 tiles it is 164x118, so row 2,
    // column 3 (from 0) starts at x = 4 + 3 * 164 = 496, y = 4 + 2 * 118 = 240.
    const int cellWidth = tileSize.width + kGap;
    // Each row has a line for the tile labels and one for its companions' caption.
    const int cellHeight = tileSize.height + 2 * kLabelHeight + kGap;
    const int rows = static_cast<int>(shown.size());
    host::Image sheet(kGap + kColumns * cellWidth, kGap + rows * cellHeight, kBackground);
    for (int row = 0; row < rows; ++row) {
        const Parameter& parameter = shown[static_cast<size_t>(row)];
        const std::vector<CompanionSetting> companions = sheetCompanionsFor(plugin, parameter);
        const int rowTop = kGap + row * cellHeight;
        // The caption takes the second label line, below the names drawn under each tile, and is
        // drawn once for the row.
        drawLabel(sheet, kGap + 1, rowTop + tileSize.height + kLabelHeight + 1, companionCaption(companions),
                  kLabelColour);
        for (int column = 0; column < kColumns; ++column) {
            throwIfInterrupted();
            const float value = kColumnValues[column];
            // Made anew inside the loop so that trails and animation from the previous value
            // cannot leak into this tile.
            RunningEffect tile(plugin, tileSize, kEffectFramesPerSecond, options.fit);
            tile.uploadInput(picture);
            for (const auto& setting : base)
                tile.setParameter(setting.index, setting.value);
            // The preset is the same in every tile, so one warning pass will do. It runs before
            // the companions are set, so that getParameter reads back what the plugin made of the
            // preset's values.
            if (row == 0 && column == 0) {
                for (const auto& setting : base)
                    plugin.warnIfOutOfRange(setting.index, setting.value, setting.source,
                                            tile.instance().getParameter(setting.index));
            }
            for (const CompanionSetting& companion : companions)
                tile.setParameter(companion.index, companion.value);
            // Set last so that it wins: if the preset or a companion also sets this parameter, the
            // tile still shows the value on its label.
            tile.setParameter(parameter.index, value);
            for (int frame = 0; frame < options.frames; ++frame) {
                // A tile may take many frames (--frames is up to 999999999): a stop is looked
                // for at each.
                throwIfInterrupted();
                tile.renderFrame(target->name());
            }
            const int left = kGap + column * cellWidth;
            const int top = rowTop;
            copyTile(sheet, host::readFramebuffer(*target), left, top);
            // A long name loses letters from its end; the value always shows.
            std::string name = parameter.displayName;
            while (!name.empty() && labelWidth(name + " " + valueText(value)) > tileSize.width)
                name.pop_back();
            // When the whole name has been cut away, the value stands alone, without a leading
            // space.
            const std::string label = name.empty() ? valueText(value) : name + " " + valueText(value);
            drawLabel(sheet, left + 1, top + tileSize.height + 2, label, kLabelColour);
        }
    }
    const auto saved = host::writePngFile(host::rowsOf(sheet), plan.path);
    if (!saved)
        throw CommandError(saved.error());
    std::fprintf(stderr, "wrote %s: %d parameters x %d values, %dx%d tiles after %d frames\n", options.output.c_str(),
                 rows, kColumns, tileSize.width, tileSize.height, options.frames);
    return kExitOk;
}

// Parsing only records the work: CLI11's callback stores a closure in run, and the caller invokes
// it later for the exit status. Both app, which owns the subcommand, and run must therefore
// outlive this function.
void addSheetCommand(CLI::App& app, CommandRun& run) {
    // Options that need converting are kept here as text; the others are bound straight to the
    // fields of SheetOptions.
    struct Arguments {
        SheetOptions options;
        std::string tileSize;
        std::string fit;
        std::string frames;
        std::string profile;
        std::string gl;
    };
    // CLI11 holds references to these fields after this function returns. The shared pointer
    // captured by both closures keeps them alive until the command has run.
    auto arguments = std::make_shared<Arguments>();
    SheetOptions& options = arguments->options;
    auto* command = app.add_subcommand("sheet", "One picture of what every parameter does");
    command->footer(
        helpExamples({"fractalume sheet -o sheet.png",
                      "fractalume sheet -i photo.jpg -o sheet.png --tile-size 320x180 --preset look.json"}));
    command->add_option("-o,--output", options.output, "the sheet, a .png")->required()->type_name("FILE");
    command->add_option("-i,--input", options.input, "input picture or video (default: a test card)")
        ->type_name("FILE");
    addPluginOption(*command, options.plugin);
    command->add_option("--preset", options.preset, "parameter values of every tile but the row's own")
        ->type_name("FILE");
    command->add_option("--tile-size", arguments->tileSize, "WIDTHxHEIGHT of each tile (default 160x90)")
        ->type_name("WxH");
    addFitOption(*command, arguments->fit);
    command->add_option("--frames", arguments->frames, "frames rendered before each tile is taken (default 30)")
        ->type_name("N");
    addProfileOption(*command, arguments->profile);
    addGlOption(*command, arguments->gl);
    command->callback([arguments, command, &run] {
        run = [arguments, command] {
            SheetOptions& options = arguments->options;
            options.plugin = pluginOptionValue(*command, options.plugin);
            // Without the option its text is empty, so parsing is skipped and the default in
            // SheetOptions stands. The same goes for the three options below.
            if (command->count("--tile-size") > 0)
                options.tileSize = parseFrameSize(arguments->tileSize);
            if (command->count("--fit") > 0)
                options.fit = parseFitMode(arguments->fit);
            if (command->count("--frames") > 0)
                options.frames = parseCount(arguments->frames, "--frames");
            if (command->count("--profile") > 0)
                options.profile = parseProfile(arguments->profile);
            // Called even without --gl, because parseGlPlatform is what looks at $FRACTALUME_GL.
            options.gl = parseGlPlatform(arguments->gl);
            return runSheet(options);
        };
    });
}

}  // namespace fractalume::tool
