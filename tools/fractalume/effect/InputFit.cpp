/*
 * Chooses the texture a plugin gets as input: the caller's picture untouched when the placement
 * maps whole onto whole, otherwise a copy blitted into a texture of the frame's size. The copy and
 * two framebuffers are kept between calls, so an unchanged picture at an unchanged size costs no
 * drawing. The returned reference may be to that copy, which a later call can redraw or destroy.
 */
#include "tools/fractalume/effect/InputFit.h"

#include "tools/fractalume/cli/CommandError.h"
#include "tools/fractalume/frames/FitPlacement.h"

namespace fractalume::tool {

const host::Texture& InputFit::forFrame(const host::Texture& picture, FrameSize frame, bool pictureChanged) {
    const FrameSize pictureSize{picture.width(), picture.height()};
    const FitPlacement placement = placePicture(pictureSize, frame, mode_);
    if (placement.wholeOntoWhole(pictureSize, frame)) {
        fitted_.reset();
        return picture;
    }
    const bool sizeChanged = !fitted_ || fitted_->width() != frame.width || fitted_->height() != frame.height;
    if (!sizeChanged && !pictureChanged)
        return *fitted_;
    if (sizeChanged) {
        // Released before the new one is made, so both never take memory together; if creation
        // fails, the next call finds none and tries again.
        fitted_.reset();
        auto texture = host::Texture::create(frame.width, frame.height, host::PixelFormat::RGBA8);
        if (!texture)
            throw CommandError("cannot make the fitted input texture: " + texture.error());
        fitted_.emplace(std::move(texture).value());
    }
    if (!readFramebuffer_) {
        readFramebuffer_ = host::genFramebuffer();
        drawFramebuffer_ = host::genFramebuffer();
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer_.get());
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, picture.name(), 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFramebuffer_.get());
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, fitted_->name(), 0);
    // The scissor test would clip both the clear and the blit.
    glDisable(GL_SCISSOR_TEST);
    const host::PixelRect& from = placement.fromPicture;
    const host::PixelRect& into = placement.intoFrame;
    // The blit writes only its target rectangle. With 1440 columns filled of 1920, the other 480
    // would keep old or undefined pixels without this clear.
    if (into.width != frame.width || into.height != frame.height) {
        glViewport(0, 0, frame.width, frame.height);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBlitFramebuffer(from.x, from.y, from.x + from.width, from.y + from.height, into.x, into.y, into.x + into.width,
                      into.y + into.height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    // Left attached, a texture deleted later would live on in the framebuffer.
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    // Leaves framebuffer 0 bound, not the caller's earlier one, so a render target must be bound
    // after this call.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return *fitted_;
}

}  // namespace fractalume::tool
