// obs_headless_host: libobs with no window, as OBS Studio runs a scene, for the OBS module's
// tests and for the clean-system check of the installed package. It starts OBS's OpenGL
// renderer on the X display in $DISPLAY (EGL), loads OBS's image source and the module given,
// builds one scene of image sources, each with the Fractalume filter, and writes the canvas of
// chosen frames as PNG files.
//
//   obs_headless_host --module PATH [--module-data DIR] [--obs-plugins DIR] --canvas WxH
//                     [--fps N] [--log FILE] [--profile] STEP...
//
// --profile starts libobs's profiler and writes its summary (time per frame of the graphics
// thread and of its parts, min, median and max) into the log at the end.
//
// Steps, in order:
//   source NAME IMAGE      an image source showing IMAGE with the filter, right of the last item
//   plain NAME IMAGE       the same without the filter
//   view NAME              the source NAME once more, right of the last item (a second view)
//   set NAME PARAM VALUE   the filter's value PARAM on source NAME
//   image NAME IMAGE       source NAME shows IMAGE from now on
//   run FRAMES OUT.png     shows the scene until every filter's effect has drawn FRAMES frames at
//                          its source's size; OUT.png is the canvas of that last frame
//   show FRAMES OUT.png    shows the scene for FRAMES frames of OBS; OUT.png is the last
//   describe NAME OUT.txt  the filter on source NAME as OBS's user interface sees it: its display
//                          name, then a line per setting, "name|label|kind|min|max|default|value"
//   keep NAME              source NAME and its filter are never released, as by a script that
//                          leaks a reference: OBS destroys them itself at shutdown
//
// The scene is shown only during run and show, so a step in between falls between two frames.
// Exit status 0, or 1 with one line.
#include <util/base.h>

#include <cstdarg>
#include <cstdio>
#include <exception>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "host/ImageFile.h"
#include "tests/obs/HeadlessObs.h"

namespace {

using fractalume::obs_host::Failure;
using fractalume::obs_host::HeadlessObs;
using fractalume::obs_host::Options;

std::ofstream logFile;
std::mutex logMutex;

void writeLogLine(int level, const char* format, va_list arguments, void*) {
    char line[4096];
    std::vsnprintf(line, sizeof line, format, arguments);
    const std::lock_guard<std::mutex> lock(logMutex);
    if (logFile.is_open())
        logFile << line << '\n' << std::flush;
    if (level <= LOG_WARNING)
        std::fprintf(stderr, "obs: %s\n", line);
}

Options readOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                throw Failure(argument + " needs a value");
            return argv[++i];
        };
        if (argument == "--module")
            options.module = value();
        else if (argument == "--module-data")
            options.moduleData = value();
        else if (argument == "--obs-plugins")
            options.obsPlugins = value();
        else if (argument == "--canvas") {
            if (std::sscanf(value().c_str(), "%dx%d", &options.width, &options.height) != 2)
                throw Failure("--canvas takes WxH");
        } else if (argument == "--fps")
            options.fps = std::stoi(value());
        else if (argument == "--log")
            options.log = value();
        else if (argument == "--profile")
            options.profile = true;
        else
            options.steps.push_back(argument);
    }
    if (options.module.empty() || options.width <= 0 || options.height <= 0)
        throw Failure(
            "usage: obs_headless_host --module PATH [--module-data DIR] --canvas WxH [--fps N] "
            "[--log FILE] STEP...");
    return options;
}

void savePicture(const fractalume::host::Image& image, const std::string& path) {
    const auto saved = fractalume::host::savePng(image, path);
    if (!saved)
        throw Failure("cannot write " + path + ": " + saved.error());
}

void runSteps(HeadlessObs& obs, const std::vector<std::string>& steps) {
    std::size_t i = 0;
    const auto next = [&](const std::string& step) -> const std::string& {
        if (i >= steps.size())
            throw Failure("the step '" + step + "' is missing a value");
        return steps[i++];
    };
    while (i < steps.size()) {
        const std::string& step = steps[i++];
        if (step == "source" || step == "plain") {
            const std::string& name = next(step);
            obs.addSource(name, next(step), step == "source");
        } else if (step == "view") {
            obs.addView(next(step));
        } else if (step == "set") {
            const std::string& name = next(step);
            const std::string& parameter = next(step);
            obs.setValue(name, parameter, std::stod(next(step)));
        } else if (step == "image") {
            const std::string& name = next(step);
            obs.setImage(name, next(step));
        } else if (step == "describe") {
            const std::string& name = next(step);
            obs.describe(name, next(step));
        } else if (step == "keep") {
            obs.keep(next(step));
        } else if (step == "run" || step == "show") {
            const int frames = std::stoi(next(step));
            savePicture(obs.show(frames, step == "run"), next(step));
        } else {
            throw Failure("unknown step '" + step + "'");
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const Options options = readOptions(argc, argv);
        if (!options.log.empty()) {
            logFile.open(options.log);
            if (!logFile)
                throw Failure("cannot write the log " + options.log);
        }
        base_set_log_handler(writeLogLine, nullptr);
        HeadlessObs obs(options);
        runSteps(obs, options.steps);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "obs_headless_host: %s\n", error.what());
        return 1;
    }
}
