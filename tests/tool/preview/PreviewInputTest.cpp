// The preview's input as it goes wrong while the window is open: a frame of a sequence that
// cannot be read for a while, a video damaged in its middle, a decoder that delivers nothing; and
// the presets its `p` writes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/PreviewSession.h"

namespace fractalume::preview_tests {
namespace {

using namespace std::chrono_literals;
using tool_tests::CommandResult;
using tool_tests::readFile;
using tool_tests::runFractalume;
using tool_tests::writeFile;

template <typename Ready>
bool waitFor(Ready ready, std::chrono::seconds limit = 20s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!ready()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

TEST(PreviewPresets, AreWrittenAsTheShortestNumbersAndReadBack) {
    PreviewSession session;
    session.start({"--size", "64x36", "--set", "Hue=0.61", "--set", "Lucy=1.5", "--set", "Trails=0.1"});
    ASSERT_TRUE(session.waitUntilShowing()) << session.errors();
    const std::string preset = session.savePreset();
    ASSERT_FALSE(preset.empty()) << session.output();
    const std::string text = readFile(preset);
    for (const char* written : {"\"Hue\": 0.61,", "\"Lucy\": 1.5,", "\"Trails\": 0.1\n", "\"Fly-Eye\": 0.5,"})
        EXPECT_NE(text.find(written), std::string::npos) << written << " in:\n" << text;
    EXPECT_EQ(text.find("0000"), std::string::npos) << text;
    session.press("Escape");
    EXPECT_EQ(session.waitForExit(), 0) << session.errors();

    ScratchFolder renders;
    const CommandResult fromPreset =
        runFractalume({"render", "-o", renders.path("p.png"), "--size", "64x36", "--frames", "3", "--preset", preset});
    EXPECT_EQ(fromPreset.exitStatus, 0) << fromPreset.err;
    const CommandResult fromSet = runFractalume({"render", "-o", renders.path("s.png"), "--size", "64x36", "--frames",
                                                 "3", "--set", "Hue=0.61", "--set", "Lucy=1.5", "--set", "Trails=0.1"});
    ASSERT_EQ(fromSet.exitStatus, 0) << fromSet.err;
    EXPECT_EQ(readFile(renders.path("p.png")), readFile(renders.path("s.png"))) << "the preset reads back the same";
    EXPECT_NE(fromPreset.err.find("'Lucy' 1.5 is outside its range 0 to 1"), std::string::npos) << fromPreset.err;
}

// Text and file parameters take the address of a string: the preview sends them nothing, has no
// slider for them and leaves them out of its presets.
TEST(PreviewPresets, LeaveOutParametersThatTakeNoNumber) {
    PreviewSession session;
    session.start({"--plugin", tool_tests::textParameterPlugin(), "--size", "64x36", "--set", "Gain=0.8"});
    ASSERT_TRUE(session.waitUntilShowing()) << session.errors();
    const std::string preset = session.savePreset();
    ASSERT_FALSE(preset.empty()) << session.output();
    const std::string text = readFile(preset);
    EXPECT_NE(text.find("\"Gain\": 0.8\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Caption"), std::string::npos) << text;
    EXPECT_EQ(text.find("Image"), std::string::npos) << text;
    session.press("Escape");
    EXPECT_EQ(session.waitForExit(), 0) << session.errors();
}

TEST(PreviewInput, AFrameThatCannotBeReadForAWhileKeepsThePreviewRunning) {
    PreviewSession session;
    const std::string frames = session.folder().path("seq");
    std::filesystem::create_directory(frames);
    const CommandResult made =
        runFractalume({"render", "-o", frames + "/%04d.png", "--size", "64x36", "--frames", "3"});
    ASSERT_EQ(made.exitStatus, 0) << made.err;
    const std::string kept = readFile(frames + "/0001.png");
    session.start({"-i", frames + "/%04d.png", "--size", "64x36"});
    ASSERT_TRUE(session.waitUntilShowing()) << session.errors();

    // Rewritten in place, as a program that renders the sequence does it.
    writeFile(frames + "/0001.png", "half a picture");
    ASSERT_TRUE(waitFor([&] {
        return session.errors().find("waiting for frames and trying again") != std::string::npos;
    })) << session.errors();
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(kill(session.pid(), 0), 0) << "the preview ended: " << session.errors();
    EXPECT_EQ(session.previewWindowCount(), 1);
    writeFile(frames + "/0001.png", kept);
    EXPECT_TRUE(waitFor([&] { return session.errors().find("reads again") != std::string::npos; })) << session.errors();

    session.press("Escape");
    EXPECT_EQ(session.waitForExit(), 0) << session.errors();
}

// A video damaged in its middle ends before the frame count its container states: the preview
// plays the frames it has, again and again, saying so once.
TEST(PreviewInput, ADamagedVideoPlaysTheFramesItHasWithOneWarning) {
    if (std::system("command -v ffmpeg >/dev/null") != 0)
        GTEST_SKIP() << "ffmpeg is not installed";
    PreviewSession session;
    const std::string clip = session.folder().path("clip.mp4");
    const std::string make =
        "ffmpeg -v error -f lavfi -i testsrc=size=64x48:rate=25 -frames:v 100 -pix_fmt yuv420p "
        "-c:v libx264 -preset veryfast '" +
        clip + "'";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    std::string bytes = readFile(clip);
    std::fill(bytes.begin() + static_cast<long>(bytes.size() * 3 / 10),
              bytes.begin() + static_cast<long>(bytes.size() * 7 / 10), '\0');
    writeFile(clip, bytes);

    session.start({"-i", clip});
    ASSERT_TRUE(session.waitUntilShowing()) << session.errors();
    ASSERT_TRUE(waitFor([&] { return session.errors().find("it states 100 frames") != std::string::npos; }))
        << session.errors();
    // Long enough for the frames it has to play through twice more.
    std::this_thread::sleep_for(2500ms);
    EXPECT_EQ(session.previewWindowCount(), 1);
    const std::string errors = session.errors();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find("fractalume preview: warning: cannot read video '" + clip +
                          "': it states 100 frames, but "
                          "ffmpeg decoded only "),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("; playing the frames it has\n"), std::string::npos) << errors;
    session.press("Escape");
    EXPECT_EQ(session.waitForExit(), 0) << session.errors();
}

// A stand-in `ffmpeg`, first on PATH, that delivers nothing and never ends, through a child of
// its own: Escape closes the preview all the same, and nothing of the decoder is left.
TEST(PreviewInput, EscapeEndsThePreviewWhileTheDecoderDeliversNothing) {
    if (std::system("command -v ffmpeg >/dev/null") != 0)
        GTEST_SKIP() << "ffmpeg is not installed";
    PreviewSession session;
    const std::string clip = session.folder().path("clip.mp4");
    const CommandResult made = runFractalume({"render", "-o", clip, "--size", "64x36", "--frames", "10"});
    ASSERT_EQ(made.exitStatus, 0) << made.err;
    const std::string bin = session.folder().path("bin");
    std::filesystem::create_directory(bin);
    const std::string sleeperPid = session.folder().path("sleeper.pid");
    writeFile(bin + "/ffmpeg", "#!/bin/sh\nsleep 600 &\necho $! > '" + sleeperPid + "'\nwait\n");
    chmod((bin + "/ffmpeg").c_str(), 0755);

    session.start({"-i", clip}, {"PATH=" + bin + ":" + std::getenv("PATH")});
    ASSERT_TRUE(waitFor([&] { return session.previewWindowCount() == 1; })) << session.errors();
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(sleeperPid) && !readFile(sleeperPid).empty(); }));
    const pid_t sleeper = std::stoi(readFile(sleeperPid));
    session.press("Escape");
    EXPECT_EQ(session.waitForExit(10s), 0) << session.errors();
    EXPECT_TRUE(waitFor([&] { return kill(sleeper, 0) != 0; }, 3s)) << "the decoder's child outlived the preview";
}

}  // namespace
}  // namespace fractalume::preview_tests
