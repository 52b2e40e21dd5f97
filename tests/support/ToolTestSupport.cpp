/*
 * Runs the fractalume command as a child process and gives tests its exit status and output, along
 * with helpers that make and measure images. spawn does the starting for the run and start
 * functions alike: the run functions wait and read the captured files back, while the start
 * functions return a process id for the caller to pass to waitForExit. Loading and writing images
 * reports trouble as GoogleTest failures, so those helpers belong inside a running test.
 */
#include "tests/support/ToolTestSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <stb_image_write.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "host/ImageFile.h"

extern char** environ;

namespace fractalume::tool_tests {
namespace {

// A later entry replaces an earlier one of the same name. Unlike in PreviewSession::start, NAME=
// sets the variable to nothing and does not remove it.
std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const auto equals = text.find('=');
        variables[text.substr(0, equals)] = text;
    }
    for (const auto& text : extra)
        variables[text.substr(0, text.find('='))] = text;
    std::vector<std::string> result;
    for (auto& [name, text] : variables)
        result.push_back(text);
    return result;
}

// A launcher comes first in argv, so it is the program that runs, found through PATH, and the
// command becomes its argument. Gives the process id, or -1 when nothing was started.
int spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
          const std::string& outPath, const std::string& errPath, const std::vector<std::string>& launcher = {}) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> argv = launcher;
    argv.push_back(fractalumeCommand());
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> argp, envp;
    for (auto& a : argv)
        argp.push_back(a.data());
    argp.push_back(nullptr);
    std::vector<std::string> env = environment;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int result = posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? pid : -1;
}

}  // namespace

std::string fractalumeCommand() {
    return FRACTALUME_COMMAND;
}
std::string ourPlugin() {
    return FRACTALUME_PLUGIN;
}
std::string faultyPlugin() {
    return FAULTY_PLUGIN;
}
std::string textParameterPlugin() {
    return TEXT_PARAMETER_PLUGIN;
}

// Blocks without a limit. A signal gives 128 plus its number, so SIGSEGV (11) is 139. Call it once
// for a process: a second call finds no child and gives -1. Do not pass on the -1 of a failed
// start, which waitpid takes to mean any child.
int waitForExit(int pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) < 0)
        return -1;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

CommandResult runFractalume(const std::vector<std::string>& arguments,
                            const std::vector<std::string>& extraEnvironment) {
    ScratchFolder captures("fractalume-tool");
    const std::string outPath = captures.path("out.txt"), errPath = captures.path("err.txt");
    CommandResult result;
    const int pid = spawn(arguments, environmentWith(extraEnvironment), outPath, errPath);
    if (pid < 0)
        return result;
    // The wait comes first so that both files are complete, and they are read before captures goes
    // and removes them.
    result.exitStatus = waitForExit(pid);
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    return result;
}

int startFractalume(const std::vector<std::string>& arguments, const std::string& stderrPath,
                    const std::vector<std::string>& extraEnvironment) {
    return spawn(arguments, environmentWith(extraEnvironment), "/dev/null", stderrPath);
}

int startFractalumeUnder(const std::vector<std::string>& launcher, const std::vector<std::string>& arguments,
                         const std::string& stderrPath) {
    return spawn(arguments, environmentWith({}), "/dev/null", stderrPath, launcher);
}

CommandResult runFractalumeUnder(const std::vector<std::string>& launcher, const std::vector<std::string>& arguments,
                                 const std::vector<std::string>& extraEnvironment) {
    ScratchFolder captures;
    const std::string outPath = captures.path("out.txt"), errPath = captures.path("err.txt");
    CommandResult result;
    const int pid = spawn(arguments, environmentWith(extraEnvironment), outPath, errPath, launcher);
    if (pid < 0)
        return result;
    result.exitStatus = waitForExit(pid);
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    return result;
}

// Records the failure and lets the test go on with an empty image.
host::Image loadPng(const std::string& path) {
    auto image = host::loadImage(path);
    if (!image) {
        ADD_FAILURE() << image.error();
        return host::Image();
    }
    return std::move(image).value();
}

void writePng(const host::Image& image, const std::string& path) {
    const auto saved = host::savePng(image, path);
    ASSERT_TRUE(saved.ok()) << saved.error();
}

void writeJpeg(const host::Image& image, const std::string& path, int orientation, bool bigEndian) {
    std::string jpeg;
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    ASSERT_NE(stbi_write_jpg_to_func(append, &jpeg, image.width(), image.height(), 4, image.data(), 100), 0) << path;
    ASSERT_GT(jpeg.size(), 2u);
    if (orientation > 0) {
        // APP1: "Exif\0\0", a TIFF header, and IFD0 with the one Orientation entry (0x0112, SHORT).
        const auto u16 = [&](unsigned value) {
            const char high = static_cast<char>(value >> 8), low = static_cast<char>(value & 0xff);
            return bigEndian ? std::string{high, low} : std::string{low, high};
        };
        const auto u32 = [&](unsigned value) {
            return bigEndian ? u16(value >> 16) + u16(value & 0xffff) : u16(value & 0xffff) + u16(value >> 16);
        };
        // The length 6 keeps the two zero bytes, at which a plain literal would end. The 8 is
        // where IFD0 starts, counted from the byte-order mark, straight after the 8-byte header.
        std::string exif = std::string("Exif\0\0", 6) + (bigEndian ? "MM" : "II") + u16(42) + u32(8);
        // The value sits in the first two of its four bytes in either byte order, hence the u16(0)
        // after it; the last u32(0) says that no other directory follows.
        exif += u16(1) + u16(0x0112) + u16(3) + u32(1) + u16(static_cast<unsigned>(orientation)) + u16(0) + u32(0);
        // The length counts its own two bytes but not the marker: 32 bytes of exif make 34. It is
        // written high byte first whatever bigEndian says, as JPEG lengths are.
        const unsigned length = static_cast<unsigned>(exif.size() + 2);
        const std::string segment =
            std::string("\xff\xe1", 2) + static_cast<char>(length >> 8) + static_cast<char>(length & 0xff) + exif;
        jpeg.insert(2, segment);
    }
    writeFile(path, jpeg);
}

// A file that cannot be opened reads as empty, which PreviewSession::waitForLine takes as no line
// yet.
std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

void writeFile(const std::string& path, const std::string& contents) {
    std::ofstream file(path, std::ios::binary);
    file << contents;
}

// Channels come out from 0 to 1: red values 0 and 255 over a 2x1 area give 255 / 510 = 0.5. The
// area has to lie inside the image and hold a pixel, as an empty one divides 0 by 0.
host::RgbaF meanColour(const host::Image& image, int x, int y, int width, int height) {
    double sum[4] = {0, 0, 0, 0};
    for (int row = y; row < y + height; ++row)
        for (int column = x; column < x + width; ++column) {
            const host::Rgba8 p = image.pixel(column, row);
            sum[0] += p.r;
            sum[1] += p.g;
            sum[2] += p.b;
            sum[3] += p.a;
        }
    const double n = static_cast<double>(width) * height * 255.0;
    return host::RgbaF{static_cast<float>(sum[0] / n), static_cast<float>(sum[1] / n), static_cast<float>(sum[2] / n),
                       static_cast<float>(sum[3] / n)};
}

}  // namespace fractalume::tool_tests
