/*
 * Runs one preview process on a private X server and works its window from outside. start spawns
 * the command with its output and errors going to files in the session's folder, and waitForLine
 * polls those files to learn that the window is up or a still is saved. Input and window searches
 * go through short-lived xdotool processes. Call start, then waitUntilShowing, then the input
 * methods. They share pid_, which is -1 when no command runs or its end has been collected, and
 * windowId_, filled at first use.
 */
#include "tests/support/PreviewSession.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <thread>

#include "host/ImageFile.h"

extern char** environ;

namespace fractalume::preview_tests {
namespace {

using namespace std::chrono_literals;

// The limit for one wait, not for a whole call: waitUntilShowing can spend it twice, on the output
// line and on the window.
constexpr auto kPatience = 20s;

// Makes one shell word of the text. A quote cannot stand inside single quotes, so it closes the
// word, adds an escaped quote and opens the word again: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
    std::string result = "'";
    for (char c : text)
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

// Runs a program to the end with DISPLAY set to display; its standard output.
std::string runTool(const std::string& display, const std::vector<std::string>& arguments) {
    std::string command = "DISPLAY=" + display;
    for (const auto& argument : arguments)
        command += " " + quoted(argument);
    command += " 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return "";
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    pclose(pipe);
    return output;
}

}  // namespace

PreviewSession::PreviewSession(const std::string& screen) {
    auto server = host::PrivateXServer::start(screen);
    if (!server)
        throw std::runtime_error("cannot start an X server for the preview: " + server.error());
    server_.emplace(std::move(server).value());
}

PreviewSession::~PreviewSession() {
    // pid_ is -1 once the end has been collected, and kill(-1) would signal every process this
    // user may signal. The command goes here, before the members, so its X server and folder
    // outlive it.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

void PreviewSession::start(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment,
                           const std::string& workingFolder) {
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        variables[text.substr(0, text.find('='))] = text;
    }
    variables["DISPLAY"] = "DISPLAY=" + server_->displayName();
    for (const auto& text : extraEnvironment) {
        const std::string name = text.substr(0, text.find('='));
        // NAME= is one character longer than NAME: "HOME=" has 5 against 4, so HOME is removed and
        // not set empty.
        if (text.size() == name.size() + 1)
            variables.erase(name);
        else
            variables[name] = text;
    }
    std::vector<std::string> environment, argv = {tool_tests::fractalumeCommand(), "preview"};
    for (auto& [name, text] : variables)
        environment.push_back(text);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // argp and envp point into the strings of argv and environment, so neither vector may change
    // from here until the spawn.
    std::vector<char*> argp, envp;
    for (auto& a : argv)
        argp.push_back(a.data());
    argp.push_back(nullptr);
    for (auto& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const std::string out = folder_.path(".out.txt"), err = folder_.path(".err.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string folder = workingFolder.empty() ? folder_.root().string() : workingFolder;
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    // On failure posix_spawn leaves pid_ unspecified, so it goes back to the value that means no
    // command.
    if (posix_spawn(&pid_, argp[0], &actions, nullptr, argp.data(), envp.data()) != 0)
        pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (pid_ < 0)
        throw std::runtime_error("cannot start " + argv[0]);
}

// Reads the file from its start, during the run or after it; the size of the result serves as the
// after of a later wait.
std::string PreviewSession::output() const {
    return tool_tests::readFile(folder_.path(".out.txt"));
}
std::string PreviewSession::errors() const {
    return tool_tests::readFile(folder_.path(".err.txt"));
}

std::string PreviewSession::waitForOutputLine(const std::string& prefix, std::size_t after) {
    return waitForLine(".out.txt", prefix, after);
}
std::string PreviewSession::waitForErrorLine(const std::string& prefix, std::size_t after) {
    return waitForLine(".err.txt", prefix, after);
}

// Reads the whole file again every 20 ms and returns the text from the prefix up to the newline,
// without it. A match whose newline has not arrived yet counts as half written and waits for the
// next round.
std::string PreviewSession::waitForLine(const std::string& file, const std::string& prefix, std::size_t after) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string text = tool_tests::readFile(folder_.path(file));
        const auto found = text.find(prefix, after);
        if (found != std::string::npos) {
            const auto end = text.find('\n', found);
            if (end != std::string::npos)
                return text.substr(found, end - found);
        }
        // A command that has ended is collected here, which spares the rest of the wait. Its
        // status is dropped, so a later waitForExit returns -1.
        if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return "";
        }
        std::this_thread::sleep_for(20ms);
    }
    return "";
}

