// Tile Shuffle and Cell Spin move whole cells by pseudo-random amounts, which depend on the
// GPU's sin of large arguments. What does not depend on them is checked here: which axis each
// band of Tile Shuffle moves, how far a cell can move, that a cell moves as one block, and that
// the moved picture still shows nothing but input colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "tests/plugin/render/CoordinateTextureCache.h"
#include "tests/plugin/render/InputTextures.h"
#include "tests/plugin/render/ReferencePicture.h"
#include "tests/support/PixelProbe.h"

namespace fractalume::render_test {
namespace {

using host::Rgba8;

constexpr int kSize = 96;
// A coordinate read back from the coordinate texture is off by at most a channel's tolerance.
constexpr float kCoordinateTolerance = kChannelTolerance.normalised();

// Difference of two texture coordinates on the repeating texture, in [-0.5, 0.5).
float wrappedDelta(float seen, float expected) {
    float delta = seen - expected;
    return delta - std::floor(delta + 0.5f);
}

struct Displacement {
    float du = 0.0f;
    float dv = 0.0f;
};

// Where each pixel fetched, relative to where the resting effect fetches, read from the
// coordinate texture.
std::vector<Displacement> displacements(const Readback& picture, const PixelRect& rect,
                                        const CoordinateSampler& sampler) {
    std::vector<Displacement> moved;
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        for (int x = rect.x; x < rect.x + rect.width; ++x) {
            const RgbaF unwarped = sampler.fetch(pixelCentre(rect, x, y));
            const RgbaF seen = picture.colourAt(x, y);
            moved.push_back({wrappedDelta(seen.r, unwarped.r), wrappedDelta(seen.g, unwarped.g)});
        }
    }
    return moved;
}

// Each case renders the repeating coordinate texture through a fresh instance, at rest but for
// one parameter, and reads back where every pixel of a kSize x kSize frame fetched (rows from
// the bottom, kSize pixels each).
class DisplacementTest : public RenderTest {
protected:
    std::vector<Displacement> displacementsWith(Parameter parameter, float value) {
        const CoordinateSampler sampler{kCoordinateTextureSize, GL_REPEAT};
        PluginInstance instance = makeInstance(restingParametersWith({{parameter, value}}));
        Framebuffer output = makeFramebuffer(kSize, kSize);
        renderFrame(instance, coordinateTexture(sampler), output);
        return displacements(Readback::read(output), output.rect(), sampler);
    }
};

struct ShuffleCase {
    std::string name;
    float shuffle;
    float maxShiftU;  // the largest jump the band allows on each axis
    float maxShiftV;
    bool movesU;  // some cells jump visibly on this axis
    bool movesV;
};

void PrintTo(const ShuffleCase& row, std::ostream* out) {
    *out << row.name;
}

class TileShuffleTest : public DisplacementTest, public ::testing::WithParamInterface<ShuffleCase> {};

TEST_P(TileShuffleTest, MovesCellsOnlyAlongTheAxesOfItsBand) {
    const ShuffleCase row = GetParam();
    const std::vector<Displacement> moved = displacementsWith(kTileShuffle, row.shuffle);

    int movedU = 0;
    int movedV = 0;
    std::string report;
    int outOfRange = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const Displacement d = moved[y * kSize + x];
            if (std::fabs(d.du) > 2.0f * kCoordinateTolerance)
                ++movedU;
            if (std::fabs(d.dv) > 2.0f * kCoordinateTolerance)
                ++movedV;
            if (std::fabs(d.du) > row.maxShiftU + kCoordinateTolerance ||
                std::fabs(d.dv) > row.maxShiftV + kCoordinateTolerance) {
                if (++outOfRange <= 8) {
                    report += "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") moved by (" +
                              std::to_string(d.du) + ", " + std::to_string(d.dv) + ")\n";
                }
            }
        }
    }
    EXPECT_EQ(outOfRange, 0) << "jumps beyond (" << row.maxShiftU << ", " << row.maxShiftV << "):\n" << report;
    const int visible = kSize * kSize / 10;
    if (row.movesU) {
        EXPECT_GT(movedU, visible) << "too few cells jump sideways";
    }
    if (row.movesV) {
        EXPECT_GT(movedV, visible) << "too few cells jump up or down";
    }
}

