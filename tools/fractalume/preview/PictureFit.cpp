/*
 * Works out a centred rectangle with integer arithmetic, then lets framebuffer blits do the
 * scaling and copying, with no shader or geometry. Both drawing functions bind read and draw
 * framebuffers separately and end with framebuffer 0 bound for both.
 */
#include "tools/fractalume/preview/PictureFit.h"

#include <algorithm>

#include "host/GlApi.h"

namespace fractalume::tool {

host::PixelRect fitInside(FrameSize picture, FrameSize window) {
    if (picture.width <= 0 || picture.height <= 0 || window.width <= 0 || window.height <= 0)
        return {};
    // The picture is relatively wider than the window when W_win * H_pic < H_win * W_pic: fit the width.
    const long long byWidth = static_cast<long long>(window.width) * picture.height;
    const long long byHeight = static_cast<long long>(window.height) * picture.width;
    int width = window.width, height = window.height;
    // A 1920x1080 picture in an 800x600 window compares 864000 with 1152000, so the width stays
    // 800, the height is 864000 / 1920 = 450 and y is 75. The minimum of 1 keeps a very thin
    // picture from vanishing.
    if (byWidth < byHeight)
        height = static_cast<int>(std::max(1LL, byWidth / picture.width));
    else
        width = static_cast<int>(std::max(1LL, byHeight / picture.height));
    return host::PixelRect{(window.width - width) / 2, (window.height - height) / 2, width, height};
}

void presentFitted(const host::Framebuffer& picture, FrameSize window) {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, window.width, window.height);
    // The scissor test would clip both the clear and the blit.
    glDisable(GL_SCISSOR_TEST);
    const host::PixelRect area = fitInside(FrameSize{picture.width(), picture.height()}, window);
    // A software renderer pays for every pixel: clear only when the picture leaves bars.
    if (area.width != window.width || area.height != window.height) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // An empty picture in a window that has a size ends here, after the clear to black.
    if (area.width == 0)
        return;
    // At equal size pixels map one to one, so nearest filtering copies them exactly.
    const bool sameSize = area.width == picture.width() && area.height == picture.height();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, picture.name());
    glBlitFramebuffer(0, 0, picture.width(), picture.height(), area.x, area.y, area.x + area.width,
                      area.y + area.height, GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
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
