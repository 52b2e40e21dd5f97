/*
 * Starts the headless OBS host and the fractalume command as child processes, reads back the files
 * they leave, and draws reference pictures either through that command or through the plugin
 * inside the test process. runHost turns a module, a canvas size and a list of steps into a
 * command line and hands it to runProgram, which does the spawning, the time limit and the
 * capture; settingSteps and writeCard prepare pieces of such a list. The log a run returns is
 * plain text that linesWith and glErrorLines filter afterwards. File names that could collide
 * carry a counter, so several runs can share one ScratchFolder.
 */
#include "tests/obs/ObsTestSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <regex>
#include <sstream>

#include "host/TestCard.h"
#include "host/TextureTransfer.h"
#include "tests/support/PluginParameters.h"
#include "tests/support/PluginSession.h"
#include "tests/support/ValueOrFail.h"

// Must stay at global scope: declared inside the namespace it would name another variable than the
// C library's.
extern char** environ;

namespace fractalume::obs_tests {

std::string builtModule() {
    return FRACTALUME_OBS_MODULE;
}

std::string moduleData() {
    return FRACTALUME_OBS_MODULE_DATA;
}

std::string smallScreenPlugin() {
    return SMALL_SCREEN_PLUGIN;
}

// The program started is timeout, with the caller's arguments behind it. A program that does not
// exist therefore shows as timeout's exit status 127, not as a failed spawn, and one that runs too
// long as 124, or 137 if it had to be killed.
CommandResult runProgram(const std::vector<std::string>& arguments) {
    // Captured in files, not pipes: the child can write any amount while waitForExit waits, where
    // a full pipe would block it.
    test_support::ScratchFolder captures("fractalume-obs-run");
    const std::string outPath = captures.path("out.txt"), errPath = captures.path("err.txt");
    // A program that hangs fails the test instead of stopping the run.
    std::vector<std::string> argv = {"timeout", "--kill-after=5", "120"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // These point into argv's strings, so argv must not change from here until the spawn.
    std::vector<char*> argp;
    for (auto& argument : argv)
        argp.push_back(argument.data());
    argp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A program that reads its input gets end of file at once instead of waiting on the terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    CommandResult result;
    const int spawned = posix_spawnp(&pid, "timeout", &actions, nullptr, argp.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself. Without a child there is no pid to wait for,
    // hence the early return.
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << arguments.front();
        return result;
    }
    // Waits first: the two files are complete only once the program has ended.
    result.exitStatus = tool_tests::waitForExit(pid);
    result.out = tool_tests::readFile(outPath);
    result.err = tool_tests::readFile(errPath);
    return result;
}

HostRun runHost(const ScratchFolder& folder, const std::string& modulePath, int width, int height,
                const std::vector<std::string>& steps) {
    // Counts over the whole test process, not per folder: the first two runs write host-0.log and
    // host-1.log.
    static int runs = 0;
    const std::string logPath = folder.path("host-" + std::to_string(runs++) + ".log");
    std::vector<std::string> arguments = {FRACTALUME_OBS_HOST,
                                          "--module",
                                          modulePath,
                                          "--module-data",
                                          moduleData(),
                                          "--canvas",
                                          std::to_string(width) + "x" + std::to_string(height),
                                          "--log",
                                          logPath};
    // The host takes each argument that is not one of its options as part of a step, in the order
    // given.
    arguments.insert(arguments.end(), steps.begin(), steps.end());
    HostRun run;
    run.result = runProgram(arguments);
    run.log = tool_tests::readFile(logPath);
    return run;
}

// Four arguments per setting: Hue at 0.25 on source a becomes set, a, Hue, 0.25. No shell splits
// them, so a name with a space stays one argument.
std::vector<std::string> settingSteps(const std::string& source, const std::vector<Setting>& settings) {
    std::vector<std::string> steps;
    for (const Setting& setting : settings) {
        std::ostringstream value;
        // Six significant digits, the stream's default: 0.123456789 becomes 0.123457.
        // renderReference formats the same way, so both sides get the same rounded value.
        value << setting.value;
        steps.insert(steps.end(), {"set", source, setting.name, value.str()});
    }
    return steps;
}

std::string writeCard(const ScratchFolder& folder, const std::string& name, int width, int height) {
    std::string path = folder.path(name);
    tool_tests::writePng(host::makeTestCard(width, height), path);
    return path;
}

host::Image renderReference(const ScratchFolder& folder, const std::string& card, const std::vector<Setting>& settings,
                            int frames) {
    static int made = 0;
    const std::string output = folder.path("reference-" + std::to_string(made++) + ".png");
    std::vector<std::string> arguments = {"render", "-i", card, "-o", output, "--frames", std::to_string(frames)};
    for (const Setting& setting : settings) {
        std::ostringstream value;
        value << setting.value;
        arguments.push_back("--set");
        arguments.push_back(setting.name + "=" + value.str());
    }
    const CommandResult rendered = tool_tests::runFractalume(arguments);
    EXPECT_EQ(rendered.exitStatus, 0) << rendered.err;
    return tool_tests::loadPng(output);
}

// The session is made first and so destroyed last, after the instance, the texture and the
// framebuffer made with it.
host::Image renderPhases(const host::Image& card, const std::vector<Phase>& phases) {
    auto session = test_support::valueOrFail(test_support::PluginSession::open(), "a session with the plugin");
    const auto parameters = test_support::PluginParameters::read(session.plugin());
    const host::PixelRect viewport{0, 0, card.width(), card.height()};
    host::PluginInstance instance = session.makeInstance(viewport);
    const host::Texture input = test_support::valueOrFail(host::uploadImage(card), "the card's texture");
    const host::Framebuffer output = session.makeFramebuffer(card.width(), card.height());
    // Runs on across phases, so time never jumps back: after a first phase of 3 frames the second
    // begins at 3 / 30.0 = 0.1 seconds.
    int frame = 0;
    for (const Phase& phase : phases) {
        // Set once, before the phase's first frame. A phase of 0 frames still sets its values but
        // draws nothing.
        for (const Setting& setting : phase.settings)
            EXPECT_EQ(instance.setParameter(parameters.indexOf(setting.name), static_cast<float>(setting.value)),
                      FF_SUCCESS);
        for (int i = 0; i < phase.frames; ++i, ++frame) {
            instance.setTime(frame / 30.0);
            EXPECT_EQ(instance.processFrame(input, output), FF_SUCCESS) << "frame " << frame;
        }
    }
    return host::readFramebuffer(output);
}

// Pixel 0, 0 of the part is x, y of the image; x = 64 with width 64 copies columns 64 to 127. The
// caller keeps the rectangle inside the image.
host::Image crop(const host::Image& image, int x, int y, int width, int height) {
    host::Image part(width, height);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            part.setPixel(column, row, image.pixel(x + column, y + row));
    return part;
}

std::vector<std::string> linesWith(const std::string& log, const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(log);
    for (std::string line; std::getline(stream, line);)
        if (line.find(text) != std::string::npos)
            lines.push_back(line);
    return lines;
}

// A line counts once however many of the patterns it holds, and each is returned with a line break
// after it.
std::string glErrorLines(const std::string& log) {
    // libobs-opengl's reports: "glUniformMatrix4fv failed, glGetError returned GL_INVALID_OPERATION(0x502)",
    // "device_load_texture (GL) failed".
    static const std::regex glError(R"(glGetError|\(GL\) failed|GL_INVALID|GL_OUT_OF_MEMORY)");
    std::string found;
    std::istringstream stream(log);
    for (std::string line; std::getline(stream, line);)
        if (std::regex_search(line, glError))
            found += line + "\n";
    return found;
}

}  // namespace fractalume::obs_tests
