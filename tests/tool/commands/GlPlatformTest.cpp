// --gl: render, sheet, check and info draw in a headless EGL context by default, with no display,
// no Xvfb and no X library, and give the bytes GLX gives on the same driver; GLX stays a choice
// (the option or FRACTALUME_GL); and where EGL cannot give a context the command says so in one
// line, naming the way to GLX, rather than falling back.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/ToolTestSupport.h"

namespace fractalume::tool_tests {
namespace {

// No X display, and no Xvfb to start one: what a server or a container without X offers.
const std::vector<std::string> kNoDisplayNoXvfb{"DISPLAY=", "PATH=/nonexistent"};

std::vector<std::string> withGl(std::vector<std::string> arguments, const char* platform) {
    arguments.insert(arguments.end(), {"--gl", platform});
    return arguments;
}

// Every setting at a quarter of its range, as check sets them before drawing its frames.
std::vector<std::string> everyParameterAtAQuarter() {
    std::vector<std::string> settings;
    for (int index = 0; index < 15; ++index)
        settings.insert(settings.end(), {"--set", std::to_string(index) + "=0.25"});
    return settings;
}

struct PixelCase {
    const char* name;
    std::vector<std::string> arguments;  // without -o, which the test adds
};

std::vector<PixelCase> pixelCases() {
    std::vector<std::string> checkValues = everyParameterAtAQuarter();
    std::vector<PixelCase> cases{
        {"RenderDefaultsCompat64x64", {"render", "--size", "64x64", "--frames", "1"}},
        {"RenderTrailsCore96x54",
         {"render", "--size", "96x54", "--frames", "8", "--set", "Cell Spin=0.5", "--set", "Trails=0.6", "--set",
          "Fly-Eye=0.8", "--profile", "core"}},
        {"RenderEveryStageCompat256x144",
         {"render",
          "--size",
          "256x144",
          "--frames",
          "4",
          "--set",
          "Lucy=0.7",
          "--set",
          "Hue=0.3",
          "--set",
          "Dir Blur=0.5",
          "--set",
          "Blur Vibe=0.4",
          "--set",
          "HBars Count=0.5",
          "--set",
          "HBars Level=0.6",
          "--set",
          "Tile Shuffle=0.5",
          "--animate",
          "Beat Pulse=0:1"}},
        {"SheetCompat40x24", {"sheet", "--tile-size", "40x24", "--frames", "3"}},
        {"SheetCore32x18", {"sheet", "--tile-size", "32x18", "--frames", "2", "--profile", "core"}},
    };
    // check's frames: three at 96x54 and at 160x90 with every value at a quarter, in each profile.
    for (const auto& [size, profile, name] : {std::tuple{"96x54", "compat", "CheckValuesCompat96x54"},
                                              std::tuple{"160x90", "core", "CheckValuesCore160x90"}}) {
        PixelCase checkCase{name, {"render", "--size", size, "--frames", "3", "--profile", profile}};
        checkCase.arguments.insert(checkCase.arguments.end(), checkValues.begin(), checkValues.end());
        cases.push_back(checkCase);
    }
    return cases;
}

class EglAndGlxFrames : public ::testing::TestWithParam<PixelCase> {};

TEST_P(EglAndGlxFrames, AreByteForByteTheSame) {
    ScratchFolder folder;
    for (const char* platform : {"egl", "glx"}) {
        std::vector<std::string> arguments = GetParam().arguments;
        arguments.insert(arguments.end(), {"-o", folder.path(std::string(platform) + ".png")});
        const CommandResult run = runFractalume(withGl(arguments, platform));
        ASSERT_EQ(run.exitStatus, 0) << platform << ": " << run.err;
    }
    const host::Image egl = loadPng(folder.path("egl.png"));
    const host::Image glx = loadPng(folder.path("glx.png"));
    ASSERT_EQ(egl.width(), glx.width());
    ASSERT_EQ(egl.height(), glx.height());
    EXPECT_TRUE(egl.bytes() == glx.bytes()) << "EGL and GLX frames differ";
}

INSTANTIATE_TEST_SUITE_P(Cases, EglAndGlxFrames, ::testing::ValuesIn(pixelCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The report without its context headers, which name the platform.
std::string checksOnly(const std::string& report) {
    std::istringstream lines(report);
    std::string kept;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("-- in a ", 0) != 0)
            kept += line + "\n";
    return kept;
}

TEST(GlPlatform, CheckReportsTheContextAndHoldsTheSameThroughEglAndGlx) {
    const CommandResult egl = runFractalume({"check", ourPlugin()});
    ASSERT_EQ(egl.exitStatus, 0) << egl.out << egl.err;
    const CommandResult glx = runFractalume({"check", "--gl", "glx", ourPlugin()});
    ASSERT_EQ(glx.exitStatus, 0) << glx.out << glx.err;
    for (const char* header :
         {"-- in a compatibility-profile context: OpenGL ", "-- in a core-profile context: OpenGL "}) {
        const size_t eglAt = egl.out.find(header);
        ASSERT_NE(eglAt, std::string::npos) << egl.out;
        const std::string eglLine = egl.out.substr(eglAt, egl.out.find('\n', eglAt) - eglAt);
        EXPECT_NE(eglLine.find(" on "), std::string::npos) << "no renderer in: " << eglLine;
        EXPECT_NE(eglLine.find(", made by EGL ("), std::string::npos) << eglLine;
        const size_t glxAt = glx.out.find(header);
        ASSERT_NE(glxAt, std::string::npos) << glx.out;
        const std::string glxLine = glx.out.substr(glxAt, glx.out.find('\n', glxAt) - glxAt);
        EXPECT_NE(glxLine.find(", made by GLX on :"), std::string::npos) << glxLine;
    }
    EXPECT_EQ(checksOnly(egl.out), checksOnly(glx.out));
}

// The old command started Xvfb for every one of these and, without it, failed with "install xvfb".
TEST(GlPlatform, EveryDrawingCommandWorksWithoutADisplayOrXvfb) {
    ScratchFolder folder;
    const std::vector<std::vector<std::string>> commands{
        {"render", "-o", folder.path("still.png"), "--size", "64x36", "--frames", "2"},
        {"sheet", "-o", folder.path("sheet.png"), "--tile-size", "32x18", "--frames", "1"},
        {"check", "--profile", "core", ourPlugin()},
        {"info"},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.front());
        const CommandResult run = runFractalume(command, kNoDisplayNoXvfb);
        EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
        EXPECT_EQ(run.err.find("Xvfb"), std::string::npos) << run.err;
    }
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"sheet.png", "still.png"}));
}

