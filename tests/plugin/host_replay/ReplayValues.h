// What the replay sends, shared with the test that compares its frames with `fractalume render`:
// the values it asks for (some outside the range, which it clamps as that program does), the
// first stage's size and frame count, and the input picture.
#pragma once

#include "host/Image.h"
#include "sdk/ffgl/FFGL.h"

namespace fractalume {

constexpr FFUInt32 kReplayParameterCount = 15;
constexpr int kReplayWidth = 64;
constexpr int kReplayHeight = 48;
constexpr int kReplayFrames = 6;

// Index order. Hue and Trails are asked above 1 and Beat Pulse below 0: the host clamps them.
inline constexpr float kReplayValues[kReplayParameterCount] = {
    0.3f, 0.4f, 1.3f, -0.2f, 0.7f, 0.3f, 0.2f, 0.0f, 0.5f, 0.4f, 0.3f, 0.0f, 0.0f, 0.0f, 1.4f,
};

// The same values after the clamp to 0..1 that every parameter's range gives.
float clampedReplayValue(FFUInt32 index);

// A picture with detail everywhere, so that every stage's displacement shows.
host::Image replayPicture(int width, int height);

}  // namespace fractalume
