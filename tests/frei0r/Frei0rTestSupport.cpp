/*
 * Runs programs as child processes with captured output, and makes the pictures their results are
 * held against. runProgram is the base: it builds the child's environment, puts a time limit on it
 * and reads its output back once it has ended; runMelt repeats it when a run leaves no output.
 * writeCard and cardFrame draw the same generated card, as a PNG or as raw bytes. renderReference
 * turns such a file into expected RGB frames, which firstDifference can compare with what a test
 * saw.
 */
#include "tests/frei0r/Frei0rTestSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "host/TestCard.h"

extern char** environ;

namespace fractalume::frei0r_tests {

std::string moduleFile() {
    return FRACTALUME_FREI0R_MODULE;
}

std::string moduleFolder() {
    return std::filesystem::path(moduleFile()).parent_path().string();
}

bool moduleUnderSanitizer() {
    return FRACTALUME_FREI0R_SANITIZED != 0;
}

const std::vector<Setting>& movingSettings() {
    static const std::vector<Setting> settings = {
        {"Lucy", 0, 0.6},        {"Cell Spin", 7, 0.4},    {"HBars Count", 8, 0.5},
        {"HBars Level", 9, 0.5}, {"HBars Speed", 10, 0.3}, {"Trails", 14, 0.5},
    };
    return settings;
}

CommandResult runProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment,
                         int timeLimit) {
    // Maps each variable's name to its whole "NAME=value" text, so a later setting replaces an
    // inherited one instead of standing beside it as a duplicate.
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        variables[text.substr(0, text.find('='))] = text;
    }
    // Set before the extra entries are applied, so a caller can still override or remove it.
    variables["FREI0R_PATH"] = "FREI0R_PATH=" + moduleFolder();
    for (const auto& text : extraEnvironment) {
        // An entry without '=' unsets the variable: "FREI0R_PATH" removes it, while "FREI0R_PATH="
        // leaves it set but empty.
        if (text.find('=') == std::string::npos)
            variables.erase(text);
        else
            variables[text.substr(0, text.find('='))] = text;
    }
    std::vector<std::string> environment;
    for (auto& [name, text] : variables)
        environment.push_back(text);

    ScratchFolder captures;
    // Files rather than pipes: the parent reads only after the child has ended, and a full pipe
    // would block the child until then.
    const std::string outPath = captures.path("out.txt"), errPath = captures.path("err.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A program that hangs (a deadlock at exit, say) fails the test instead of stopping the run.
    std::vector<std::string> argv = {"timeout", "--kill-after=5", std::to_string(timeLimit)};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // These point into the strings of argv and environment, so neither vector may change before
    // the spawn. Both lists must end in a null pointer.
    std::vector<char*> argp, envp;
    for (auto& a : argv)
        argp.push_back(a.data());
    argp.push_back(nullptr);
    for (auto& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    CommandResult result;
    const int spawned = posix_spawnp(&pid, "timeout", &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return result;
    result.exitStatus = tool_tests::waitForExit(pid);
    result.out = tool_tests::readFile(outPath);
    result.err = tool_tests::readFile(errPath);
    return result;
}

// Tries up to three times, but only while the output is missing or empty and the status is 0 or
// 124 (timed out). Status 1, or any bytes written, ends the loop at once.
CommandResult runMelt(const std::vector<std::string>& arguments, const std::string& output,
                      const std::vector<std::string>& extraEnvironment) {
    CommandResult result;
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::error_code ignored;
        // A file left from an earlier attempt would otherwise count as this one's output.
        std::filesystem::remove(output, ignored);
        result = runProgram(arguments, extraEnvironment, 30);
        // The existence test comes first because file_size throws on a missing file.
        const bool wroteNothing = !std::filesystem::exists(output) || std::filesystem::file_size(output) == 0;
        const bool endedOrStopped = result.exitStatus == 0 || result.exitStatus == 124;
        if (!wroteNothing || !endedOrStopped)
            break;
    }
    return result;
}

bool programAvailable(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    std::size_t start = 0;
    // With "/usr/bin:/bin" the first pass takes characters 0 to 7 and moves start to 9; the second
    // finds no colon and is the last. Empty entries are skipped.
    while (start <= folders.size()) {
        const std::size_t end = folders.find(':', start);
        const std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0)
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

std::string writeCard(const ScratchFolder& folder, int width, int height) {
    std::string path = folder.path("card-" + std::to_string(width) + "x" + std::to_string(height) + ".png");
    tool_tests::writePng(host::makeTestCard(width, height), path);
    return path;
}

std::vector<std::uint8_t> cardFrame() {
    return host::makeTestCard(kWidth, kHeight).bytes();
}

std::vector<std::uint8_t> renderReference(const ScratchFolder& folder, const std::string& card,
                                          const std::vector<Setting>& settings, int frames) {
    // Gives each call its own folder, so renders sharing a scratch folder don't mix frames.
    static int made = 0;
    const std::string sequence = folder.path("reference-" + std::to_string(made++));
    std::filesystem::create_directories(sequence);
    std::vector<std::string> arguments = {
        "render", "-i", card, "-o", sequence + "/%03d.png", "--frames", std::to_string(frames)};
    for (const auto& setting : settings) {
        arguments.push_back("--set");
        // to_string writes six decimals, so 0.6 is passed as "0.600000" and finer digits are lost.
        arguments.push_back(setting.name + "=" + std::to_string(setting.value));
    }
    const CommandResult rendered = tool_tests::runFractalume(arguments);
    EXPECT_EQ(rendered.exitStatus, 0) << rendered.err;
    std::vector<std::uint8_t> rgb;
    for (int frame = 0; frame < frames; ++frame) {
        char name[16];
        std::snprintf(name, sizeof name, "/%03d.png", frame);
        const host::Image image = tool_tests::loadPng(sequence + name);
        // Copies three bytes of every four, dropping alpha: a 64 x 64 image shrinks from 16384
        // bytes to 12288.
        for (std::size_t i = 0; i + 3 < image.bytes().size(); i += 4)
            rgb.insert(rgb.end(), image.bytes().begin() + static_cast<long>(i),
                       image.bytes().begin() + static_cast<long>(i) + 3);
    }
    return rgb;
}

// Returns an empty string when both are equal. frameBytes must not be zero; with 12288, index
// 12290 is reported as frame 1, byte 2.
std::string firstDifference(const std::vector<std::uint8_t>& seen, const std::vector<std::uint8_t>& expected,
                            std::size_t frameBytes) {
    // Unequal sizes return here, which keeps expected[i] in range below.
    if (seen.size() != expected.size())
        return std::to_string(seen.size()) + " bytes where " + std::to_string(expected.size()) + " were expected (" +
               std::to_string(seen.size() / frameBytes) + " frames of " + std::to_string(expected.size() / frameBytes) +
               ")";
    for (std::size_t i = 0; i < seen.size(); ++i) {
        if (seen[i] != expected[i])
            return "frame " + std::to_string(i / frameBytes) + " differs first at byte " +
                   std::to_string(i % frameBytes) + ": " + std::to_string(seen[i]) + " where " +
                   std::to_string(expected[i]) + " was expected";
    }
    return "";
}

}  // namespace fractalume::frei0r_tests
