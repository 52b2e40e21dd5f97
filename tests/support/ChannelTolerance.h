// How far a channel read back may be from the value expected: a few steps of the storage the
// picture went through. Every picture the tests read is stored with 8 bits per channel, once in
// the effect's target and once in the host's framebuffer (or an 8-bit PNG): three steps cover
// the rounding of both and of the filtering between them. Against another stored value the
// probes count whole steps; against a value in 0..1 (a CPU reference) they compare in 0..1.
#pragma once

namespace fractalume::test_support {

struct ChannelTolerance {
    int storedBits;  // bits per channel of the storage
    int steps;       // how many of its steps a channel may be off

    // The largest value of an unsigned normalised channel of storedBits bits, e.g. 255.
    constexpr float maximum() const { return static_cast<float>((1 << storedBits) - 1); }
    // The tolerance on a channel given in 0..1, e.g. 3/255.
    constexpr float normalised() const { return static_cast<float>(steps) / maximum(); }
};

constexpr ChannelTolerance storageTolerance(int storedBits) {
    return ChannelTolerance{storedBits, 3};
}

constexpr int kStoredChannelBits = 8;  // GL_RGBA8 targets and framebuffers, 8-bit image files
constexpr ChannelTolerance kChannelTolerance = storageTolerance(kStoredChannelBits);
// Bit for bit: two pictures the same path made from the same input.
constexpr ChannelTolerance kExactChannels{kStoredChannelBits, 0};

}  // namespace fractalume::test_support