bool PreviewSession::waitUntilShowing() {
    if (waitForOutputLine("preview of ", 0).empty())
        return false;
    return !windowId().empty();
}

// Polls, as waitpid has no time limit of its own. An end by signal gives 128 plus its number, as a
// shell reports it: a command that dies of SIGINT (2) gives 130.
int PreviewSession::waitForExit(std::chrono::seconds limit) {
    if (pid_ < 0)
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            if (WIFEXITED(status))
                return WEXITSTATUS(status);
            return 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(20ms);
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return -1;
}

void PreviewSession::interrupt() {
    if (pid_ > 0)
        kill(pid_, SIGINT);
}

std::string PreviewSession::xdotool(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return runTool(server_->displayName(), command);
}

int PreviewSession::previewWindowCount() {
    std::istringstream ids(xdotool({"search", "--name", "^fractalume preview"}));
    int count = 0;
    std::string id;
    while (ids >> id)
        ++count;
    return count;
}

// Searches until a visible window turns up, takes the first id and keeps it, so later calls cost
// no search. Empty when the patience runs out.
std::string PreviewSession::windowId() {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (windowId_.empty() && std::chrono::steady_clock::now() < deadline) {
        std::istringstream ids(xdotool({"search", "--onlyvisible", "--name", "^fractalume preview"}));
        ids >> windowId_;
        if (windowId_.empty())
            std::this_thread::sleep_for(50ms);
    }
    return windowId_;
}

void PreviewSession::press(const std::string& key) {
    // Without a window manager the keyboard goes to the window under the pointer.
    xdotool({"mousemove", "--window", windowId(), "600", "500"});
    xdotool({"key", key});
    // A frame or two for the window to take the key.
    std::this_thread::sleep_for(150ms);
}

void PreviewSession::pressRepeatedly(const std::string& key, int times) {
    xdotool({"mousemove", "--window", windowId(), "600", "500"});
    xdotool({"key", "--repeat", std::to_string(times), "--delay", "30", key});
    std::this_thread::sleep_for(150ms);
}

void PreviewSession::pressWithinOneFrame(const std::vector<std::string>& keys) {
    xdotool({"mousemove", "--window", windowId(), "600", "500"});
    std::this_thread::sleep_for(100ms);
    // The pointer is moved and given time first, since a stopped command cannot react to it. While
    // the command is stopped its key events queue up, and SIGCONT lets it find them all at once.
    kill(pid_, SIGSTOP);
    std::vector<std::string> arguments = {"key", "--delay", "0"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    xdotool(arguments);
    kill(pid_, SIGCONT);
    std::this_thread::sleep_for(150ms);
}

// Does not move the pointer, so the text goes to the window already under it: place the pointer
// first, as ctrlClick does.
void PreviewSession::type(const std::string& text) {
    xdotool({"type", "--delay", "40", text});
    std::this_thread::sleep_for(150ms);
}

void PreviewSession::moveMouse(int x, int y) {
    xdotool({"mousemove", "--window", windowId(), std::to_string(x), std::to_string(y)});
    std::this_thread::sleep_for(100ms);
}

void PreviewSession::ctrlClick(int x, int y) {
    moveMouse(x, y);
    xdotool({"keydown", "ctrl"});
    std::this_thread::sleep_for(150ms);
    xdotool({"click", "1"});
    std::this_thread::sleep_for(150ms);
    xdotool({"keyup", "ctrl"});
    std::this_thread::sleep_for(150ms);
}

void PreviewSession::doubleClick(int x, int y) {
    moveMouse(x, y);
    // Within the panel library's 0.3 s for a double-click, and a frame apart on a loaded machine.
    xdotool({"click", "--repeat", "2", "--delay", "150", "1"});
    std::this_thread::sleep_for(150ms);
}

void PreviewSession::scrollDown(int x, int y, int clicks) {
    moveMouse(x, y);
    // Button 5 is the wheel turned towards the person.
    xdotool({"click", "--repeat", std::to_string(clicks), "--delay", "30", "5"});
    std::this_thread::sleep_for(200ms);
}

long long PreviewSession::virtualMemoryBytes() const {
    if (pid_ <= 0)
        return 0;
    std::istringstream status(tool_tests::readFile("/proc/" + std::to_string(pid_) + "/status"));
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0)
            return std::stoll(line.substr(7)) * 1024;
    return 0;
}

