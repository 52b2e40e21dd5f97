// Image files: what is saved loads back identical, a save that fails leaves whatever was there,
// and every unreadable file gets a one-line message naming it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/ImageFile.h"
#include "host/TestCard.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ValueOrFail.h"

using namespace fractalume::host;
using namespace fractalume::test_support;

namespace {

// The image files of a test, in a folder of its own.
class TemporaryFolder : public ScratchFolder {
public:
    TemporaryFolder() : ScratchFolder("fractalume-host-test") {}
    // The base class is named because the path() declared below hides ScratchFolder::path(name).
    // Only the path is formed here; no file is created.
    std::string file(const std::string& name) const { return ScratchFolder::path(name); }
    std::string path() const { return root().string(); }
};

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::string& path, const std::string& bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // caller can load the file straight away.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Pixels that PNG cannot compress, so the file is as large as the picture.
Image noise(int width, int height) {
    Image image(width, height);
    // A fixed seed gives the same pixels on every run.
    unsigned state = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Unsigned arithmetic wraps at 2^32 by definition. The channels come from the upper
            // three bytes, because the low bits of such a generator repeat after short periods.
            state = state * 1103515245u + 12345u;
            image.setPixel(x, y,
                           Rgba8{static_cast<std::uint8_t>(state >> 24), static_cast<std::uint8_t>(state >> 16),
                                 static_cast<std::uint8_t>(state >> 8), 255});
        }
    return image;
}

}  // namespace

TEST(ImageFile, SavedPngLoadsBackIdentical) {
    TemporaryFolder folder;
    const Image card = makeTestCard(37, 23);  // odd sizes catch row-stride mistakes
    const std::string path = folder.file("card.png");
    const Outcome saved = savePng(card, path);
    ASSERT_TRUE(saved) << saved.error();

    auto loaded = valueOrFail(loadImage(path), "image file");
    ASSERT_EQ(loaded.width(), 37);
    ASSERT_EQ(loaded.height(), 23);
    EXPECT_EQ(loaded.bytes(), card.bytes());
    // Exactly one entry: the picture under its final name.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"card.png"}) << "a temporary file was left behind";
}

TEST(ImageFile, SaveReplacesAnExistingFileWhole) {
    TemporaryFolder folder;
    const std::string path = folder.file("out.png");
    // The larger picture goes first, so the second save has to replace a longer file with a
    // shorter one.
    ASSERT_TRUE(savePng(noise(64, 64), path));
    const Image small = makeTestCard(8, 8);
    ASSERT_TRUE(savePng(small, path));
    auto loaded = valueOrFail(loadImage(path), "image file");
    EXPECT_EQ(loaded.bytes(), small.bytes());
    EXPECT_EQ(folder.entries().size(), 1u);
}

TEST(ImageFile, FailedWriteKeepsTheExistingFile) {
    TemporaryFolder folder;
    const std::string path = folder.file("keep.png");
    const std::string original = "existing contents the user cares about";
    writeBytes(path, original);

    // A file-size limit makes the write itself fail part-way, as a full disk would.
    struct rlimit previousLimit {};
    // The old limit is kept because it applies to the whole process and has to be put back.
    getrlimit(RLIMIT_FSIZE, &previousLimit);
    struct rlimit tiny = previousLimit;
    // Only the soft limit is lowered; with the hard limit untouched, an unprivileged process may
    // raise it again. The noise picture holds 64 * 64 * 3 = 12288 bytes of colour, far beyond
    // 1024.
    tiny.rlim_cur = 1024;
    // Exceeding the limit raises SIGXFSZ, which ends the process by default. Once it is ignored,
    // the write returns an error that savePng can report.
    auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &tiny);
    const Outcome saved = savePng(noise(64, 64), path);
    // Restored before any check runs, so that GoogleTest's own output is not cut short by the
    // limit. The limit goes back before the signal handler, leaving no moment when a long write
    // could kill the process.
    setrlimit(RLIMIT_FSIZE, &previousLimit);
    signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(saved);
    // The message has to name the path the caller asked for, not that of a temporary file.
    EXPECT_NE(saved.error().find(path), std::string::npos) << saved.error();
    EXPECT_EQ(readBytes(path), original);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"keep.png"}) << "a temporary file was left behind";
}

TEST(ImageFile, SaveIntoMissingFolderFailsCleanly) {
    TemporaryFolder folder;
    const std::string path = folder.file("no-such-folder/out.png");
    const Outcome saved = savePng(makeTestCard(8, 8), path);
    ASSERT_FALSE(saved);
    EXPECT_NE(saved.error().find(path), std::string::npos) << saved.error();
    // Nothing may appear in the scratch folder, so the missing folder must not be created on the
    // way.
    EXPECT_TRUE(folder.entries().empty());
}

// One way for a file to be unreadable. The name becomes the test's suffix, so it may hold only
// letters, digits and underscores; prepare is a plain function pointer, so its lambdas cannot
// capture anything.
struct UnreadableCase {
    const char* name;
    // Writes the file (or not) and returns the path to load.
    std::string (*prepare)(const TemporaryFolder&);
    // A fragment that must occur somewhere in the error message, not the whole message.
    const char* expectedText;
};

class UnreadableImage : public testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableImage, GivesOneLineNamingTheFile) {
    TemporaryFolder folder;
    const std::string path = GetParam().prepare(folder);
    auto loaded = loadImage(path);
    // Stops here if the load succeeded, since the checks below are about the error's text.
    ASSERT_FALSE(loaded);
    const std::string& message = loaded.error();
    EXPECT_NE(message.find(path), std::string::npos) << message;
    EXPECT_NE(message.find(GetParam().expectedText), std::string::npos) << message;
    // A newline anywhere fails, including one at the end.
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableImage,
    testing::Values(UnreadableCase{"Missing", [](const TemporaryFolder& f) { return f.file("absent.png"); },
                                   "No such file"},
                    UnreadableCase{"Empty",
                                   [](const TemporaryFolder& f) {
                                       writeBytes(f.file("empty.png"), "");
                                       return f.file("empty.png");
                                   },
                                   "empty"},
                    UnreadableCase{"NotAnImage",
                                   [](const TemporaryFolder& f) {
                                       // The name ends in .png but the contents are text, so an
                                       // extension alone must not pass for a picture.
                                       writeBytes(f.file("notes.png"), "this is a text file, not a picture\n");
                                       return f.file("notes.png");
                                   },
                                   "not a readable PNG or JPEG"},
                    UnreadableCase{"TruncatedPng",
                                   [](const TemporaryFolder& f) {
                                       const std::string whole = f.file("whole.png");
                                       // Noise keeps the file large: 32 * 32 * 3 = 3072 bytes of
                                       // colour that hardly compress, so half of the file ends
                                       // inside the pixel data.
                                       savePng(noise(32, 32), whole);
                                       const std::string bytes = readBytes(whole);
                                       // The first half still has a valid signature and header, so
                                       // the damage only shows once the pixels are decoded. A
                                       // loader that returned the rows it had managed to read
                                       // would fail this case.
                                       writeBytes(f.file("cut.png"), bytes.substr(0, bytes.size() / 2));
                                       return f.file("cut.png");
                                   },
                                   "not a readable PNG or JPEG"},
                    UnreadableCase{"Folder", [](const TemporaryFolder& f) { return f.path(); }, "folder"}),
    [](const auto& info) { return std::string(info.param.name); });