TEST_P(TileShuffleTest, MovesEachCellOfTheSixteenGridAsOneBlock) {
    const ShuffleCase row = GetParam();
    const std::vector<Displacement> moved = displacementsWith(kTileShuffle, row.shuffle);

    // 96 / 16 = 6 pixels per cell; compare each pixel with its cell's lower-left pixel.
    constexpr int kCellPixels = kSize / 16;
    int differing = 0;
    std::string report;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const Displacement d = moved[y * kSize + x];
            const Displacement corner = moved[(y - y % kCellPixels) * kSize + (x - x % kCellPixels)];
            if (std::fabs(wrappedDelta(d.du, corner.du)) > 2.0f * kCoordinateTolerance ||
                std::fabs(wrappedDelta(d.dv, corner.dv)) > 2.0f * kCoordinateTolerance) {
                if (++differing <= 8) {
                    report += "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") moved by (" +
                              std::to_string(d.du) + ", " + std::to_string(d.dv) + "), its cell by (" +
                              std::to_string(corner.du) + ", " + std::to_string(corner.dv) + ")\n";
                }
            }
        }
    }
    EXPECT_EQ(differing, 0) << report;
}

class TileShuffleMeanJumpTest : public DisplacementTest, public ::testing::WithParamInterface<ShuffleCase> {};

TEST_P(TileShuffleMeanJumpTest, IsHalfTheLargestJump) {
    // sh - 0.5 is spread evenly over [-0.5, 0.5), so over 256 cells the mean size of a jump is
    // half the largest one, whatever the hash values are in detail.
    const ShuffleCase row = GetParam();
    const std::vector<Displacement> moved = displacementsWith(kTileShuffle, row.shuffle);
    double sumU = 0.0;
    double sumV = 0.0;
    for (const Displacement& d : moved) {
        sumU += std::fabs(d.du);
        sumV += std::fabs(d.dv);
    }
    const double meanU = sumU / moved.size();
    const double meanV = sumV / moved.size();
    if (row.movesU) {
        EXPECT_NEAR(meanU, row.maxShiftU / 2.0, row.maxShiftU / 2.0 * 0.2);
    }
    if (row.movesV) {
        EXPECT_NEAR(meanV, row.maxShiftV / 2.0, row.maxShiftV / 2.0 * 0.2);
    }
}

// Largest jumps: 0.5 x strength x (0.15 up/down | 0.3 sideways | 0.5 both ways); each band
// starts again from strength 0 at its lower bound.
const std::vector<ShuffleCase>& shuffleCases() {
    static const std::vector<ShuffleCase> cases = {
        ShuffleCase{"LowBandUpDown", 0.2f, 0.0f, 0.5f * 0.6f * 0.15f, false, true},
        ShuffleCase{"Exactly033StillUpDown", 0.33f, 0.0f, 0.5f * 0.99f * 0.15f, false, true},
        ShuffleCase{"JustAbove033SidewaysFromNearZero", 0.335f, 0.5f * 0.015f * 0.3f, 0.0f, false, false},
        ShuffleCase{"MiddleBandSideways", 0.5f, 0.5f * 0.51f * 0.3f, 0.0f, true, false},
        ShuffleCase{"Exactly066StillSideways", 0.66f, 0.5f * 0.99f * 0.3f, 0.0f, true, false},
        ShuffleCase{"JustAbove066BothFromNearZero", 0.665f, 0.5f * 0.015f * 0.5f, 0.5f * 0.015f * 0.5f, false, false},
        ShuffleCase{"FullBothWays", 1.0f, 0.5f * 1.02f * 0.5f, 0.5f * 1.02f * 0.5f, true, true},
    };
    return cases;
}

std::vector<ShuffleCase> visiblyMovingShuffleCases() {
    std::vector<ShuffleCase> moving;
    for (const ShuffleCase& row : shuffleCases()) {
        if (row.movesU || row.movesV)
            moving.push_back(row);
    }
    return moving;
}

std::string shuffleCaseName(const ::testing::TestParamInfo<ShuffleCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Bands, TileShuffleTest, ::testing::ValuesIn(shuffleCases()), shuffleCaseName);
INSTANTIATE_TEST_SUITE_P(Bands, TileShuffleMeanJumpTest, ::testing::ValuesIn(visiblyMovingShuffleCases()),
                         shuffleCaseName);

class TileShuffleStrengthTest : public DisplacementTest {};

TEST_F(TileShuffleStrengthTest, AtTheSidewaysBandsTopJumpsFartherThanTheBandBelowCan) {
    // At 0.66 the sideways band is at strength 0.99: jumps beyond what 0.33 allows up or down
    // (0.074) must occur, or the band did not restart its strength at its own lower bound.
    int farJumps = 0;
    for (const Displacement& d : displacementsWith(kTileShuffle, 0.66f)) {
        if (std::fabs(d.du) > 0.5f * 0.99f * 0.15f + kCoordinateTolerance)
            ++farJumps;
    }
    EXPECT_GT(farJumps, kSize * kSize / 10);
}