// GLVND finds no EGL vendor at all: the command must not carry on through GLX.
TEST(GlPlatform, WithoutEglEachCommandSaysWhyAndHowToChooseGlxInOneLine) {
    ScratchFolder folder;
    const std::vector<std::string> noEgl{"__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent.json"};
    const std::vector<std::vector<std::string>> commands{
        {"render", "-o", folder.path("still.png"), "--size", "64x36", "--frames", "1"},
        {"sheet", "-o", folder.path("sheet.png"), "--tile-size", "32x18", "--frames", "1"},
        {"check", ourPlugin()},
        {"info"},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.front());
        const CommandResult run = runFractalume(command, noEgl);
        EXPECT_EQ(run.exitStatus, 1) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find("cannot create an EGL context: "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("--gl glx (or FRACTALUME_GL=glx)"), std::string::npos) << run.err;
        if (command.front() == "info") {
            EXPECT_EQ(run.out, "") << "info printed half a report";
        }
    }
    EXPECT_TRUE(folder.entries().empty());
    // The same machine through GLX, chosen by the environment.
    const CommandResult glx =
        runFractalume({"render", "-o", folder.path("glx.png"), "--size", "64x36", "--frames", "1"},
                      {noEgl.front(), "FRACTALUME_GL=glx"});
    EXPECT_EQ(glx.exitStatus, 0) << glx.err;
}

