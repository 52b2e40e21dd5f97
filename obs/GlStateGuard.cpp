/*
 * Reads a fixed set of GL state on construction and writes it back on destruction, so the object's
 * scope marks the stretch in which other code may change that state. Both ends need the same GL
 * context current and the entry points loaded. Of the texture units, the first kUnits are covered.
 */
#include "obs/GlStateGuard.h"

namespace fractalume::obs {
namespace {

// Turns a saved glIsEnabled answer back into one of GL's two separate calls.
void setEnabled(GLenum capability, GLboolean enabled) {
    if (enabled == GL_TRUE)
        glEnable(capability);
    else
        glDisable(capability);
}

}  // namespace

GlStateGuard::GlStateGuard() {
    // Draw and read bindings are saved apart because they can differ, and binding GL_FRAMEBUFFER
    // would set both.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer_);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer_);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program_);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray_);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer_);
    // Must be read before the loop, which changes the active unit: the texture and sampler queries
    // answer for whichever unit is active.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture_);
    for (int unit = 0; unit < kUnits; ++unit) {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &textures_[static_cast<std::size_t>(unit)]);
        glGetIntegerv(GL_SAMPLER_BINDING, &samplers_[static_cast<std::size_t>(unit)]);
    }
    // Undoes the loop's own change, so that taking the snapshot leaves the state as it was found.
    glActiveTexture(static_cast<GLenum>(activeTexture_));
    glGetIntegerv(GL_VIEWPORT, viewport_.data());
    glGetIntegerv(GL_SCISSOR_BOX, scissorBox_.data());
    // Colour and alpha have separate factors, so all four are needed for glBlendFuncSeparate.
    glGetIntegerv(GL_BLEND_SRC_RGB, &blendSourceRgb_);
    glGetIntegerv(GL_BLEND_DST_RGB, &blendDestinationRgb_);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendSourceAlpha_);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &blendDestinationAlpha_);
    blend_ = glIsEnabled(GL_BLEND);
    framebufferSrgb_ = glIsEnabled(GL_FRAMEBUFFER_SRGB);
    scissorTest_ = glIsEnabled(GL_SCISSOR_TEST);
    depthTest_ = glIsEnabled(GL_DEPTH_TEST);
    cullFace_ = glIsEnabled(GL_CULL_FACE);
}

GlStateGuard::~GlStateGuard() {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer_));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer_));
    glUseProgram(static_cast<GLuint>(program_));
    glBindVertexArray(static_cast<GLuint>(vertexArray_));
    // The array buffer binding is not part of the vertex array object, so rebinding that does not
    // bring it back.
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer_));
    for (int unit = 0; unit < kUnits; ++unit) {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(textures_[static_cast<std::size_t>(unit)]));
        // Takes the bare unit number, 0 or 1, where glActiveTexture takes GL_TEXTURE0 plus it.
        glBindSampler(static_cast<GLuint>(unit), static_cast<GLuint>(samplers_[static_cast<std::size_t>(unit)]));
    }
    // Comes after the loop, which ends with unit 1 active.
    glActiveTexture(static_cast<GLenum>(activeTexture_));
    glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    glScissor(scissorBox_[0], scissorBox_[1], scissorBox_[2], scissorBox_[3]);
    glBlendFuncSeparate(static_cast<GLenum>(blendSourceRgb_), static_cast<GLenum>(blendDestinationRgb_),
                        static_cast<GLenum>(blendSourceAlpha_), static_cast<GLenum>(blendDestinationAlpha_));
    setEnabled(GL_BLEND, blend_);
    setEnabled(GL_FRAMEBUFFER_SRGB, framebufferSrgb_);
    setEnabled(GL_SCISSOR_TEST, scissorTest_);
    setEnabled(GL_DEPTH_TEST, depthTest_);
    setEnabled(GL_CULL_FACE, cullFace_);
    // libobs asks glGetError after each of its own calls: an error the plugin left pending would be
    // blamed on OBS's next call and logged there, every frame.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

}  // namespace fractalume::obs
