/*
 * Runs the tool's render subcommand from outside and judges it by its exit status, its standard
 * error and the pictures it leaves behind. The fixture tests write small inputs into a scratch
 * folder, render them and load the output again, so input numbering, option parsing, frame count
 * and orientation are checked through real files. Exit status is asserted before an output is
 * loaded, because a failed run may leave nothing to read. A separate test reads the PNG output as
 * raw bytes and walks its chunks, independently of the picture loader.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>

#include "host/TestCard.h"
#include "tests/support/ToolTestSupport.h"

namespace fractalume::tool_tests {
namespace {

constexpr host::Rgba8 kRed{255, 0, 0, 255};
constexpr host::Rgba8 kBlack{0, 0, 0, 255};

// At its defaults the effect shows its input unchanged, so a still comes back as it went in.
class RenderCommand : public ::testing::Test {
protected:
    // Takes the arguments by value because it puts the subcommand in front of them; the caller's
    // list stays as it was.
    CommandResult render(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "render");
        return runFractalume(arguments);
    }
    std::string solidPicture(const std::string& name, host::Rgba8 colour, int width = 32, int height = 32) {
        std::string path = folder.path(name);
        writePng(host::Image(width, height, colour), path);
        return path;
    }
    // GoogleTest builds a new fixture for each test, so names such as red.png can be used again
    // without tests meeting each other's files.
    ScratchFolder folder;
};

TEST_F(RenderCommand, TheTestCardIsTheInputWhenNoneIsGiven) {
    const auto result = render({"-o", folder.path("card.png"), "--size", "160x90", "--frames", "2"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_TRUE(probeSamePicture(host::makeTestCard(160, 90), loadPng(folder.path("card.png"))));
}

// The red 8x8 square makes the picture asymmetric both ways, so a flip or a half turn moves red to
// another corner. The probes mirror each other: 3 pixels in from the left is x = 3, and from the
// right of a 48 pixel row it is 47 - 3 = 44; likewise y = 3 and 31 - 3 = 28.
TEST_F(RenderCommand, AMarkedCornerStaysWhereItWas) {
    host::Image marked(48, 32, kBlack);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            marked.setPixel(x, y, kRed);
    writePng(marked, folder.path("marked.png"));
    const auto result = render({"-i", folder.path("marked.png"), "-o", folder.path("out.png"), "--frames", "2"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const host::Image out = loadPng(folder.path("out.png"));
    ASSERT_EQ(out.width(), 48) << "the output takes the input's size";
    ASSERT_EQ(out.height(), 32);
    EXPECT_TRUE(probeImagePixel(out, 3, 3, kRed)) << "top left";
    EXPECT_TRUE(probeImagePixel(out, 44, 3, kBlack)) << "top right";
    EXPECT_TRUE(probeImagePixel(out, 3, 28, kBlack)) << "bottom left";
    EXPECT_TRUE(probeImagePixel(out, 44, 28, kBlack)) << "bottom right";
}

TEST_F(RenderCommand, SetReachesThePluginByNameInAnyCaseOrByIndex) {
    const std::string red = solidPicture("red.png", kRed);
    // The baseline without --set: it shows that the colour change below comes from the option and
    // not from rendering itself.
    ASSERT_EQ(render({"-i", red, "-o", folder.path("plain.png"), "--frames", "1"}).exitStatus, 0);
    EXPECT_TRUE(probeImagePixel(loadPng(folder.path("plain.png")), 16, 16, kRed)) << "Hue at its default keeps red";

    const auto byName = render({"-i", red, "-o", folder.path("name.png"), "--frames", "1", "--set", "Hue=0.11111"});
    ASSERT_EQ(byName.exitStatus, 0) << byName.err;
    // 0.11111 times three is 0.33333 of a turn, about 120 degrees. The limits of 0.5 only ask
    // which channel dominates, so they hold for a green that is not pure.
    const host::RgbaF turned = meanColour(loadPng(folder.path("name.png")), 0, 0, 32, 32);
    EXPECT_LT(turned.r, 0.5f) << "Hue turns three times its value: 1/9 takes red a third of the way round, to green";
    EXPECT_GT(turned.g, 0.5f);

    // The spaces around the name and the equals sign, and the odd case, must not matter to the
    // lookup.
    ASSERT_EQ(
        render({"-i", red, "-o", folder.path("lower.png"), "--frames", "1", "--set", "  hUE = 0.11111"}).exitStatus, 0);
    ASSERT_EQ(render({"-i", red, "-o", folder.path("index.png"), "--frames", "1", "--set", "2=0.11111"}).exitStatus, 0);
    const host::Image reference = loadPng(folder.path("name.png"));
    // Three spellings of one setting must give identical pixels, hence the exact comparison: a
    // nearly equal picture would mean that the value was parsed differently.
    EXPECT_TRUE(probeSamePicture(reference, loadPng(folder.path("lower.png")), kExactChannels));
    EXPECT_TRUE(probeSamePicture(reference, loadPng(folder.path("index.png")), kExactChannels));
}

// Both ends of the ramp are reached: three frames get 0, 0.11111 and 0.22222, which Hue triples to
// no turn, one third and two thirds, so red goes to green and then to blue. A ramp that stopped
// short of its end at the last frame would miss blue.
TEST_F(RenderCommand, AnimateRampsAValueOverTheFrames) {
    const std::string red = solidPicture("red.png", kRed);
    std::filesystem::create_directory(folder.path("frames"));
    const auto result =
        render({"-i", red, "-o", folder.path("frames/%02d.png"), "--frames", "3", "--animate", "Hue=0:0.22222"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const host::RgbaF first = meanColour(loadPng(folder.path("frames/00.png")), 0, 0, 32, 32);
    const host::RgbaF middle = meanColour(loadPng(folder.path("frames/01.png")), 0, 0, 32, 32);
    const host::RgbaF last = meanColour(loadPng(folder.path("frames/02.png")), 0, 0, 32, 32);
    EXPECT_GT(first.r, 0.95f) << "the ramp starts at 0: red stays red";
    EXPECT_GT(middle.g, 0.5f) << "a third of a turn in the middle frame";
    EXPECT_GT(last.b, 0.5f) << "two thirds of a turn at the last frame";
    EXPECT_LT(last.r, 0.5f);
}

TEST_F(RenderCommand, ASequenceInComesOutFrameForFrameInOrder) {
    std::filesystem::create_directory(folder.path("in"));
    std::filesystem::create_directory(folder.path("out"));
    const host::Rgba8 colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    // Numbered from 1, as many tools write them.
    for (int i = 0; i < 3; ++i)
        writePng(host::Image(24, 16, colours[i]), folder.path("in/shot_" + std::to_string(i + 1) + ".png"));
    // No --frames here: the length of the input sequence decides how many frames come out.
    const auto result = render({"-i", folder.path("in/shot_%d.png"), "-o", folder.path("out/%03d.png")});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    // Comparing the whole listing also catches surplus files, such as a fourth output. Output
    // numbers start at 0 although the input's start at 1, so shot_1.png becomes 000.png.
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"in", "in/shot_1.png", "in/shot_2.png", "in/shot_3.png",
                                                          "out", "out/000.png", "out/001.png", "out/002.png"}));
    for (int i = 0; i < 3; ++i) {
        // Builds out/000.png to out/002.png with a closing zero, as the array is used as a C
        // string. One digit is enough while i stays below 10.
        const char name[] = {'o', 'u', 't', '/', '0', '0', static_cast<char>('0' + i), '.', 'p', 'n', 'g', 0};
        EXPECT_TRUE(probeImagePixel(loadPng(folder.path(name)), 12, 8, colours[i])) << "frame " << i;
    }
}

// The two input frames end the run long before the 50 asked for. Red comes first and blue last, so
// a blue picture shows that the later frame is the one kept.
TEST_F(RenderCommand, APictureOutputShowsTheLastFrameOfAShortInput) {
    std::filesystem::create_directory(folder.path("in"));
    writePng(host::Image(24, 16, host::Rgba8{255, 0, 0, 255}), folder.path("in/0.png"));
    writePng(host::Image(24, 16, host::Rgba8{0, 0, 255, 255}), folder.path("in/1.png"));
    const auto result = render({"-i", folder.path("in/%d.png"), "-o", folder.path("last.png"), "--frames", "50"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.err.find("rendered 2 frames"), std::string::npos) << result.err;
    EXPECT_TRUE(probeImagePixel(loadPng(folder.path("last.png")), 12, 8, host::Rgba8{0, 0, 255, 255}));
}

TEST_F(RenderCommand, SaysWhatItDidInOneLineWhenStandardErrorIsNotATerminal) {
    const auto result = render({"-o", folder.path("card.png"), "--size", "64x36", "--frames", "4"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    // One newline means one line of summary and no progress lines, which keeps logs and pipes
    // readable.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find("rendered 4 frames"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(folder.path("card.png")), std::string::npos) << result.err;
}

}  // namespace
}  // namespace fractalume::tool_tests

namespace fractalume::tool_tests {
namespace {

// Every chunk of a PNG file with a CRC that matches its type and data, as strict readers demand.
::testing::AssertionResult chunksAreWellFormed(const std::string& path) {
    const std::string bytes = readFile(path);
    // The size is checked first so that a short or empty file is reported as lacking the
    // signature.
    if (bytes.size() < 8 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0)
        return ::testing::AssertionFailure() << path << " has no PNG signature";
    // PNG stores numbers with the high byte first. Each char goes through uint8_t because a signed
    // char of 0x80 or more would otherwise extend its sign over the higher bits.
    const auto bigEndian = [&](std::size_t at) {
        return (std::uint32_t(std::uint8_t(bytes[at])) << 24) | (std::uint32_t(std::uint8_t(bytes[at + 1])) << 16) |
               (std::uint32_t(std::uint8_t(bytes[at + 2])) << 8) | std::uint32_t(std::uint8_t(bytes[at + 3]));
    };
    std::string types;
    // Starts after the 8 signature bytes. Each step moves on by at least 12, so the loop ends even
    // when chunks are empty.
    for (std::size_t at = 8; at < bytes.size();) {
        // A chunk without data still takes 12 bytes: 4 of length, 4 of type and 4 of CRC. This
        // check must come before the length is read.
        if (at + 12 > bytes.size())
            return ::testing::AssertionFailure() << path << ": a chunk is cut short";
        const std::uint32_t length = bigEndian(at);
        if (at + 12 + length > bytes.size())
            return ::testing::AssertionFailure() << path << ": a chunk runs past the end";
        const std::string type = bytes.substr(at + 4, 4);
        const auto* start = reinterpret_cast<const Bytef*>(bytes.data() + at + 4);
        // The CRC covers type and data but not the length field, hence the start at at + 4 and the
        // size of 4 + length. For 10 data bytes that is 14 bytes, with the stored CRC at at + 18.
        const std::uint32_t expected = static_cast<std::uint32_t>(crc32(0L, start, 4 + length));
        if (bigEndian(at + 8 + length) != expected)
            return ::testing::AssertionFailure() << path << ": " << type << " has a wrong CRC";
        types += type + " ";
        at += 12 + length;
    }
    // Each type was added with a space, so the list ends in five characters, "IEND ". The size
    // test keeps the unsigned subtraction from wrapping when no chunk was found.
    if (types.size() < 5 || types.compare(types.size() - 5, 5, "IEND ") != 0)
        return ::testing::AssertionFailure() << path << " does not end with IEND: " << types;
    return ::testing::AssertionSuccess();
}

// Covers both kinds of output, a single picture that receives two frames and a numbered sequence.
TEST(RenderPngFiles, EveryChunkCarriesItsOwnCrc) {
    ScratchFolder folder;
    std::filesystem::create_directory(folder.path("frames"));
    ASSERT_EQ(runFractalume({"render", "-o", folder.path("last.png"), "--size", "32x18", "--frames", "2"}).exitStatus,
              0);
    ASSERT_EQ(
        runFractalume({"render", "-o", folder.path("frames/%02d.png"), "--size", "32x18", "--frames", "2"}).exitStatus,
        0);
    EXPECT_TRUE(chunksAreWellFormed(folder.path("last.png")));
    EXPECT_TRUE(chunksAreWellFormed(folder.path("frames/00.png")));
    EXPECT_TRUE(chunksAreWellFormed(folder.path("frames/01.png")));
}

}  // namespace
}  // namespace fractalume::tool_tests
