/*
 * Writes an output file under a hidden name beside its target and renames it into place once
 * complete, so a failed run leaves an earlier target untouched. The constructor only checks the
 * folder and chooses the name; the caller writes and closes the file, then calls commit(). Without
 * a commit, the destructor deletes it.
 */
#include "tools/fractalume/TemporaryFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tools/fractalume/CommandError.h"

namespace fractalume::tool {
namespace {

std::atomic<unsigned> temporaryCounter{0};

std::string folderOf(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare file name such as "out.png" has no parent, which means the current folder.
    return parent.empty() ? std::string(".") : parent.string();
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

TemporaryFile::TemporaryFile(std::string targetPath) : targetPath_(std::move(targetPath)) {
    requireWritableFolderOf(targetPath_);
    const std::filesystem::path target(targetPath_);
    // "/tmp/out.png" becomes "/tmp/.out.partial-1234-0.png" in process 1234; the counter keeps
    // names apart within a process, and the extension stays last.
    const std::string name = "." + target.stem().string() + ".partial-" + std::to_string(getpid()) + "-" +
                             std::to_string(temporaryCounter++) + target.extension().string();
    temporaryPath_ = (target.parent_path() / name).string();
}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : targetPath_(std::move(other.targetPath_)),
      temporaryPath_(std::move(other.temporaryPath_)),
      committed_(other.committed_) {
    // The moved-from object must not delete the file its successor now owns.
    other.committed_ = true;
}

TemporaryFile::~TemporaryFile() {
    if (!committed_ && !temporaryPath_.empty()) unlink(temporaryPath_.c_str());
}

void TemporaryFile::commit() {
    if (std::rename(temporaryPath_.c_str(), targetPath_.c_str()) != 0)
        throw CommandError("cannot write '" + targetPath_ + "': " + std::strerror(errno));
    // Set only after the rename succeeds, so a failed one still has its temporary file removed.
    committed_ = true;
}

}  // namespace fractalume::tool
