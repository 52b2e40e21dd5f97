#include "host/PrivateXServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace fractalume::host {
namespace {

constexpr int kStartTimeoutMs = 30000;  // a loaded 2-core machine can be slow to bring Xvfb up
constexpr int kChildDisplayFd = 3;

// Servers still running, so that a normal exit stops even those whose owner was leaked. Both
// objects are never destroyed: owners held in static objects unregister during exit.
std::mutex& registryMutex() {
    static std::mutex* mutex = new std::mutex();
    return *mutex;
}
std::set<pid_t>& runningServers() {
    static std::set<pid_t>* servers = new std::set<pid_t>();  // never destroyed: used at exit
    return *servers;
}

void terminateAndReap(pid_t pid) {
    if (kill(pid, SIGTERM) != 0 && errno == ESRCH) {
        waitpid(pid, nullptr, WNOHANG);
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        const pid_t done = waitpid(pid, nullptr, WNOHANG);
        if (done == pid || (done < 0 && errno == ECHILD))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Runs from the executable's finalisers, after every static object's destructor: a GlContext
// kept in a static still closes its connection to a live server, and only servers whose owner
// was leaked are left here.
__attribute__((destructor)) void stopLeakedServersAtExit() {
    std::set<pid_t> servers;
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        servers.swap(runningServers());
    }
    for (pid_t pid : servers)
        terminateAndReap(pid);
}

void registerServer(pid_t pid) {
    std::lock_guard<std::mutex> lock(registryMutex());
    runningServers().insert(pid);
}

// False when the exit finaliser has already taken the server.
bool unregisterServer(pid_t pid) {
    std::lock_guard<std::mutex> lock(registryMutex());
    return runningServers().erase(pid) == 1;
}

std::string lastLine(int fd) {
    std::string text;
    char buffer[4096];
    off_t offset = 0;
    ssize_t n;
    while ((n = pread(fd, buffer, sizeof buffer, offset)) > 0) {
        text.append(buffer, static_cast<size_t>(n));
        offset += n;
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    const size_t start = text.find_last_of('\n');
    return start == std::string::npos ? text : text.substr(start + 1);
}

struct FileDescriptor {
    int fd = -1;
    FileDescriptor() = default;
    explicit FileDescriptor(int f) : fd(f) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { reset(); }
    void reset() {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
};

Error failure(const std::string& why) {
    return Error{"cannot start a private X server (Xvfb): " + why};
}

}  // namespace

std::string PrivateXServer::findExecutable() {
    const char* path = std::getenv("PATH");
    std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t begin = 0;
    while (begin <= dirs.size()) {
        size_t end = dirs.find(':', begin);
        if (end == std::string::npos)
            end = dirs.size();
        std::string dir = dirs.substr(begin, end - begin);
        if (dir.empty())
            dir = ".";
        std::string candidate = dir + "/Xvfb";
        struct stat info {};
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        begin = end + 1;
    }
    return {};
}

Expected<PrivateXServer> PrivateXServer::start(const std::string& screenGeometry) {
    const std::string executable = findExecutable();
    if (executable.empty())
        return failure("Xvfb is not installed; run: apt-get install xvfb");

    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return failure(std::string("pipe: ") + std::strerror(errno));
    FileDescriptor readEnd(pipeFds[0]);
    FileDescriptor writeEnd(pipeFds[1]);

    // Xvfb's own complaints go to an unlinked temporary file, read back only if it fails to start.
    char logTemplate[] = "/tmp/fractalume-xvfb-XXXXXX";
    FileDescriptor log(mkostemp(logTemplate, O_CLOEXEC));
    if (log.fd >= 0)
        unlink(logTemplate);
    FileDescriptor devNull(open("/dev/null", O_RDWR | O_CLOEXEC));

    // Everything the child needs is prepared here: between fork and exec only async-signal-safe calls.
    const std::string displayFdText = std::to_string(kChildDisplayFd);
    std::vector<std::string> args = {executable, "-displayfd", displayFdText, "-nolisten",   "tcp",
                                     "-noreset", "-screen",    "0",           screenGeometry};
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    // The parent-death signal fires when the forking thread ends, so it is only a safe backstop
    // (for a crash) when that thread is the main one, whose end is the process's.
    const bool onMainThread = gettid() == parent;

    const pid_t pid = fork();
    if (pid < 0)
        return failure(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
        if (onMainThread) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
                _exit(127);
        }
        // The display fd must be moved away first so the dup2s below cannot overwrite it.
        const int displayFd = fcntl(writeEnd.fd, F_DUPFD_CLOEXEC, 10);
        if (displayFd < 0)
            _exit(127);
        const int stdinFd = devNull.fd >= 0 ? devNull.fd : 0;
        const int outputFd = log.fd >= 0 ? log.fd : (devNull.fd >= 0 ? devNull.fd : 2);
        dup2(stdinFd, 0);
        dup2(outputFd, 1);
        dup2(outputFd, 2);
        if (dup2(displayFd, kChildDisplayFd) < 0)
            _exit(127);
        // A process group of its own: Ctrl-C at a terminal signals the whole foreground group,
        // and the server must outlive the owner's clean stop, not die beside it.
        setpgid(0, 0);
        // Let Xvfb run with default signal dispositions whatever this process changed.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    writeEnd.reset();
    registerServer(pid);
    PrivateXServer server(pid, {});  // from here on, any early return stops the child

    std::string reply;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
    while (reply.find('\n') == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return failure("it did not report a display within " + std::to_string(kStartTimeoutMs / 1000) + " s");
        pollfd waitFor{readEnd.fd, POLLIN, 0};
        const int ready = poll(&waitFor, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        char buffer[64];
        const ssize_t n = read(readEnd.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const std::string why = log.fd >= 0 ? lastLine(log.fd) : std::string();
            return failure(why.empty() ? "it exited at start" : "it exited at start: " + why);
        }
        reply.append(buffer, static_cast<size_t>(n));
    }
    const std::string number = reply.substr(0, reply.find('\n'));
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
        return failure("it reported an unreadable display number '" + number + "'");
    server.displayName_ = ":" + number;
    return Expected<PrivateXServer>(std::move(server));
}

PrivateXServer::PrivateXServer(PrivateXServer&& other) noexcept
    : pid_(other.pid_), displayName_(std::move(other.displayName_)) {
    other.pid_ = -1;
}

PrivateXServer& PrivateXServer::operator=(PrivateXServer&& other) noexcept {
    if (this != &other) {
        stop();
        pid_ = other.pid_;
        displayName_ = std::move(other.displayName_);
        other.pid_ = -1;
    }
    return *this;
}

PrivateXServer::~PrivateXServer() {
    stop();
}

void PrivateXServer::stop() {
    if (pid_ <= 0)
        return;
    if (unregisterServer(pid_))
        terminateAndReap(pid_);
    pid_ = -1;
}

}  // namespace fractalume::host
