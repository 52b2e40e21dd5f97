// fractalume check: a conformance run for any FFGL 2 effect plugin, through plugMain only: the
// probe a host makes, then in a compatibility and in a core-profile context (or the one asked
// for) an instance, parameters set and read back, frames at two sizes into a viewport inside a
// larger framebuffer, the GL state handed back, and the teardown. The plugin is talked to in a
// child process, so that a plugin that crashes, or hangs in a request for longer than the time
// limit, is reported as a failed check of that request.
#include <CLI/CLI.hpp>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/Framebuffer.h"
#include "host/GlErrors.h"
#include "host/GlStateSnapshot.h"
#include "host/MixedValue.h"
#include "host/PluginDescription.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "host/TestCard.h"
#include "host/TextureTransfer.h"
#include "tools/fractalume/cli/CommandError.h"
#include "tools/fractalume/cli/CommandVoice.h"
#include "tools/fractalume/commands/CheckReport.h"
#include "tools/fractalume/commands/Commands.h"
#include "tools/fractalume/commands/SharedOptions.h"
#include "tools/fractalume/context/OpenContext.h"
#include "tools/fractalume/effect/EffectPlugin.h"
#include "tools/fractalume/effect/PluginLocation.h"
#include "tools/fractalume/effect/PluginLog.h"
#include "tools/fractalume/system/CrashContainment.h"

