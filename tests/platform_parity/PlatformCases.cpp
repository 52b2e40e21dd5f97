/*
 * Renders a fixed table of parameter settings through a plugin file and keeps the frames as raw
 * RGBA bytes, so that two builds can be compared. renderCases() takes one plugin instance through
 * the table in order and returns the frames in that same order. writePictures() joins them without
 * any header, and readPictures() cuts them apart again purely by frame size. Names are not stored
 * with the frames: a frame's position leads to its entry in caseNames(), so both sides must be
 * built with the same table and picture size.
 */
#include "tests/platform_parity/PlatformCases.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <utility>

#include "host/Framebuffer.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "host/TestCard.h"
#include "host/TextureTransfer.h"

namespace fractalume::platform_parity {
namespace {

// Covers indices 0 to 14. The indices in the case table are used unchecked on a vector of this
// size, so a new parameter needs this count raised first.
constexpr int kParameterCount = 15;

struct Case {
    const char* name;
    std::vector<std::pair<int, float>> changes;  // parameter index, value; the rest at rest
};

// Indices: 0 Lucy (rings), 1 tile shuffle, 2 hue, 3 beat, 4 fly eye, 5 dir blur, 6 blur vibe,
// 7 cell spin, 8-10 horizontal bars count/level/speed, 11-13 vertical bars, 14 trails.
const std::vector<Case>& cases() {
    // The order matters as well as the values: the clock runs on from case to case, so inserting
    // or moving a case changes the times of the frames after it. Picture files written with the
    // old table then no longer match.
    static const std::vector<Case> table{
        {"at rest", {}},
        {"rings", {{0, 0.8f}}},
        {"shuffle", {{1, 0.5f}}},
        {"hue", {{2, 0.3f}}},
        {"beat", {{3, 0.7f}}},
        {"fly eye tiles", {{4, 0.95f}}},
        {"blur and vibe", {{5, 0.8f}, {6, 0.6f}}},
        {"cell spin", {{7, 0.6f}}},
        {"bars", {{8, 0.5f}, {9, 0.6f}, {10, 0.3f}, {11, 0.7f}, {12, 0.4f}, {13, 0.9f}}},
        {"trails", {{14, 0.7f}, {3, 0.4f}}},
        {"everything",
         {{0, 0.5f},
          {1, 0.7f},
          {2, 0.6f},
          {3, 0.3f},
          {4, 0.8f},
          {5, 0.5f},
          {6, 0.5f},
          {7, 0.4f},
          {8, 0.3f},
          {9, 0.5f},
          {10, 0.5f},
          {11, 0.3f},
          {12, 0.5f},
          {13, 0.5f},
          {14, 0.9f}}},
    };
    return table;
}

}  // namespace

const std::vector<std::string>& caseNames() {
    // Filled once from the same table that renderCases() walks, so names and frames cannot get out
    // of step.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const Case& entry : cases())
            all.emplace_back(entry.name);
        return all;
    }();
    return names;
}

host::Expected<std::vector<host::Image>> renderCases(const std::string& pluginPath, host::GlProfile profile) {
    host::GlContextOptions options;
    options.profile = profile;
    // Created before the library, texture and framebuffer, and so destroyed after them, since
    // locals go in reverse order.
    auto context = host::GlContext::create(options);
    if (!context)
        return host::Error{context.error()};
    auto library = host::PluginLibrary::open(pluginPath);
    if (!library)
        return host::Error{library.error()};
    auto input = host::uploadImage(host::makeTestCard(kWidth, kHeight));
    auto output = host::Framebuffer::create(kWidth, kHeight);
    // Only a failed result has an error to give. If both failed, the input's is returned.
    if (!input || !output)
        return host::Error{input ? output.error() : input.error()};

    // The block that follows ends the instance's life before the library, context and textures go,
    // and before the GL error check.
    std::vector<host::Image> frames;
    {
        // One instance for all cases, as a host keeps one while its user turns the knobs.
        auto instance = host::PluginInstance::create(*library, output->rect());
        if (!instance)
            return host::Error{instance.error()};
        for (const Case& entry : cases()) {
            // Each case starts from a full set of rest values, because the instance keeps what the
            // last case set: after "hue", "beat" must send 0 for parameter 2 again.
            std::vector<float> values(kParameterCount, 0.0f);
            // Parameter 4 rests at 0.5 rather than 0. So "rings" sends 0.8 for parameter 0, 0.5
            // for parameter 4 and 0 for the other thirteen, while "fly eye tiles" overrides the
            // 0.5 with 0.95.
            values[4] = 0.5f;
            for (const auto& [index, value] : entry.changes)
                values[static_cast<size_t>(index)] = value;
            for (int index = 0; index < kParameterCount; ++index) {
                if (instance->setParameter(static_cast<FFUInt32>(index), values[static_cast<size_t>(index)]) !=
                    FF_SUCCESS)
                    return host::Error{std::string(entry.name) + ": the plugin refused parameter " +
                                       std::to_string(index)};
            }
            // The time comes from the count of all frames so far, not from this loop's counter, so
            // it never jumps back at a new case: the frame rendered when 30 are already stored
            // gets 1.0 seconds.
            for (int frame = 0; frame < kFramesPerCase; ++frame) {
                // A fixed clock, so both platforms see the same times whatever their speed.
                instance->setTime(static_cast<double>(frames.size()) / 30.0);
                if (instance->processFrame(*input, *output) != FF_SUCCESS)
                    return host::Error{std::string(entry.name) + ": FF_PROCESSOPENGL failed"};
                // The output framebuffer is reused, so its pixels must be copied out before the
                // next frame is drawn.
                frames.push_back(host::readFramebuffer(*output));
            }
        }
    }
    // One check after all cases, when the instance is already destroyed, so an error raised while
    // it was torn down counts too.
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        return host::Error{"GL error " + std::to_string(error) + " after the frames"};
    return frames;
}

std::string picturesFileName(host::GlProfile profile) {
    return std::string(host::profileName(profile)) + ".rgba";
}

host::Outcome writePictures(const std::vector<host::Image>& frames, const std::string& path) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    for (const host::Image& frame : frames)
        file.write(reinterpret_cast<const char*>(frame.data()), static_cast<std::streamsize>(frame.bytes().size()));
    // Closing flushes what is still buffered, so it must come before the check. Stream errors
    // stick, so this one test covers opening, writing and closing.
    file.close();
    if (!file)
        return host::Error{"cannot write '" + path + "'"};
    return {};
}

host::Expected<std::vector<host::Image>> readPictures(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return host::Error{"cannot read '" + path + "'"};
    const std::vector<char> bytes(std::istreambuf_iterator<char>(file), {});
    // Four bytes per pixel. The cast on the first factor makes the whole product a size_t.
    const size_t frameSize = static_cast<size_t>(kWidth) * kHeight * 4;
    // The empty file needs its own test, because 0 % frameSize is 0 and it would pass as a valid
    // file of no frames.
    if (bytes.empty() || bytes.size() % frameSize != 0)
        return host::Error{"'" + path + "' does not hold whole " + std::to_string(kWidth) + "x" +
                           std::to_string(kHeight) + " RGBA frames"};
    std::vector<host::Image> frames;
    for (size_t at = 0; at < bytes.size(); at += frameSize) {
        host::Image frame(kWidth, kHeight);
        std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                  bytes.begin() + static_cast<std::ptrdiff_t>(at + frameSize), frame.data());
        frames.push_back(std::move(frame));
    }
    return frames;
}

}  // namespace fractalume::platform_parity
