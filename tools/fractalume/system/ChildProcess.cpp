#include "tools/fractalume/system/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "tools/fractalume/cli/CommandError.h"
#include "tools/fractalume/system/Interrupt.h"

extern char** environ;

namespace fractalume::tool {
namespace {

// Linux's default limit for an unprivileged process (/proc/sys/fs/pipe-max-size).
constexpr int kPipeBytes = 1 << 20;

}  // namespace

// Takes the folders of PATH in order, and the first match wins. An empty entry means the current
// folder: "/usr/bin:" has 9 characters, so after the colon start is 9, still within the loop's
// bound, and "." is tried last.
std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (path == nullptr)
        return "";
    std::string folders = path;
    size_t start = 0;
    while (start <= folders.size()) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        const std::string folder = end > start ? folders.substr(start, end - start) : ".";
        std::string candidate = folder + "/" + name;
        struct stat info {};
        // The regular-file test is needed because access with X_OK also succeeds for a folder that
        // may be searched.
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return "";
}

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, Pipe pipe) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        throw CommandError(std::string("cannot make a pipe: ") + std::strerror(errno));
    const int childEnd = pipe == Pipe::WriteToChild ? ends[0] : ends[1];
    pipe_ = pipe == Pipe::WriteToChild ? ends[1] : ends[0];
    // Our end never blocks: a write larger than the room in the pipe would otherwise wait for a
    // reader that may be stopped, where no interrupt could reach it. Waits are polls (Interrupt.h).
    fcntl(pipe_, F_SETFL, fcntl(pipe_, F_GETFL) | O_NONBLOCK);
    // Frames of several MB cross the pipe: in the default 64 KiB each one takes a hundred or more
    // wake-ups of both ends. A larger pipe is best effort (the system's limit may refuse it).
    fcntl(pipe_, F_SETPIPE_SZ, kPipeBytes);
    errors_ = std::tmpfile();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, childEnd, pipe == Pipe::WriteToChild ? STDIN_FILENO : STDOUT_FILENO);
    if (pipe == Pipe::ReadFromChild)
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (errors_)
        posix_spawn_file_actions_adddup2(&actions, fileno(errors_), STDERR_FILENO);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const int result = posix_spawnp(&pid_, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(childEnd);
    if (result != 0) {
        pid_ = -1;
        closePipe();
        if (errors_)
            std::fclose(errors_);
        errors_ = nullptr;
        throw CommandError("cannot run " + arguments[0] + ": " + std::strerror(result));
    }
}

// After wait or kill pid_ is -1, so the kill here meets only a child that nobody has reaped.
ChildProcess::~ChildProcess() {
    closePipe();
    if (pid_ > 0)
        kill();
    if (errors_)
        std::fclose(errors_);
}

void ChildProcess::closePipe() {
    if (pipe_ >= 0)
        close(pipe_);
    pipe_ = -1;
}

// Closing the pipe first gives a child that reads from it end of input, so it can finish; call
// this after the last write. With no child left to wait for it returns -1.
int ChildProcess::wait() {
    closePipe();
    if (pid_ <= 0)
        return -1;
    int status = 0;
    // A child that hangs or was stopped (SIGSTOP) would hold a plain waitpid for ever: its end
    // is polled for beside a stop of the run (through a pidfd, which becomes readable as the
    // child ends; a few times a second where there is none), and a stop ends it at once.
    const int ending = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    for (;;) {
        const pid_t ended = waitpid(pid_, &status, WNOHANG);
        if (ended == pid_ || (ended < 0 && errno != EINTR))
            break;
        if (stopRequested()) {
            ::kill(-pid_, SIGKILL);
            while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        // The result does not matter: child ended, time out or stop, the loop looks again. Without
        // a pidfd the descriptor is negative, which poll ignores, so this becomes a sleep of up to
        // 20 ms.
        waitForDescriptor(ending, POLLIN, ending >= 0 ? 200 : 20);
    }
    if (ending >= 0)
        close(ending);
    pid_ = -1;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // Shell convention: a child ended by SIGKILL, signal 9, gives 137.
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

void ChildProcess::kill() {
    if (pid_ <= 0)
        return;
    signalKill();
    closePipe();
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

// Leaves pid_ set, so that the owner still reaps the child with wait or kill.
void ChildProcess::signalKill() {
    // The whole group: a program that is a script leaves no child of its own behind.
    if (pid_ > 0)
        ::kill(-pid_, SIGKILL);
}

namespace {

// A line that says something: not blank, and not ffmpeg's note that the line before it came again.
bool explains(const std::string& line) {
    const auto start = line.find_first_not_of(" \t\r");
    return start != std::string::npos && line.compare(start, 22, "Last message repeated ") != 0;
}

}  // namespace

std::string ChildProcess::lastErrorLine() const {
    if (!errors_)
        return "";
    std::fflush(errors_);
    std::rewind(errors_);
    std::string last, line;
    char chunk[512];
    while (std::fgets(chunk, sizeof chunk, errors_)) {
        line += chunk;
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            if (explains(line))
                last = line;
            line.clear();
        }
    }
    if (explains(line))
        last = line;
    return last;
}

// Meant for a non-blocking descriptor: poll promises some room, not room for everything. A size of
// 0 succeeds without waiting.
bool writeFully(int descriptor, const void* data, size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        if (!waitForDescriptor(descriptor, POLLOUT)) {
            errno = EINTR;
            return false;
        }
        const ssize_t written = ::write(descriptor, bytes, size);
        if (written < 0) {
            if ((errno == EINTR && !interruptRequested()) || errno == EAGAIN)
                continue;
            return false;
        }
        // A pipe may take a part: if 4096 of 10000 bytes go through, the next round offers the
        // remaining 5904.
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// A short count does not say why it is short; a caller that must tell a stop from end of file has
// to ask stopRequested.
size_t readFully(int descriptor, void* data, size_t size) {
    auto* bytes = static_cast<char*>(data);
    size_t done = 0;
    while (done < size) {
        if (!waitForDescriptor(descriptor, POLLIN))
            break;
        const ssize_t got = ::read(descriptor, bytes + done, size - done);
        if (got < 0) {
            if ((errno == EINTR && !interruptRequested()) || errno == EAGAIN)
                continue;
            break;
        }
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    return done;
}

std::string captureOutput(const std::vector<std::string>& arguments, int* exitStatus) {
    ChildProcess child(arguments, ChildProcess::Pipe::ReadFromChild);
    std::string output;
    char chunk[4096];
    for (;;) {
        // After an interrupt of the run this throws, and unwinding kills the child. If just this
        // thread's stop request was raised, the loop ends and wait kills a child that still runs.
        if (!waitForDescriptor(child.pipeDescriptor(), POLLIN)) {
            throwIfInterrupted();
            break;
        }
        const ssize_t got = ::read(child.pipeDescriptor(), chunk, sizeof chunk);
        if (got < 0 && ((errno == EINTR && !interruptRequested()) || errno == EAGAIN))
            continue;
        if (got <= 0)
            break;
        output.append(chunk, static_cast<size_t>(got));
    }
    const int status = child.wait();
    if (exitStatus)
        *exitStatus = status;
    // Output of a failed program may be incomplete, so it is dropped whole.
    return status == 0 ? output : "";
}

}  // namespace fractalume::tool