namespace fractalume::tool {
namespace {

// Bounds the probe's loop: a count of 1024 is still walked, while 1025 is recorded as a failure
// and no parameter is read.
constexpr FFUInt32 kMaxCredibleParameters = 1024;
// Each component is 0 or 255, so dividing by 255 for glClearColor gives exactly 0.0 or 1.0 and a
// cleared pixel reads back equal to this value. The alpha must stay 255, because checkFrames
// clears with a literal 1.0.
constexpr host::Rgba8 kHostClearColour{255, 0, 255, 255};

// For the fixed-size fields of a plugin's records, which may be filled to the last byte without a
// NUL: reading stops at the capacity, so a full field of 16 gives 16 characters and nothing beyond
// it is touched.
std::string text(const char* bytes, size_t capacity) {
    return std::string(bytes, strnlen(bytes, capacity));
}

bool isFailedPointer(FFMixed answer) {
    return host::isFailedPointerAnswer(answer);
}

std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// A type missing from this list is reported as a problem of its parameter, and through
// hasFloatValue it is also left out of the default, set and read-back checks.
bool isKnownParameterType(FFUInt32 type) {
    switch (type) {
    case FF_TYPE_BOOLEAN:
    case FF_TYPE_EVENT:
    case FF_TYPE_RED:
    case FF_TYPE_GREEN:
    case FF_TYPE_BLUE:
    case FF_TYPE_XPOS:
    case FF_TYPE_YPOS:
    case FF_TYPE_STANDARD:
    case FF_TYPE_OPTION:
    case FF_TYPE_BUFFER:
    case FF_TYPE_INTEGER:
    case FF_TYPE_FILE:
    case FF_TYPE_TEXT:
    case FF_TYPE_HUE:
    case FF_TYPE_SATURATION:
    case FF_TYPE_BRIGHTNESS:
    case FF_TYPE_ALPHA:
        return true;
    default:
        return false;
    }
}

// Tells which parameters can be set and read back as a number. Text, file and buffer parameters
// carry something else, and an unknown type is not assumed to hold a float.
bool hasFloatValue(FFUInt32 type) {
    return isKnownParameterType(type) && type != FF_TYPE_TEXT && type != FF_TYPE_FILE && type != FF_TYPE_BUFFER;
}

// The range stays 0 to 1 when the plugin gives no usable one, so the later checks still have
// values to set.
struct ProbedParameter {
    FFUInt32 index;
    FFUInt32 type;
    float minimum = 0.0f, maximum = 1.0f;
};

// The requests a host makes before it makes an instance; returns the parameters that were read.
std::vector<ProbedParameter> checkProbe(const host::PluginLibrary& library, CheckReport& report) {
    // Every request is announced before it is sent: the name goes into the shared tally, where the
    // parent finds it if the child dies, and the counter it raises restarts the time limit.
    // Announced afterwards, a crash would be blamed on the request before.
    report.calling("FF_INITIALISE_V2");
    const FFUInt32 initialised = library.callWithUInt(FF_INITIALISE_V2, 0).UIntValue;
    // A failed check does not stop the probe; the requests below are still sent, so one run shows
    // as much as it can.
    report.record(initialised == FF_SUCCESS, "FF_INITIALISE_V2", initialised == FF_SUCCESS ? "" : "answered FF_FAIL");

    report.calling("FF_GETINFO");
    const FFMixed infoAnswer = library.callWithUInt(FF_GETINFO, 0);
    // The answer must be tested before it is used as a pointer, since a refusal is a code and not
    // an address that can be read.
    if (isFailedPointer(infoAnswer)) {
        report.record(false, "FF_GETINFO", "no plugin information record");
    } else {
        const auto* info = static_cast<const PluginInfoStruct*>(infoAnswer.PointerValue);
        const bool v2 = info->APIMajorVersion == 2;
        const bool effect = info->PluginType == FF_EFFECT;
        report.record(v2 && effect, "FF_GETINFO",
                      "API " + std::to_string(info->APIMajorVersion) + "." + std::to_string(info->APIMinorVersion) +
                          ", " + pluginTypeName(info->PluginType) + ", id " +
                          quoted(text(info->PluginUniqueID, sizeof info->PluginUniqueID)) + ", name " +
                          quoted(text(info->PluginName, sizeof info->PluginName)) + (v2 ? "" : " (not FFGL 2)") +
                          (effect ? "" : " (not an effect)"));
    }
    report.calling("FF_GETEXTENDEDINFO");
    const FFMixed extended = library.callWithUInt(FF_GETEXTENDEDINFO, 0);
    if (isFailedPointer(extended)) {
        report.record(false, "FF_GETEXTENDEDINFO", "no extended information record");
    } else {
        const auto* info = static_cast<const PluginExtendedInfoStruct*>(extended.PointerValue);
        report.record(
            true, "FF_GETEXTENDEDINFO",
            "version " + std::to_string(info->PluginMajorVersion) + "." + std::to_string(info->PluginMinorVersion));
    }

    report.calling("FF_GETPLUGINCAPS");
    // The four capability questions share the one announcement above, so a crash in one of them is
    // reported under this name and they have one time limit between them.
    const FFUInt32 setTime = library.callWithUInt(FF_GETPLUGINCAPS, FF_CAP_SETTIME).UIntValue;
    // A yes-or-no capability may be answered 0 or 1 only; anything larger, FF_FAIL included, fails
    // the check.
    report.record(setTime <= 1, "capability 5 (set time)", "answered " + std::to_string(setTime));
    const FFUInt32 topLeft = library.callWithUInt(FF_GETPLUGINCAPS, FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION).UIntValue;
    report.record(topLeft <= 1, "capability 16 (top-left textures)", "answered " + std::to_string(topLeft));
    const FFUInt32 minInputs = library.callWithUInt(FF_GETPLUGINCAPS, FF_CAP_MINIMUMINPUTFRAMES).UIntValue;
    const FFUInt32 maxInputs = library.callWithUInt(FF_GETPLUGINCAPS, FF_CAP_MAXIMUMINPUTFRAMES).UIntValue;
    // FF_FAIL is excluded by name because the comparison alone would let it through when both
    // questions are refused: two equal answers satisfy "minimum not above maximum".
    report.record(minInputs <= maxInputs && minInputs != FF_FAIL, "capability 10 (minimum inputs)",
                  "answered " + std::to_string(minInputs));
    report.record(maxInputs >= 1 && maxInputs != FF_FAIL && maxInputs < 64, "capability 11 (maximum inputs)",
                  "answered " + std::to_string(maxInputs) + (maxInputs >= 1 ? "" : ": an effect takes an input"));

    std::vector<ProbedParameter> parameters;
    report.calling("FF_GETNUMPARAMETERS");
    const FFUInt32 count = library.callWithUInt(FF_GETNUMPARAMETERS, 0).UIntValue;
    // Must come before the loop, which would otherwise take FF_FAIL as a huge number of
    // parameters. With the empty list returned here, the GL checks still render frames but set
    // nothing.
    if (count == FF_FAIL || count > kMaxCredibleParameters) {
        report.record(false, "FF_GETNUMPARAMETERS", "answered " + std::to_string(count));
        return parameters;
    }
    // A name for the index just past the end means the count is short.
    report.calling("FF_GETPARAMETERNAME (parameter " + std::to_string(count) + ")");
    // Valid indices run from 0 to count - 1, so with a count of 5 the plugin has to refuse a name
    // for index 5.
    const FFMixed pastEnd = library.callWithUInt(FF_GETPARAMETERNAME, count);
    report.record(isFailedPointer(pastEnd), "FF_GETNUMPARAMETERS",
                  std::to_string(count) + " parameters" +
                      (isFailedPointer(pastEnd) ? "" : ", but parameter " + std::to_string(count) + " has a name"));

    for (FFUInt32 index = 0; index < count; ++index) {
        const std::string what = "parameter " + std::to_string(index);
        // Problems are gathered rather than recorded one by one, so that each parameter makes a
        // single line of the report however many things are wrong with it.
        std::vector<std::string> problems;
        const auto calling = [&](const char* request) { report.calling(std::string(request) + " (" + what + ")"); };
        calling("FF_GETPARAMETERNAME");
        const FFMixed nameAnswer = library.callWithUInt(FF_GETPARAMETERNAME, index);
        std::string name;
        if (isFailedPointer(nameAnswer))
            problems.push_back("no name");
        else
            name = text(static_cast<const char*>(nameAnswer.PointerValue), 16);

        calling("FF_GETPARAMETERTYPE");
        const FFUInt32 type = library.callWithUInt(FF_GETPARAMETERTYPE, index).UIntValue;
        if (!isKnownParameterType(type))
            problems.push_back("unknown type " + std::to_string(type));

        ProbedParameter parameter{index, type};
        GetRangeStruct range{};
        range.parameterNumber = index;
        calling("FF_GET_RANGE");
        if (library.callWithPointer(FF_GET_RANGE, &range).UIntValue != FF_SUCCESS) {
            problems.push_back("no range (code 41)");
        } else if (!(range.range.min <= range.range.max)) {
            // The negated comparison brings a NaN bound here as well as a reversed range, since no
            // comparison with NaN holds. The parameter then keeps its range of 0 to 1.
            problems.push_back("range " + std::to_string(range.range.min) + " to " + std::to_string(range.range.max));
        } else {
            parameter.minimum = range.range.min;
            parameter.maximum = range.range.max;
        }
        float defaultValue = 0.0f;
        if (hasFloatValue(type)) {
            calling("FF_GETPARAMETERDEFAULT");
            const FFMixed answer = library.callWithUInt(FF_GETPARAMETERDEFAULT, index);
            defaultValue = host::floatFromMixed(answer);
            // Tested before the range, so that a refusal is reported as a missing default and not
            // as an odd number. If no range was read, the default is measured against 0 to 1.
            if (answer.UIntValue == FF_FAIL)
                problems.push_back("no default");
            else if (!std::isfinite(defaultValue) || defaultValue < parameter.minimum ||
                     defaultValue > parameter.maximum)
                problems.push_back("default " + std::to_string(defaultValue) + " outside its range");
        }
        // The group is written into a buffer of the host's: it must stay inside and end in NUL.
        char group[40];
        // The plugin is told it may write 32 of these 40 bytes. The filler shows whether it kept
        // to that: a 31-character name with its NUL in group[31] passes, while 32 characters leave
        // no NUL in the first 32 bytes, and a changed group[32] means a write past the end. A
        // plugin that does not answer FF_SUCCESS is not faulted.
        std::memset(group, '#', sizeof group);
        GetStringStruct groupRequest{};
        groupRequest.parameterNumber = index;
        groupRequest.stringBuffer.address = group;
        groupRequest.stringBuffer.maxToWrite = 32;
        calling("FF_GET_PARAM_GROUP");
        const FFUInt32 groupAnswer = library.callWithPointer(FF_GET_PARAM_GROUP, &groupRequest).UIntValue;
        if (groupAnswer == FF_SUCCESS && (strnlen(group, 32) == 32 || group[32] != '#'))
            problems.push_back("group text overruns the host's buffer");

        std::string detail = quoted(std::string(name)) + ", " + parameterTypeName(type);
        if (hasFloatValue(type))
            detail += ", default " + std::to_string(defaultValue);
        for (const auto& problem : problems)
            detail += "; " + problem;
        report.record(problems.empty(), what, detail);
        // Kept even when it has problems, so that a parameter with a bad name or range is still
        // set and read on an instance.
        parameters.push_back(parameter);
    }
    return parameters;
}

// Works in two passes over the float parameters: the first sets each to a quarter of its range and
// compares what comes back, giving one check for them all; the second moves them to the middle,
// where they stay for the frames rendered next.
void checkParameters(host::PluginInstance& instance, const std::vector<ProbedParameter>& parameters,
                     CheckReport& report) {
    int changed = 0;
    std::vector<std::string> problems;
    for (const auto& parameter : parameters) {
        if (!hasFloatValue(parameter.type))
            continue;
        // A range of -2 to 2 gives -1, and 0 to 1 gives 0.25. Booleans and events are treated
        // alike, so they too must return the fraction they were given.
        const float value = parameter.minimum + 0.25f * (parameter.maximum - parameter.minimum);
        const std::string which = " (parameter " + std::to_string(parameter.index) + ")";
        report.calling("FF_SETPARAMETER" + which);
        // A refused parameter is neither read back nor counted as changed.
        if (instance.setParameter(parameter.index, value) != FF_SUCCESS) {
            problems.push_back("setting parameter " + std::to_string(parameter.index) + " failed");
            continue;
        }
        report.calling("FF_GETPARAMETER" + which);
        const float readBack = instance.getParameter(parameter.index);
        // The tolerance is absolute, not scaled to the range. Near 250 neighbouring floats lie
        // about 0.000015 apart, so there the value must come back exactly.
        if (std::fabs(readBack - value) > 1e-6f)
            problems.push_back("parameter " + std::to_string(parameter.index) + " set to " + std::to_string(value) +
                               " reads back " + std::to_string(readBack));
        report.calling("FF_GETPARAMETERDISPLAY" + which);
        // Only the presence of a display text is checked; its wording is not read.
        const FFMixed display = instance.call(FF_GETPARAMETERDISPLAY, host::mixedFromUInt(parameter.index));
        if (isFailedPointer(display))
            problems.push_back("parameter " + std::to_string(parameter.index) + " has no display text");
        ++changed;
    }
    std::string detail = std::to_string(changed) + " set to a quarter of their range and read back";
    for (const auto& problem : problems)
        detail += "; " + problem;
    report.record(problems.empty(), "parameters set and read", detail);
    for (const auto& parameter : parameters) {
        if (!hasFloatValue(parameter.type))
            continue;
        report.calling("FF_SETPARAMETER (parameter " + std::to_string(parameter.index) + ")");
        // The answer is not recorded, because the first pass has already judged whether the
        // parameter can be set. A range of -2 to 2 ends up at 0.
        instance.setParameter(parameter.index, parameter.minimum + 0.5f * (parameter.maximum - parameter.minimum));
    }
}

// Each check of the handed-back state, sorted by its outcome.
struct GlStateChecks {
    std::vector<std::string> held, broken;
};

// The state a host expects back from a frame, and no GL error left behind.
GlStateChecks compareHostState(GLuint framebuffer, const host::PixelRect& viewport) {
    GlStateChecks result;
    // A term that held is listed by its name alone, a broken one with the value that was seen, so
    // the report line shows what the plugin left behind.
    for (const auto& term : host::frameExitTerms(host::GlStateSnapshot::now(), framebuffer, viewport))
        (term.held ? result.held : result.broken).push_back(term.held ? term.name : term.name + " (" + term.seen + ")");
    // checkFrames empties the error queue before its first frame, so an error found here was
    // raised since then.
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR)
        result.held.emplace_back("no GL error");
    else
        result.broken.push_back("no GL error (" + host::glErrorName(error) + ")");
    return result;
}

std::string joined(const std::vector<std::string>& items) {
    std::string all;
    for (const auto& item : items)
        all += (all.empty() ? "" : ", ") + item;
    return all;
}

// Frames into a viewport inside a larger framebuffer cleared to a colour the plugin cannot know.
void checkFrames(host::PluginInstance& instance, const host::Texture& input, int framebufferWidth,
                 int framebufferHeight, const host::PixelRect& viewport, CheckReport& report) {
    // Checks are named after the viewport, the size the plugin is asked to draw, and not after the
    // larger framebuffer around it.
    const std::string size = std::to_string(viewport.width) + "x" + std::to_string(viewport.height);
    auto target = host::Framebuffer::create(framebufferWidth, framebufferHeight);
    if (!target) {
        report.record(false, "frames at " + size, "cannot make a host framebuffer: " + target.error());
        return;
    }
    // The whole framebuffer gets the host's colour, margins included, so that afterwards any pixel
    // of another colour must have been drawn by the plugin.
    glBindFramebuffer(GL_FRAMEBUFFER, target->name());
    glViewport(0, 0, framebufferWidth, framebufferHeight);
    glClearColor(kHostClearColour.r / 255.0f, kHostClearColour.g / 255.0f, kHostClearColour.b / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // This plain state is set once, before the loop. Later frames start from what the plugin
    // handed back, which is why the loop stops at the first broken term.
    glUseProgram(0);
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    // Drops errors raised by the setup above or by earlier work, which compareHostState would
    // otherwise lay to the plugin.
    host::clearGlErrors();

    bool rendered = true;
    GlStateChecks state;
    // One announcement covers all the frames at this size, so they share a single time limit.
    report.calling("FF_PROCESSOPENGL (frames at " + size + ")");
    for (int frame = 0; frame < 3 && rendered; ++frame) {
        rendered =
            instance.processFrame(input.name(), input.width(), input.height(), target->name(), viewport) == FF_SUCCESS;
        // Compared after a refused frame too: a plugin that answers FF_FAIL still has to give the
        // state back.
        state = compareHostState(target->name(), viewport);
        if (!state.broken.empty())
            break;
    }
    report.record(rendered, "frames at " + size, rendered ? "3 frames rendered" : "FF_PROCESSOPENGL answered FF_FAIL");
    report.record(state.broken.empty(), "GL state after a frame at " + size,
                  state.broken.empty() ? joined(state.held)
                                       : "broken: " + joined(state.broken) + "; held: " + joined(state.held));

    const host::Image picture = host::readFramebuffer(*target);
    int outsideTouched = 0, insideDrawn = 0;
    std::string firstTouched;
    for (int y = 0; y < picture.height(); ++y) {
        // The picture's rows count from the top and GL's from the bottom. In a framebuffer 72
        // high, row 0 is GL row 71, and a viewport at y 8 with height 54 covers GL rows 8 to 61,
        // which are picture rows 63 up to 10.
        const int glY = picture.height() - 1 - y;
        for (int x = 0; x < picture.width(); ++x) {
            // The far edges are exclusive: a viewport at x 16 with width 96 holds columns 16 to
            // 111.
            const bool inside = x >= viewport.x && x < viewport.x + viewport.width && glY >= viewport.y &&
                                glY < viewport.y + viewport.height;
            // The comparison is exact, so a pixel the plugin happens to paint in the clear colour
            // counts as not drawn.
            const bool cleared = picture.pixel(x, y) == kHostClearColour;
            if (inside && !cleared)
                ++insideDrawn;
            // The counter goes up only for a changed pixel outside, and its old value is compared,
            // so the position is noted for the first one alone. First means topmost row, then
            // leftmost column.
            if (!inside && !cleared && outsideTouched++ == 0)
                firstTouched = "first at (" + std::to_string(x) + ", " + std::to_string(glY) + ") from the bottom left";
        }
    }
    report.record(outsideTouched == 0, "pixels outside the viewport at " + size,
                  outsideTouched == 0 ? "untouched" : std::to_string(outsideTouched) + " changed, " + firstTouched);
    // One drawn pixel is enough to pass, because an effect may leave part of its viewport as it
    // was; the count in the detail shows how much it covered.
    report.record(
        insideDrawn > 0, "drawing inside the viewport at " + size,
        std::to_string(insideDrawn) + " of " + std::to_string(viewport.width * viewport.height) + " pixels drawn");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Everything that needs a GL context, in a context of the given profile; a CommandError when
// no such context can be made here.
void checkInContext(const host::PluginLibrary& library, const std::vector<ProbedParameter>& parameters,
                    host::GlProfile profile, GlPlatform platform, CheckReport& report) {
    // Not a request to the plugin, but announced like one, so that a crash or a hang in the GL
    // driver here is not put down to the request before it.
    report.calling(std::string("making a ") + host::profileName(profile) + " GL context");
    // Declared before the texture and the instance so that it outlives them: locals are destroyed
    // in reverse order, and both belong to this context.
    const RenderContext context = openRenderContext(profile, platform);
    std::printf("-- in a %s context: OpenGL %s on %s, made by %s\n",
                profile == host::GlProfile::Core ? "core-profile" : "compatibility-profile", context.version().c_str(),
                context.renderer().c_str(), context.platform().c_str());
    // When standard output is a pipe or a file it is buffered in full, and a crash of the child
    // would take this line with it.
    std::fflush(stdout);
    const host::Image card = host::makeTestCard(64, 36);
    auto input = host::uploadImage(card);
    if (!input)
        throw CommandError("cannot upload the test picture: " + input.error());

    // The origin is off the corner on purpose of the check: inside 128x72 this leaves margins of
    // 16 left and right, 8 below and 10 above, so a plugin that ignores the viewport's position
    // touches pixels outside it.
    const host::PixelRect firstViewport{16, 8, 96, 54};
    // The result is dropped: this clears what was logged earlier, so that the text taken after the
    // next request belongs to the instantiation alone.
    takePluginLog();
    report.calling("FF_INSTANTIATEGL");
    auto instance = host::PluginInstance::create(library, firstViewport);
    const std::string pluginLog = takePluginLog();
    report.record(instance.ok(), "FF_INSTANTIATEGL",
                  std::string(instance.ok() ? "instance at 96x54" : "no instance at 96x54") +
                      (pluginLog.empty() ? "" : "; the plugin logged: " + pluginLog));
    // Without an instance the remaining checks of this profile are not made, and only the failed
    // instantiation is on record.
    if (instance) {
        checkParameters(*instance, parameters, report);
        checkFrames(*instance, *input, 128, 72, firstViewport, report);
        // The same instance, made for 96x54, now has to draw at 160x90 and at another offset, with
        // uneven margins of 10 left, 30 right, 20 below and 10 above.
        checkFrames(*instance, *input, 200, 120, host::PixelRect{10, 20, 160, 90}, report);
        report.calling("FF_DEINSTANTIATEGL");
        // Released explicitly, while the context still exists, because the plugin's answer is
        // itself a check.
        const FFResult released = instance->release();
        report.record(released == FF_SUCCESS, "FF_DEINSTANTIATEGL", released == FF_SUCCESS ? "" : "answered FF_FAIL");
    }
}

// The whole conversation with the plugin, from dlopen to dlclose, in the process that may crash.
void converse(const CheckOptions& options, CheckReport& report) {
    // Loading already runs plugin code, its static constructors, so a crash there needs a name in
    // the report too.
    report.calling("dlopen");
    auto library = host::PluginLibrary::open(options.plugin);
    // A library that cannot be loaded is an error of the command and not a failed check: the
    // exception ends the conversation before anything is recorded.
    if (!library)
        throw CommandError(whyPluginDidNotLoad(options.plugin, library.error()));
    // Comes before the probe so that messages logged from the first request on are received.
    listenToPluginLog(*library);
    report.record(true, "load",
                  "dlopen(RTLD_NOW | RTLD_LOCAL) and plugMain found" +
                      std::string(library->hasSetLogCallback() ? ", SetLogCallback exported" : ""));
    const std::vector<ProbedParameter> parameters = checkProbe(*library, report);

    for (const host::GlProfile profile : options.profiles) {
        // The report counts over the whole run, so a profile's share is the difference. When the
        // instance and both framebuffers can be made that is 11 checks: two for making and
        // releasing the instance, one for the parameters, and four for each of the two sizes.
        const int checksBefore = report.checks();
        const int failuresBefore = report.failures();
        checkInContext(*library, parameters, profile, options.gl, report);
        const int failed = report.failures() - failuresBefore;
        report.addSummary(std::string(host::profileName(profile)) +
                          " profile: " + std::to_string(report.checks() - checksBefore) + " checks, " +
                          std::to_string(failed) + " failed");
    }
    report.calling("FF_DEINITIALISE");
    const FFUInt32 deinitialised = library->callWithUInt(FF_DEINITIALISE, 0).UIntValue;
    report.record(deinitialised == FF_SUCCESS, "FF_DEINITIALISE",
                  deinitialised == FF_SUCCESS ? "" : "answered FF_FAIL");
    // The library is closed when it goes out of scope just after this, so a crash in the plugin's
    // unloading code is reported under this name.
    report.calling("dlclose");
}

}  // namespace

// Returns kExitOk when no check failed and kExitFailure otherwise. A conversation that could not
// be held is thrown instead, with the message and exit status the child left in the tally.
int runCheck(const CheckOptions& options) {
    // The plugin's code runs in a child: a crash there (or an abort, or an exit) ends the child,
    // and this process reports it as a failed check of the request that was under way.
    SharedBlock<CheckTally> tally;
    // Child and parent both write through this report into the same shared tally, so a failure the
    // parent adds after the child has died is counted along with the child's own checks.
    CheckReport report(*tally);
    const auto conversation = [&] {
        try {
            converse(options, report);
        } catch (const CommandError& error) {
            // An exception cannot cross from one process to another, so its message and status are
            // copied into the shared block, the message cut to the 1023 characters that fit.
            std::snprintf(tally->error, sizeof tally->error, "%s", error.what());
            tally->errorStatus = error.status();
        } catch (const std::exception& error) {
            std::snprintf(tally->error, sizeof tally->error, "%s", error.what());
            tally->errorStatus = kExitFailure;
        }
        // Reached after a caught error as well; it stays false only when the process ended in the
        // middle of the conversation. The parent therefore needs errorStatus to tell a completed
        // run from one that was given up.
        tally->finished = true;
    };
    // A plugin that hangs in a request is killed once that request has gone unanswered too long.
    const ProgressBound eachRequest{[&report] { return report.requestsSent(); },
                                    std::chrono::seconds(options.answerSeconds)};
    // The limit applies to the time since the last announcement, not to the run: many requests of
    // 50 seconds each pass a limit of 60, while a single one of 61 does not.
    const ChildEnd end = runInChild(conversation, eachRequest);
    // Handled first, since the child's own message says more than the way its process ended.
    if (tally->finished && tally->errorStatus != 0)
        throw CommandError(tally->error, tally->errorStatus);
    // The stall is tested before the signal because a hung child is killed, and would otherwise be
    // called a crash. The branch after it also takes a child that finished talking but died by a
    // signal on its way out, and one that simply exited halfway.
    if (end.stalled)
        report.record(false, report.requestUnderWay(),
                      "the plugin did not answer within " + std::to_string(options.answerSeconds) +
                          " s; nothing after it was checked");
    else if (!tally->finished || end.signal != 0)
        report.record(false, report.requestUnderWay(),
                      std::string(end.signal != 0 ? "the plugin crashed (" : "the plugin ended the process (") +
                          end.description() + "); nothing after it was checked");

    // Only profiles that ran to their end have a summary, so after a crash in the second one the
    // first is still shown.
    for (int i = 0; i < tally->summaryCount; ++i)
        std::printf("%s\n", tally->summaries[i]);
    std::printf("%d checks, %d failed: %s\n", report.checks(), report.failures(),
                report.allHeld() ? "the plugin conforms" : "the plugin does not conform");
    return report.allHeld() ? kExitOk : kExitFailure;
}

void addCheckCommand(CLI::App& app, CommandRun& run) {
    struct Arguments {
        CheckOptions options;
        std::string pluginOption;
        std::string profile;
        std::string gl;
        std::string timeLimit;
    };
    // Shared, because the parser writes into it and the callbacks read it after this function has
    // returned; each lambda holds a reference that keeps it alive.
    auto arguments = std::make_shared<Arguments>();
    auto* command = app.add_subcommand("check", "Conformance run of any FFGL 2 effect plugin");
    command->footer(helpExamples(
        {"fractalume check build/QIRVFractalume.so", "fractalume check --plugin Other.so --profile core"}));
    // The plugin is the one word check takes; --plugin is taken too, as every other subcommand takes
    // it. Either one will do, so neither is marked as required in the help.
    command->add_option("plugin", arguments->options.plugin, "the FFGL plugin (.so) to check")->type_name("FILE");
    // Stored in a string of its own, so that a plugin given both ways is noticed rather than one
    // path overwriting the other.
    command->add_option("--plugin", arguments->pluginOption, "the plugin, given as the other subcommands take it")
        ->type_name("FILE");
    command
        ->add_option("--profile", arguments->profile,
                     "run the GL checks in this profile only: compat or core (default: both)")
        ->type_name("compat|core");
    addGlOption(*command, arguments->gl);
    command
        ->add_option("--time-limit", arguments->timeLimit,
                     "seconds the plugin may take to answer one request before it counts as hung (default 60)")
        ->type_name("S");
    // Runs once the command line is parsed, and only settles how the plugin was named; the check
    // itself is stored in run for the caller to start. As run is captured by reference, it must
    // outlive the parsing.
    command->callback([arguments, command, &run] {
        const bool asWord = command->count("plugin") > 0, asOption = command->count("--plugin") > 0;
        if (!asWord && !asOption)
            throw CLI::RequiredError("the plugin to check (FILE or --plugin FILE)");
        if (asWord && asOption)
            throw CLI::ValidationError("the plugin is given twice; give it as a word or with --plugin");
        // From here on options.plugin holds the path whichever way it was given.
        if (asOption)
            arguments->options.plugin = arguments->pluginOption;
        // The captured command pointer belongs to app, which therefore has to exist still when run
        // is called.
        run = [arguments, command, asOption] {
            constexpr const char* kInstead = "give the path of the plugin to check";
            // The message names the argument the way the user gave it, as a word or as --plugin.
            parsePluginFile(arguments->options.plugin, asOption ? "--plugin" : "plugin", kInstead);
            // Options that were not given are not parsed, so the defaults in CheckOptions stand,
            // here and for the time limit below.
            if (command->count("--profile") > 0)
                arguments->options.profiles = {parseProfile(arguments->profile)};
            arguments->options.gl = parseGlPlatform(arguments->gl);
            if (command->count("--time-limit") > 0)
                arguments->options.answerSeconds = parseCount(arguments->timeLimit, "--time-limit");
            return runCheck(arguments->options);
        };
    });
}

}  // namespace fractalume::tool