// Two values whose branches move a cell along the same axis by the same hash, sh, at
// different strengths: every cell's jump scales by the ratio of the strengths.
struct ShufflePair {
    std::string name;
    float weaker;
    float stronger;
    bool alongU;
    float ratio;
};

void PrintTo(const ShufflePair& pair, std::ostream* out) {
    *out << pair.name;
}

class TileShuffleScaleTest : public DisplacementTest, public ::testing::WithParamInterface<ShufflePair> {};

TEST_P(TileShuffleScaleTest, EveryCellJumpsInProportionToTheStrength) {
    const ShufflePair pair = GetParam();
    const std::vector<Displacement> small = displacementsWith(kTileShuffle, pair.weaker);
    const std::vector<Displacement> large = displacementsWith(kTileShuffle, pair.stronger);

    // Each displacement is read with up to one tolerance of error.
    const float allowed = kCoordinateTolerance * (1.0f + pair.ratio);
    int off = 0;
    std::string report;
    for (int i = 0; i < kSize * kSize; ++i) {
        const float a = pair.alongU ? small[i].du : small[i].dv;
        const float b = pair.alongU ? large[i].du : large[i].dv;
        if (std::fabs(b - a * pair.ratio) > allowed && ++off <= 8) {
            report += "pixel (" + std::to_string(i % kSize) + ", " + std::to_string(i / kSize) + "): jumps " +
                      std::to_string(a) + " and " + std::to_string(b) + "\n";
        }
    }
    EXPECT_EQ(off, 0) << report;
}

INSTANTIATE_TEST_SUITE_P(Strengths, TileShuffleScaleTest,
                         ::testing::Values(ShufflePair{"UpDownBand", 0.2f, 0.33f, false, 0.99f / 0.6f},
                                           ShufflePair{"SidewaysBand", 0.5f, 0.66f, true, 0.99f / 0.51f},
                                           // Sideways at 0.66 to both ways at 1.0: the horizontal jump uses sh in both.
                                           ShufflePair{"SidewaysToBothWays", 0.66f, 1.0f, true,
                                                       (1.02f * 0.5f) / (0.99f * 0.3f)}),
                         [](const ::testing::TestParamInfo<ShufflePair>& info) { return info.param.name; });

// The smallest Voronoi step that always holds: the nearest feature point lies within sqrt(2)
// grid cells (the fragment's own cell has one), so turning by angle about it moves the sample
// by at most 2 sin(angle / 2) sqrt(2) cells.
float spinBound(float cellSpin) {
    const float cellCount = 3.0f + cellSpin * 27.0f;
    const float angle = cellSpin * 3.1415f;
    return 2.0f * std::sin(angle / 2.0f) * std::sqrt(2.0f) / cellCount;
}

class CellSpinTest : public DisplacementTest, public ::testing::WithParamInterface<float> {};

TEST_P(CellSpinTest, TurnsSamplesAboutANearbyFeaturePoint) {
    const float spin = GetParam();
    const float bound = spinBound(spin) + kCoordinateTolerance;
    int tooFar = 0;
    int movedVisibly = 0;
    for (const Displacement& d : displacementsWith(kCellSpin, spin)) {
        const float distance = std::sqrt(d.du * d.du + d.dv * d.dv);
        if (distance > bound)
            ++tooFar;
        if (distance > 3.0f * kCoordinateTolerance)
            ++movedVisibly;
    }
    EXPECT_EQ(tooFar, 0) << "samples moved farther than " << bound;
    if (spin >= 0.1f) {
        // Pixels close to their cell's feature point hardly move, the others do.
        EXPECT_GT(movedVisibly, kSize * kSize / 5) << "too few samples turned visibly";
    } else {
        EXPECT_EQ(movedVisibly, 0) << "a small spin turns cells by almost nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(Strengths, CellSpinTest, ::testing::Values(0.001f, 0.2f, 0.5f, 1.0f));

// The same cell construction on the CPU, with the CPU's sin in the hash: different feature
// points than the GPU's, but spread alike, so the mean distance a sample moves agrees.
double hashComponent(double x, double y, double a, double b) {
    const double value = std::sin(x * a + y * b) * 43758.5453;
    return value - std::floor(value);
}

double meanSpinDistance(float spin, int width, int height) {
    const double cellCount = 3.0 + spin * 27.0;
    const double angle = spin * 3.1415;
    double sum = 0.0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double stX = (x + 0.5) / width * cellCount;
            const double stY = (y + 0.5) / height * cellCount;
            const double cellX = std::floor(stX);
            const double cellY = std::floor(stY);
            double nearest = 10.0;
            for (int ny = -1; ny <= 1; ++ny) {
                for (int nx = -1; nx <= 1; ++nx) {
                    const double px = cellX + nx + hashComponent(cellX + nx, cellY + ny, 127.1, 311.7);
                    const double py = cellY + ny + hashComponent(cellX + nx, cellY + ny, 269.5, 183.3);
                    nearest = std::min(nearest, std::hypot(stX - px, stY - py));
                }
            }
            sum += 2.0 * std::sin(angle / 2.0) * nearest / cellCount;
        }
    }
    return sum / (static_cast<double>(width) * height);
}

