// Files made to hurt a decoder and numbers made to overflow a parser: each run ends with one
// line on standard error, a non-zero status, and the folder exactly as it was.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/ToolTestSupport.h"

namespace fractalume::tool_tests {
namespace {

// Writes the four bytes of the value from the most significant down, the order PNG uses for its
// integers: 30000 is 0x7530 and becomes 00 00 75 30.
void appendBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// Lays out one PNG chunk: length, type, data, checksum. The length counts the data alone, while
// the CRC covers type and data together, so both are joined before crc32 runs. The type must have
// at least four characters, as exactly four are read from it. Correct checksums matter here: with
// a wrong one a decoder could refuse the file for that and never get to the forged size.
void appendChunk(std::string& out, const char* type, const std::string& data) {
    appendBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    appendBigEndian(out, static_cast<std::uint32_t>(
                             crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

// A well-formed PNG header claiming width x height RGBA pixels, followed by far fewer bytes of
// pixel data than that: what a decompression bomb or a forged header looks like to a decoder.
std::string forgedPng(std::uint32_t width, std::uint32_t height) {
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    appendBigEndian(header, width);
    appendBigEndian(header, height);
    // The length 5 is given because the literal contains zero bytes and would otherwise end after
    // the second one. These bytes (8 bits a channel, colour type 6 for RGBA, then three zeros)
    // complete the 13 bytes of header data after the two sizes.
    header += std::string("\x08\x06\x00\x00\x00", 5);
    appendChunk(png, "IHDR", header);
    // 256 bytes are 64 RGBA pixels at most, where a claimed 30000x30000 needs 3.6 billion bytes.
    const std::string pixels(256, '\0');
    std::vector<Bytef> packed(compressBound(pixels.size()));
    // Goes into compress() as the room available and comes back as the bytes used, so only that
    // part of the buffer becomes the IDAT data.
    uLongf packedSize = packed.size();
    compress(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(pixels.data()), pixels.size());
    appendChunk(png, "IDAT", std::string(reinterpret_cast<const char*>(packed.data()), packedSize));
    appendChunk(png, "IEND", "");
    return png;
}

// Exit status 1 is a bad input file (or plugin, disk, ffmpeg); 2 a wrong command line.
struct HostileCase {
    // Also becomes the last part of the test's name, so it must be unique within its suite and
    // hold only letters, digits and underscores.
    const char* name;
    std::vector<std::string> arguments;  // "{dir}" stands for the scratch folder
    int exitStatus;
    const char* says = "";  // a part of the one line that shows why it was refused
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// HostileCase. Without it a failing case is printed as the raw bytes of the struct.
void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.name;
}

bool ffmpegInstalled() {
    return std::system("command -v ffmpeg >/dev/null 2>&1") == 0;
}

// GoogleTest builds a new fixture for each case, so every run gets its own scratch folder with the
// full set of broken files, whichever one it names.
class HostileInput : public testing::TestWithParam<HostileCase> {
protected:
    void SetUp() override {
        writeFile(folder.path("bomb.png"), forgedPng(30000, 30000));
        writeFile(folder.path("largest.png"), forgedPng(1u << 24, 1u << 24));
        // PNG limits a side to 2^31 - 1, so these sizes are outside the format as well as too big
        // to multiply in 32 bits.
        writeFile(folder.path("overflow.png"), forgedPng(0xFFFFFFFFu, 0xFFFFFFFFu));
        writeFile(folder.path("zero.png"), forgedPng(0, 0));
        // Only the height is extreme: 40000 RGBA pixels are 160000 bytes, so a check on the total
        // size alone would let this through.
        writeFile(folder.path("tall.png"), forgedPng(1, 40000));
        writePng(host::Image(32, 32, host::Rgba8{40, 120, 200, 255}), folder.path("whole.png"));
        const std::string whole = readFile(folder.path("whole.png"));
        writeFile(folder.path("cut.png"), whole.substr(0, whole.size() / 2));
        // 33 bytes are the 8 of the signature and the 25 of the IHDR chunk (4 length, 4 type, 13
        // data, 4 CRC), so the file stops exactly where the next chunk would begin.
        writeFile(folder.path("header-only.png"), whole.substr(0, 33));
        // The segment announces 16 bytes (00 10) but only 7 follow its marker, counting the length
        // field itself. The explicit 11 keeps the zero bytes in the string.
        writeFile(folder.path("cut.jpg"), std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11));
        // A sequence whose second frame is a bomb: every frame's header is read before it is decoded.
        writeFile(folder.path("seq0.png"), whole);
        writeFile(folder.path("seq1.png"), forgedPng(30000, 30000));
        if (ffmpegInstalled()) {
            // A video cut before its index (the moov box of a plain mp4 comes last).
            const std::string clip = folder.path("clip.mp4");
            const std::string make =
                "ffmpeg -v error -f lavfi -i testsrc=size=64x36:rate=30 -frames:v 60 "
                "-c:v libx264 -y '" +
                clip + "'";
            // When this ffmpeg cannot make the clip, for example without libx264, cut.mp4 is not
            // written and the test that needs it skips itself.
            if (std::system(make.c_str()) == 0) {
                const std::string bytes = readFile(clip);
                writeFile(folder.path("cut.mp4"), bytes.substr(0, bytes.size() / 2));
            }
            std::remove(clip.c_str());
            // Wider than GL allows, which ffprobe reads before anything is decoded.
            const std::string wide =
                "ffmpeg -v error -f lavfi -i color=size=20000x16:rate=30 -frames:v 2 -c:v ffv1 -y '" +
                folder.path("wide.mkv") + "'";
            // A failed ffmpeg may leave a partial file; removing it makes the test see the video
            // as absent and skip.
            if (std::system(wide.c_str()) != 0)
                std::remove(folder.path("wide.mkv").c_str());
        }
        // Has to come last: a file added after this would look like something the run left behind.
        before = folder.entries();
    }
    ScratchFolder folder;
    std::vector<std::string> before;
};

// Each search starts again at the front of the text, so the loop ends only if the folder's path
// does not itself contain "{dir}". The 5 is the length of that placeholder.
std::string expand(std::string text, const std::string& folder) {
    for (auto at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}"))
        text.replace(at, 5, folder);
    return text;
}

TEST_P(HostileInput, FailsWithOneLineAndWritesNothing) {
    const HostileCase& c = GetParam();
    // The cases are created before any scratch folder exists, so the real path can only be filled
    // in here.
    std::vector<std::string> arguments;
    for (const auto& argument : c.arguments)
        arguments.push_back(expand(argument, folder.root().string()));
    // Skips a case only if it names a video that SetUp could not make; the picture and number
    // cases still run without ffmpeg.
    for (const char* video : {"cut.mp4", "wide.mkv"}) {
        if (std::find(before.begin(), before.end(), video) != before.end())
            continue;
        for (const auto& argument : arguments)
            if (argument.find(video) != std::string::npos)
                GTEST_SKIP() << "ffmpeg is not installed";
    }
    const CommandResult result = runFractalume(arguments);
    EXPECT_EQ(result.exitStatus, c.exitStatus) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << "not one line:\n" << result.err;
    // Takes the text up to and including the first ": ", such as "fractalume render: ". If there
    // is none, npos + 2 wraps to 1, and the single character left fails the check below.
    const std::string voice = result.err.substr(0, result.err.find(": ") + 2);
    EXPECT_TRUE(voice == "fractalume: " || voice == "fractalume " + arguments.front() + ": ") << result.err;
    const std::string says = expand(c.says, folder.root().string());
    EXPECT_NE(result.err.find(says), std::string::npos) << "does not say \"" << says << "\": " << result.err;
    EXPECT_EQ(folder.entries(), before) << "a failed run left or changed files";
}

const std::string kOut = "{dir}/out.png";

// Each of these is a well-formed command line with an unusable input, hence status 1 throughout.
// The sequence case must name seq1.png, the second frame, and /dev/zero must be refused by its
// kind, since reading it would never reach an end.
INSTANTIATE_TEST_SUITE_P(
    BrokenFiles, HostileInput,
    testing::Values(
        HostileCase{"DecompressionBombPng",
                    {"render", "-i", "{dir}/bomb.png", "-o", kOut},
                    1,
                    "its size 30000x30000 is larger than this OpenGL allows"},
        HostileCase{"DecompressionBombInASequence",
                    {"render", "-i", "{dir}/seq%d.png", "-o", kOut},
                    1,
                    "'{dir}/seq1.png': its size 30000x30000"},
        HostileCase{"VideoWiderThanGlAllows",
                    {"render", "-i", "{dir}/wide.mkv", "-o", kOut},
                    1,
                    "its size 20000x16 is larger than this OpenGL allows"},
        HostileCase{"DeviceAsInput", {"render", "-i", "/dev/zero", "-o", kOut}, 1, "not a regular file"},
        HostileCase{"LargestDimensionsPng", {"render", "-i", "{dir}/largest.png", "-o", kOut}, 1},
        HostileCase{"OverflowingDimensionsPng", {"render", "-i", "{dir}/overflow.png", "-o", kOut}, 1},
        HostileCase{"ZeroDimensionsPng", {"render", "-i", "{dir}/zero.png", "-o", kOut}, 1},
        HostileCase{"TallerThanGlAllowsPng", {"render", "-i", "{dir}/tall.png", "-o", kOut}, 1},
        HostileCase{"PngCutInHalf", {"render", "-i", "{dir}/cut.png", "-o", kOut}, 1},
        HostileCase{
            "PngHeaderOnly", {"render", "-i", "{dir}/header-only.png", "-o", kOut}, 1, "(its image data is missing)"},
        HostileCase{"JpegCutAfterItsMarker", {"render", "-i", "{dir}/cut.jpg", "-o", kOut}, 1},
        HostileCase{"VideoCutBeforeItsIndex", {"render", "-i", "{dir}/cut.mp4", "-o", "{dir}/out.mp4"}, 1},
        HostileCase{
            "BombAsSheetInput", {"sheet", "-i", "{dir}/bomb.png", "-o", "{dir}/sheet.png"}, 1, "its size 30000x30000"}),
    [](const auto& info) { return std::string(info.param.name); });

// Here the command line itself is wrong, hence status 2 throughout. Some numbers would look valid
// if cut to 32 bits: 4294967297 becomes 1 and 4294967296 becomes index 0. The sheet sizes follow
// from five columns and fifteen rows: 4 + 5 * (9000 + 4) = 45024 wide and 4 + 15 * (9000 + 28) =
// 135424 high, so a change to the sheet's layout changes these texts too.
INSTANTIATE_TEST_SUITE_P(
    AbsurdNumbers, HostileInput,
    testing::Values(HostileCase{"FramesBeyond64Bits", {"render", "-o", kOut, "--frames", "99999999999999999999999"}, 2},
                    HostileCase{"FramesBeyond32Bits", {"render", "-o", kOut, "--frames", "4294967297"}, 2},
                    HostileCase{"NegativeFrames", {"render", "-o", kOut, "--frames", "-1"}, 2},
                    HostileCase{"FramesInScientificNotation", {"render", "-o", kOut, "--frames", "1e3"}, 2},
                    HostileCase{"NegativeSize", {"render", "-o", kOut, "--size", "-5x5"}, 2},
                    HostileCase{"SizeWrappingAt32Bits", {"render", "-o", kOut, "--size", "4294967297x1"}, 2},
                    HostileCase{"SizeOfHugeDigits", {"render", "-o", kOut, "--size", "99999999999999999999x2"}, 2},
                    HostileCase{"SizeWithoutHeight", {"render", "-o", kOut, "--size", "64x"}, 2},
                    HostileCase{"SizeAboveGlOnOneSide", {"render", "-o", kOut, "--size", "16x1000000"}, 2},
                    HostileCase{"ValueOfNotANumber", {"render", "-o", kOut, "--set", "Hue=nan"}, 2},
                    HostileCase{"ValueOfInfinity", {"render", "-o", kOut, "--set", "Hue=inf"}, 2},
                    HostileCase{"ValueBeyondFloat", {"render", "-o", kOut, "--set", "Hue=1e999"}, 2},
                    HostileCase{"IndexBeyond32Bits", {"render", "-o", kOut, "--set", "4294967296=0.5"}, 2},
                    HostileCase{"NameOfControlCharacters", {"render", "-o", kOut, "--set", "\x01\x7f=0.5"}, 2},
                    HostileCase{"EmptyFrames", {"render", "-o", kOut, "--frames", ""}, 2, "--frames '' is not"},
                    HostileCase{"FramesInHex", {"render", "-o", kOut, "--frames", "0x10"}, 2, "--frames '0x10' is not"},
                    HostileCase{"SheetFramesEmpty", {"sheet", "-o", kOut, "--frames", ""}, 2, "--frames '' is not"},
                    HostileCase{
                        "FpsOfAFrameInThirtyYears", {"render", "-o", kOut, "--fps", "1e-9"}, 2, "--fps must be"},
                    HostileCase{"SheetOfTilesBeyondMemory",
                                {"sheet", "-o", kOut, "--tile-size", "9000x9000"},
                                2,
                                "makes a sheet of 45024x135424 pixels"},
                    HostileCase{"SheetOfTilesAtTheGlLimit",
                                {"sheet", "-o", kOut, "--tile-size", "16384x16384"},
                                2,
                                "makes a sheet of 81944x246184 pixels"},
                    HostileCase{"UnknownSubcommand", {"frobnicate", "-o", kOut}, 2, "unknown subcommand 'frobnicate'"}),
    [](const auto& info) { return std::string(info.param.name); });

// Help asked for where an option expects its value is still help, not a complaint about the line.
TEST(HelpAnywhere, IsTheSubcommandHelp) {
    // The first list spells out its type so that the element type can be deduced; the bare braces
    // after it convert to that. In each one the help flag stands where the option before it would
    // take its value.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"render", "--set", "--help"},
                                                      {"render", "-o", "x.png", "--frames", "-h"},
                                                      {"sheet", "--tile-size", "--help"}}) {
        const CommandResult result = runFractalume(arguments);
        EXPECT_EQ(result.exitStatus, 0) << arguments[1] << ": " << result.err;
        EXPECT_NE(result.out.find("Usage: fractalume " + arguments[0]), std::string::npos)
            << arguments[1] << ": " << result.out;
        EXPECT_EQ(result.err, "");
    }
}

}  // namespace
}  // namespace fractalume::tool_tests
