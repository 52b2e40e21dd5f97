/*
 * Plays a fixed walk of parameter cases through one plugin instance and keeps the picture of each
 * frame, so that two platforms can be compared byte for byte. renderCases sets up the context,
 * library, input and output in turn and gives up with an error if one of them fails. Its frames go
 * through writePictures into a bare byte file and come back through readPictures on the other
 * side. The file holds no sizes or names, so both sides must share the frame constants and the
 * case order.
 */
#include "tests/plugin/platform_parity/PlatformCases.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <utility>

#include "host/Framebuffer.h"
#include "host/PluginDescription.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "host/TestCard.h"
#include "host/TextureTransfer.h"
#include "tests/support/StageWalk.h"

namespace fractalume::platform_parity {

using test_support::StageCase;
using test_support::stageWalkCases;

const std::vector<std::string>& caseNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const StageCase& entry : stageWalkCases())
            all.emplace_back(entry.name);
        return all;
    }();
    return names;
}

host::Expected<std::vector<host::Image>> renderCases(const std::string& pluginPath, host::GlProfile profile) {
    host::GlContextOptions options;
    options.profile = profile;
    // Made before the other GL objects and destroyed after them, because they need the context
    // both while they live and while they are released.
    auto context = host::GlContext::create(options);
    if (!context)
        return host::Error{context.error()};
    auto library = host::PluginLibrary::open(pluginPath);
    if (!library)
        return host::Error{library.error()};
    auto parameters = host::readParameters(*library);
    if (!parameters)
        return host::Error{parameters.error()};
    auto input = host::uploadImage(host::makeTestCard(kWidth, kHeight));
    auto output = host::Framebuffer::create(kWidth, kHeight);
    if (!input || !output)
        return host::Error{input ? output.error() : input.error()};

    std::vector<host::Image> frames;
    {
        // One instance for all cases, as a host keeps one while its user turns the knobs.
        auto instance = host::PluginInstance::create(*library, output->rect());
        if (!instance)
            return host::Error{instance.error()};
        for (const StageCase& entry : stageWalkCases()) {
            const std::vector<float> values = test_support::stageCaseValues(entry, parameters.value());
            for (size_t index = 0; index < values.size(); ++index) {
                if (instance->setParameter(static_cast<FFUInt32>(index), values[index]) != FF_SUCCESS)
                    return host::Error{std::string(entry.name) + ": the plugin refused parameter " +
                                       std::to_string(index)};
            }
            // frames.size() counts over all cases, so the clock runs on across them: the second
            // case starts at 4 / 30, not at 0.
            for (int frame = 0; frame < kFramesPerCase; ++frame) {
                // A fixed clock, so both platforms see the same times whatever their speed.
                instance->setTime(static_cast<double>(frames.size()) / 30.0);
                if (instance->processFrame(*input, *output) != FF_SUCCESS)
                    return host::Error{std::string(entry.name) + ": FF_PROCESSOPENGL failed"};
                // The one framebuffer is reused, so its pixels must be read before the next frame
                // draws over them.
                frames.push_back(host::readFramebuffer(*output));
            }
        }
    }
    // The instance is gone by now, so GL errors raised while it was released are seen here as
    // well.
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
    // Buffered bytes may fail to reach the disk until the file is closed, so the check comes after
    // close. It also catches a file that could not be opened.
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
    const size_t frameSize = static_cast<size_t>(kWidth) * kHeight * 4;
    // Empty input needs its own test, since 0 % 24576 is 0 and would pass as zero whole frames.
    // The number of frames is left for the caller to check.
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