TEST(GlPlatform, ANameThatIsNeitherIsAUsageError) {
    ScratchFolder folder;
    const std::vector<std::string> render{"render", "-o", folder.path("x.png"), "--size", "32x32", "--frames", "1"};
    const CommandResult option = runFractalume(withGl(render, "vulkan"));
    EXPECT_EQ(option.exitStatus, 2);
    EXPECT_EQ(option.err, "fractalume render: --gl 'vulkan' is neither egl nor glx\n");
    const CommandResult environment = runFractalume(render, {"FRACTALUME_GL=wgl"});
    EXPECT_EQ(environment.exitStatus, 2);
    EXPECT_EQ(environment.err, "fractalume render: FRACTALUME_GL 'wgl' is neither egl nor glx\n");
    // The option wins over the environment.
    const CommandResult both = runFractalume(withGl(render, "egl"), {"FRACTALUME_GL=wgl"});
    EXPECT_EQ(both.exitStatus, 0) << both.err;
    EXPECT_TRUE(folder.entries() == std::vector<std::string>{"x.png"});
}

// Where X is not installed at all: no libX11, no GLX or GL library of GLVND, no GLFW and no Xvfb.
// The old command did not start there (the loader found no libGLX), and its plugin needed libGLX
// too. The preview and GLX name the package that is missing.
TEST(GlPlatform, DrawsWhereNoXLibraryOrXvfbIsInstalled) {
    ScratchFolder folder;
    const std::vector<std::string> withoutX{WITHOUT_X_LIBRARIES};
    const CommandResult still = runFractalumeUnder(
        withoutX, {"render", "-o", folder.path("still.png"), "--size", "96x54", "--frames", "3", "--set", "Hue=0.4"});
    if (still.exitStatus == 77)
        GTEST_SKIP() << "no mount namespace without the X libraries can be made here (needs root and overlayfs)";
    ASSERT_EQ(still.exitStatus, 0) << still.err;
    const CommandResult here = runFractalume(
        {"render", "-o", folder.path("here.png"), "--size", "96x54", "--frames", "3", "--set", "Hue=0.4"});
    ASSERT_EQ(here.exitStatus, 0) << here.err;
    EXPECT_TRUE(loadPng(folder.path("still.png")).bytes() == loadPng(folder.path("here.png")).bytes());

    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"sheet", "-o", folder.path("sheet.png"), "--tile-size", "32x18", "--frames", "1"},
          std::vector<std::string>{"check", ourPlugin()}, std::vector<std::string>{"info"}}) {
        SCOPED_TRACE(command.front());
        const CommandResult run = runFractalumeUnder(withoutX, command);
        EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
    }
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"preview", "--offscreen"},
          std::vector<std::string>{"render", "--gl", "glx", "-o", folder.path("glx.png"), "--frames", "1"}}) {
        SCOPED_TRACE(command.front());
        const CommandResult run = runFractalumeUnder(withoutX, command);
        EXPECT_EQ(run.exitStatus, 1) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find("needs the X libraries, and libX11.so.6 is missing: install libx11-6"),
                  std::string::npos)
            << run.err;
    }
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"here.png", "sheet.png", "still.png"}));
}

// What the dynamic loader must find before main runs: no X, GLX or GLFW library.
TEST(GlPlatform, TheCommandLinksNoXLibrary) {
    const CommandResult dynamic = runFractalumeUnder({"readelf", "-d"}, {});
    ASSERT_EQ(dynamic.exitStatus, 0) << dynamic.err;
    ASSERT_NE(dynamic.out.find("(NEEDED)"), std::string::npos) << dynamic.out;
    for (const char* library : {"libX11", "libxcb", "libGLX", "libGL.so", "libOpenGL", "libglfw", "libEGL"})
        EXPECT_EQ(dynamic.out.find(library), std::string::npos) << library << " is needed:\n" << dynamic.out;
}

}  // namespace
}  // namespace fractalume::tool_tests
