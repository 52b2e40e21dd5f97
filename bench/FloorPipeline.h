// The cheapest frame an effect with a feedback texture can have, written here so that every
// figure of the plugin can be read against it: a full-screen quad with a pass-through shader
// into an offscreen texture of the viewport's size (one of a ping-pong pair, the other bound as
// the previous frame), then a copy of that texture into the host's framebuffer. It makes the
// same state changes as the plugin's frame, but looks its two uniforms up only once.
#pragma once

#include <memory>

#include "bench/FrameScene.h"
#include "host/Buffer.h"
#include "host/Expected.h"
#include "host/GlObject.h"
#include "host/ShaderProgram.h"

namespace fractalume::bench {

class FloorPipeline final : public FrameRenderer {
public:
    // Needs the scene's context current.
    static host::Expected<std::unique_ptr<FloorPipeline>> create(const FrameScene& scene);

    void renderFrame() override;

private:
    FloorPipeline(const FrameScene& scene, host::ShaderProgram passThrough, host::ShaderProgram copy);
    void drawQuad() const;

    GLuint inputTexture_;
    int width_;
    int height_;
    host::ShaderProgram passThrough_;
    host::ShaderProgram copy_;
    GLint passThroughInput_ = -1;
    GLint copyInput_ = -1;
    host::VertexArrayName quadVertexArray_;
    host::Buffer quadVertexBuffer_;
    host::FramebufferName targetFramebuffers_[2];
    host::TextureName targetTextures_[2];
    int writeIndex_ = 0;
};

}  // namespace fractalume::bench