void PreviewSession::drag(int x0, int y, int x1) {
    const std::string window = windowId();
    xdotool({"mousemove", "--window", window, std::to_string(x0), std::to_string(y)});
    std::this_thread::sleep_for(100ms);
    xdotool({"mousedown", "1"});
    std::this_thread::sleep_for(100ms);
    constexpr int kSteps = 6;
    // Moves in steps so that the window sees a drag under way and not one jump. Multiplying before
    // dividing makes the last step land on x1: from 100 to 200 the stops are 116, 133, 150, 166,
    // 183 and 200.
    for (int step = 1; step <= kSteps; ++step) {
        xdotool({"mousemove", "--window", window, std::to_string(x0 + (x1 - x0) * step / kSteps), std::to_string(y)});
        std::this_thread::sleep_for(60ms);
    }
    xdotool({"mouseup", "1"});
    std::this_thread::sleep_for(150ms);
}

void PreviewSession::resizeWindow(int width, int height) {
    xdotool({"windowsize", windowId(), std::to_string(width), std::to_string(height)});
    std::this_thread::sleep_for(300ms);
}

host::Image PreviewSession::screenshot() {
    const std::string path = folder_.path(".screenshot.png");
    runTool(server_->displayName(), {"import", "-window", windowId(), "png24:" + path});
    auto image = host::loadImage(path);
    return image ? std::move(image).value() : host::Image();
}

host::Image PreviewSession::settledScreenshot() {
    host::Image last = screenshot();
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(100ms);
        host::Image next = screenshot();
        // Sizes are compared as well, since 200x100 and 100x200 images have equally many bytes.
        if (next.width() == last.width() && next.height() == last.height() && next.bytes() == last.bytes())
            return next;
        last = std::move(next);
    }
    return last;
}

// The last shot may still fail ready, so the caller has to check it.
host::Image PreviewSession::screenshotWhen(const std::function<bool(const host::Image&)>& ready) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    host::Image shot = screenshot();
    while (!ready(shot) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(100ms);
        shot = screenshot();
    }
    return shot;
}

SavedStill PreviewSession::saveStill() {
    // Taken before the key goes out, so that the line of an earlier still is not mistaken for this
    // one.
    const std::size_t before = output().size();
    press("s");
    // "saved /full/path/fractalume-frame-N.png (frame N)"
    const std::string line = waitForOutputLine("saved /", before);
    SavedStill still;
    if (line.empty())
        return still;
    // "saved " is 6 characters and "(frame " is 7: "saved /t/f-12.png (frame 12)" gives
    // /t/f-12.png and 12. rfind takes the last "(frame ", so a folder with that text in its name
    // does no harm.
    still.path = line.substr(6, line.rfind(" (frame ") - 6);
    still.frame = std::stoi(line.substr(line.rfind("(frame ") + 7));
    return still;
}

std::string PreviewSession::savePreset() {
    const std::size_t before = output().size();
    press("p");
    const std::string line = waitForOutputLine("saved preset ", before);
    // The path starts after the 13 characters of the prefix.
    return line.empty() ? "" : line.substr(13);
}

}  // namespace fractalume::preview_tests
