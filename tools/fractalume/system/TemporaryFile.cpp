/*
 * Lets output appear under its final name only once it is finished. The constructor checks the
 * target's folder and picks a hidden name in it but creates no file; whoever holds the object
 * writes to that name and then calls commit(). Without a commit, the destructor unlinks the name.
 * A killed process skips that, so a separate sweep finds leftovers by the same naming scheme,
 * which the constructor and the pattern must keep in step.
 */
#include "tools/fractalume/system/TemporaryFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <regex>

#include "tools/fractalume/cli/CommandError.h"

namespace fractalume::tool {
namespace {

std::atomic<unsigned> temporaryCounter{0};

std::string folderOf(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare "a.png" has an empty parent, which stands for the current folder.
    return parent.empty() ? std::string(".") : parent.string();
}

// ".<stem>.partial-<pid>-<counter><extension>", as the constructor below names them.
const std::regex& temporaryName() {
    static const std::regex name(R"(\..*\.partial-([0-9]{1,9})-[0-9]{1,10}(\.[A-Za-z0-9]{1,8})?)");
    return name;
}

bool processIsGone(pid_t pid) {
    // Signal 0 delivers nothing and only tests for existence. EPERM means the process lives under
    // another user, so only ESRCH counts as gone.
    return pid > 0 && kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

void requireWritableFolderOf(const std::string& path) {
    const std::string folder = folderOf(path);
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        throw CommandError("cannot write '" + path + "': folder '" + folder + "' does not exist");
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        throw CommandError("cannot write '" + path + "': folder '" + folder + "' is not writable");
    if (std::filesystem::is_directory(path, error))
        throw CommandError("cannot write '" + path + "': it is a folder");
}

void removeAbandonedTemporaries(const std::string& path) {
    const std::string folder = folderOf(path);
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error)
        return;
    for (; entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        if (error)
            return;
        const std::string name = entries->path().filename().string();
        std::smatch match;
        if (!std::regex_match(name, match, temporaryName()))
            continue;
        // The pattern admits at most nine digits, so the value fits a 32-bit pid_t.
        const pid_t pid = static_cast<pid_t>(std::stol(match[1].str()));
        if (pid == getpid() || !processIsGone(pid))
            continue;
        struct stat info {};
        const std::string file = entries->path().string();
        // lstat does not follow links, so a symbolic link with a matching name is left in place.
        if (lstat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid())
            unlink(file.c_str());
    }
}

TemporaryFile::TemporaryFile(std::string targetPath) : targetPath_(std::move(targetPath)) {
    requireWritableFolderOf(targetPath_);
    const std::filesystem::path target(targetPath_);
    // In process 812, the first target "out/a.png" gives "out/.a.partial-812-0.png"; the counter
    // keeps names apart within one process.
    const std::string name = "." + target.stem().string() + ".partial-" + std::to_string(getpid()) + "-" +
                             std::to_string(temporaryCounter++) + target.extension().string();
    temporaryPath_ = (target.parent_path() / name).string();
}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : targetPath_(std::move(other.targetPath_)),
      temporaryPath_(std::move(other.temporaryPath_)),
      committed_(other.committed_) {
    // Marks the source as done, so its destructor cannot unlink the file now owned here.
    other.committed_ = true;
}

TemporaryFile::~TemporaryFile() {
    if (!committed_ && !temporaryPath_.empty())
        unlink(temporaryPath_.c_str());
}

void TemporaryFile::commit() {
    // If this throws, committed_ stays false and the destructor still removes the temporary file.
    if (std::rename(temporaryPath_.c_str(), targetPath_.c_str()) != 0)
        throw CommandError("cannot write '" + targetPath_ + "': " + std::strerror(errno));
    committed_ = true;
}

}  // namespace fractalume::tool
