/*
 * Places a rendered picture in the window and copies window pixels back into a framebuffer, both
 * by blits between framebuffer 0 and an offscreen one, so no shader or geometry is involved.
 */
#include "tools/fractalume/preview/PictureFit.h"

#include "host/GlApi.h"
#include "tools/fractalume/frames/FitPlacement.h"

namespace fractalume::tool {

host::PixelRect fitInside(FrameSize picture, FrameSize window) {
    return placePicture(picture, window, FitMode::Contain).intoFrame;
}

void presentFitted(const host::Framebuffer& picture, FrameSize window) {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, window.width, window.height);
    // A scissor box left enabled by earlier drawing would clip both the clear and the blit.
    glDisable(GL_SCISSOR_TEST);
    const host::PixelRect area = fitInside(FrameSize{picture.width(), picture.height()}, window);
    // A software renderer pays for every pixel: clear only when the picture leaves bars.
    if (area.width != window.width || area.height != window.height) {
        // A 640x360 picture in an 800x600 window fills 800x450, leaving a bar of 75 rows above and
        // below.
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (area.width == 0)
        return;
    const bool sameSize = area.width == picture.width() && area.height == picture.height();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, picture.name());
    glBlitFramebuffer(0, 0, picture.width(), picture.height(), area.x, area.y, area.x + area.width,
                      area.y + area.height, GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
    // GL_FRAMEBUFFER sets both bindings, so later reads no longer come from the picture.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void copyWindowInto(const host::Framebuffer& target) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.name());
    glBlitFramebuffer(0, 0, target.width(), target.height(), 0, 0, target.width(), target.height(), GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace fractalume::tool
