/*
 * Drives one plugin instance frame by frame. Input pixels go into a reused GL texture, which the
 * fit step adapts to the frame size before the plugin draws it into the caller's framebuffer. The
 * upload counter links the two: it tells the fit step whether the texture has changed since the
 * last frame. An upload must come before the first renderFrame.
 */
#include "tools/fractalume/effect/RunningEffect.h"

#include <chrono>
#include <string>

#include "host/PixelRect.h"
#include "tools/fractalume/cli/CommandError.h"

namespace fractalume::tool {

void InputTexture::upload(const FramePixels& frame) {
    ++uploads_;
    if (!texture_ || texture_->width() != frame.width || texture_->height() != frame.height) {
        // Dropped before the new one is made, so a failed creation leaves the input empty and
        // renderFrame refuses to draw a stale picture.
        texture_.reset();
        auto texture = host::Texture::create(frame.width, frame.height, host::PixelFormat::RGBA8, frame.bytes.data());
        if (!texture)
            throw CommandError("cannot make the input texture: " + texture.error());
        texture_.emplace(std::move(texture).value());
        return;
    }
    glBindTexture(GL_TEXTURE_2D, texture_->name());
    // RGBA8 rows are multiples of 4 bytes, so this alignment reads them without padding at any
    // width.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, frame.width, frame.height, GL_RGBA, GL_UNSIGNED_BYTE, frame.bytes.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

RunningEffect::RunningEffect(const EffectPlugin& plugin, FrameSize size, double framesPerSecond, FitMode fit)
    : plugin_(plugin),
      size_(size),
      framesPerSecond_(framesPerSecond),
      instance_(plugin.instantiate(size.width, size.height)),
      fit_(fit) {}

void RunningEffect::setParameter(FFUInt32 index, float value) {
    plugin_.sendValue(instance_, index, value);
}

void RunningEffect::renderFrame(GLuint framebuffer) {
    if (input_.empty())
        throw CommandError("no input frame to render");
    // The last argument is true only when an upload has come since the previous frame; a still
    // uploaded once is new for one frame.
    const host::Texture& input = fit_.forFrame(input_.texture(), size_, input_.uploads() != fittedUpload_);
    fittedUpload_ = input_.uploads();
    // The count before the increment: at 30 fps the first frame gets 0 s and the sixteenth 0.5 s.
    instance_.setTime(frames_ / framesPerSecond_);
    const host::PixelRect viewport{0, 0, size_.width, size_.height};
    const auto started = std::chrono::steady_clock::now();
    const FFResult result = instance_.processFrame(input.name(), input.width(), input.height(), framebuffer, viewport);
    lastProcessSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (result != FF_SUCCESS)
        throw CommandError("the plugin failed to render frame " + std::to_string(frames_));
    // Reached only on success, so a failed frame keeps its number and time.
    ++frames_;
}

void RunningEffect::resize(FrameSize size) {
    size_ = size;
    instance_.resize(host::PixelRect{0, 0, size.width, size.height});
}

void RunningEffect::restart(const std::vector<float>& values) {
    instance_.release();
    instance_ = plugin_.instantiate(size_.width, size_.height);
    for (const auto& parameter : plugin_.parameters())
        if (takesNumber(parameter) && parameter.index < values.size())
            setParameter(parameter.index, values[parameter.index]);
    frames_ = 0;
}

}  // namespace fractalume::tool