class CellSpinReachTest : public DisplacementTest, public ::testing::WithParamInterface<float> {};

TEST_P(CellSpinReachTest, MovesSamplesAsFarAsTheCellSizeAndAngleSayOnAverage) {
    const float spin = GetParam();
    const std::vector<Displacement> moved = displacementsWith(kCellSpin, spin);
    double sum = 0.0;
    for (const Displacement& d : moved)
        sum += std::sqrt(d.du * d.du + d.dv * d.dv);
    const double expected = meanSpinDistance(spin, kSize, kSize);
    EXPECT_NEAR(sum / moved.size(), expected, expected * 0.15);
}

// Enough cells (270 and 900) for the mean to settle.
INSTANTIATE_TEST_SUITE_P(ManyCells, CellSpinReachTest, ::testing::Values(0.5f, 1.0f));

// A palette of eight colours in blocks: a moved picture may show any of them, nothing else.
const std::vector<Rgba8>& palette() {
    static const std::vector<Rgba8> colours = {{255, 0, 0, 255},     {0, 200, 0, 255},   {0, 0, 255, 255},
                                               {255, 255, 0, 255},   {0, 255, 255, 255}, {255, 0, 255, 255},
                                               {255, 255, 255, 255}, {40, 40, 40, 255}};
    return colours;
}
Rgba8 paletteColour(int x, int y) {
    return palette()[((x / 6) * 3 + (y / 6) * 5) % palette().size()];
}

struct MovingCellsCase {
    std::string name;
    ParameterValues values;
};
void PrintTo(const MovingCellsCase& row, std::ostream* out) {
    *out << row.name;
}

class MovingCellsTest : public RenderTest, public ::testing::WithParamInterface<MovingCellsCase> {};

TEST_P(MovingCellsTest, ShowOnlyInputColours) {
    const Texture input = makePictureTexture(kSize, kSize, paletteColour);
    PluginInstance instance = makeInstance(GetParam().values);
    Framebuffer output = makeFramebuffer(kSize, kSize);
    ASSERT_NO_FATAL_FAILURE(renderFrame(instance, input, output));
    const Readback picture = Readback::read(output);

    int moved = 0;
    std::string report;
    int foreign = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const Rgba8 seen = picture.at(x, y);
            bool known = false;
            for (const Rgba8& colour : palette())
                known = known || matches(seen, toFloat(colour));
            if (!known && ++foreign <= 8) {
                report += "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") shows (" +
                          std::to_string(seen.r) + ", " + std::to_string(seen.g) + ", " + std::to_string(seen.b) +
                          ", " + std::to_string(seen.a) + ")\n";
            }
            if (!matches(seen, toFloat(paletteColour(x, y))))
                ++moved;
        }
    }
    EXPECT_EQ(foreign, 0) << "colours that are not in the input:\n" << report;
    EXPECT_GT(moved, kSize * kSize / 10) << "the cells hardly moved";
}

INSTANTIATE_TEST_SUITE_P(
    ShuffleAndSpin, MovingCellsTest,
    ::testing::Values(MovingCellsCase{"ShuffleUpDown", restingParametersWith({{kTileShuffle, 0.3f}})},
                      MovingCellsCase{"ShuffleBothWays", restingParametersWith({{kTileShuffle, 0.9f}})},
                      MovingCellsCase{"SpinHalf", restingParametersWith({{kCellSpin, 0.5f}})},
                      MovingCellsCase{"SpinFull", restingParametersWith({{kCellSpin, 1.0f}})},
                      MovingCellsCase{
                          "ShuffleSpinAndLens",
                          restingParametersWith({{kTileShuffle, 0.7f}, {kCellSpin, 0.4f}, {kFlyEye, 0.3f}})}),
    [](const ::testing::TestParamInfo<MovingCellsCase>& info) { return info.param.name; });

}  // namespace
}  // namespace fractalume::render_test
