// Running the built `fractalume` command as a person does (its own process, arguments, exit
// status, standard output and error) in scratch folders (tests/support/ScratchFolder.h), and the
// pictures it writes. Pixels are checked with the shared probe (tests/support/PixelProbe.h).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/Image.h"
#include "tests/support/PixelProbe.h"
#include "tests/support/ScratchFolder.h"

namespace fractalume::tool_tests {

using namespace test_support;

struct CommandResult {
    int exitStatus = -1;
    std::string out;
    std::string err;
};

// extraEnvironment: NAME=VALUE entries that replace or add to this process's environment.
CommandResult runFractalume(const std::vector<std::string>& arguments,
                            const std::vector<std::string>& extraEnvironment = {});

// The same, started without waiting: for sending it a signal. Returns the process id.
int startFractalume(const std::vector<std::string>& arguments, const std::string& stderrPath,
                    const std::vector<std::string>& extraEnvironment = {});
// The command run by another program, as `launcher... fractalume arguments...` (prlimit, setpriv).
CommandResult runFractalumeUnder(const std::vector<std::string>& launcher, const std::vector<std::string>& arguments,
                                 const std::vector<std::string>& extraEnvironment = {});
// The same, started without waiting.
int startFractalumeUnder(const std::vector<std::string>& launcher, const std::vector<std::string>& arguments,
                         const std::string& stderrPath);
int waitForExit(int pid);

std::string fractalumeCommand();
std::string ourPlugin();
std::string faultyPlugin();
// An effect with a number, a text and a file parameter (tests/support/text_parameter_plugin.cpp).
std::string textParameterPlugin();

host::Image loadPng(const std::string& path);
void writePng(const host::Image& image, const std::string& path);
// A JPEG of the image as a camera writes one (quality 100), with an EXIF block stating the
// orientation (1 to 8) in Intel (little-endian) or Motorola (big-endian) byte order; no EXIF block
// when orientation is 0.
void writeJpeg(const host::Image& image, const std::string& path, int orientation = 0, bool bigEndian = false);
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& contents);

// Average colour of a rectangle given by its top-left corner.
host::RgbaF meanColour(const host::Image& image, int x, int y, int width, int height);

}  // namespace fractalume::tool_tests
