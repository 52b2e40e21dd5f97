/*
 * Replaces a file's contents in one step. beside() checks the target, sweeps its folder and takes
 * a claim there; write(), or a program given path(), fills the temporary; commit() flushes it,
 * copies permissions and renames it. Two flags carry state between those calls: synced_ spares
 * commit() a second flush, and done_ tells the destructor that there is no temporary left to
 * remove. The temporary-name counter and the set of swept folders are shared across the process.
 * Errors come back as values worded around the target, not the temporary.
 */
#include "host/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>

#include "host/TemporaryClaim.h"

namespace fractalume::host {
namespace {

std::atomic<unsigned> temporaryCounter{0};

std::string quoted(const std::string& text) {
    return "'" + text + "'";
}

Error failure(const std::string& target, const std::string& why) {
    return Error{"cannot write " + quoted(target) + ": " + why};
}

// The size counts the leading dot, so one to eight ASCII-style letters or digits pass: ".mp4"
// does, while "." and ".my file" do not.
bool isShortExtension(const std::string& extension) {
    if (extension.size() < 2 || extension.size() > 9)
        return false;
    for (size_t i = 1; i < extension.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(extension[i])))
            return false;
    return true;
}

// Each folder is swept once per process, before its first temporary.
void sweepOnce(const std::string& folder) {
    static std::mutex mutex;
    static std::set<std::string> swept;
    std::error_code error;
    // Canonical form makes "out" and "./out" one entry in the set; if it cannot be computed, the
    // folder's spelling as given is the key.
    const std::string key = std::filesystem::weakly_canonical(folder, error).string();
    // Held through the removal as well, so a second thread asking for the same folder waits until
    // the sweep has finished.
    std::lock_guard<std::mutex> lock(mutex);
    if (!swept.insert(error ? folder : key).second)
        return;
    removeAbandonedTemporariesIn(folder);
}

size_t nameLimitOf(const std::string& folder) {
    const long limit = pathconf(folder.c_str(), _PC_NAME_MAX);
    // pathconf gives -1 both on error and when there is no fixed limit; either way 255 is used.
    return limit > 0 ? static_cast<size_t>(limit) : 255;
}

// Cuts text to at most `bytes` bytes without splitting a UTF-8 character.
std::string cutToBytes(const std::string& text, size_t bytes) {
    if (text.size() <= bytes)
        return text;
    size_t end = bytes;
    // text[end] is the first byte to be dropped. While it is a continuation byte (10xxxxxx), the
    // cut would fall inside a character, so it moves back. "aé" is 61 C3 A9: cut to 2 bytes, it
    // sees A9, steps back to C3 and returns "a". The result can be empty.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

// Opens the file afresh by name, so it also serves a temporary that another program wrote.
Outcome syncFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Error{std::strerror(errno)};
    const bool ok = fsync(fd) == 0;
    // Saved before close(), which may overwrite errno.
    const int savedErrno = errno;
    close(fd);
    if (!ok)
        return Error{std::strerror(savedErrno)};
    return {};
}

// write() may accept fewer bytes than asked, so the loop advances by what was taken: 6 of 10
// leaves 4 for the next round. A size of 0 succeeds without touching data.
bool writeAll(int fd, const unsigned char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

}  // namespace

std::string folderOf(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

Outcome checkWritableName(const std::string& path) {
    if (path.empty())
        return Error{"cannot write a file: no name given"};
    const std::string folder = folderOf(path);
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return failure(path, std::filesystem::exists(folder, error) ? quoted(folder) + " is not a folder"
                                                                    : "folder " + quoted(folder) + " does not exist");
    // Creating or renaming an entry needs search permission on the folder as well as write
    // permission.
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        return failure(path, "folder " + quoted(folder) + " is not writable");
    if (std::filesystem::is_directory(path, error))
        return failure(path, "it is a folder");
    const std::string name = std::filesystem::path(path).filename().string();
    const size_t limit = nameLimitOf(folder);
    if (name.size() > limit)
        return failure(path, "its name is " + std::to_string(name.size()) + " bytes long, more than the " +
                                 std::to_string(limit) + " a file name may have here");
    return {};
}

Expected<AtomicFile> AtomicFile::beside(const std::string& targetPath) {
    if (auto writable = checkWritableName(targetPath); !writable)
        return Error{writable.error()};
    const std::string folder = folderOf(targetPath);
    sweepOnce(folder);
    const std::filesystem::path target(targetPath);
    std::string extension = target.extension().string();
    if (!isShortExtension(extension))
        extension.clear();
    // The counter keeps names apart when one process has several temporaries for the same target.
    const std::string suffix = ".partial-" + temporaryToken() + "-" + std::to_string(temporaryCounter++);
    // Our own part of the name is kept whole; the stem gives way when the name would be too long.
    const size_t limit = nameLimitOf(folder);
    // The 1 is the leading dot. With a limit of 255, a 20-byte suffix and ".mp4", ours is 25 and
    // the stem may take 230 bytes. The check below guarantees at least one byte, which the "f"
    // fallback needs when the cut leaves nothing.
    const size_t ours = 1 + suffix.size() + extension.size();
    if (ours + 1 > limit)
        return failure(targetPath, "the folder's file names are too short for a temporary name");
    const std::string stem = cutToBytes(target.stem().string(), limit - ours);
    const std::string name = "." + (stem.empty() ? std::string("f") : stem) + suffix + extension;
    return AtomicFile(targetPath, (target.parent_path() / name).string(), FolderClaim(folder));
}

AtomicFile::AtomicFile(std::string targetPath, std::string temporaryPath, FolderClaim claim)
    : targetPath_(std::move(targetPath)), temporaryPath_(std::move(temporaryPath)), claim_(std::move(claim)) {}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : targetPath_(std::move(other.targetPath_)),
      temporaryPath_(std::move(other.temporaryPath_)),
      claim_(std::move(other.claim_)),
      synced_(other.synced_),
      done_(other.done_) {
    // Without this the moved-from object's destructor would unlink the temporary that now belongs
    // to the new one.
    other.done_ = true;
    // Moving from an optional leaves it engaged, so it is emptied explicitly.
    other.claim_.reset();
}

AtomicFile::~AtomicFile() {
    // The temporary goes before the claim that keeps other runs from removing it.
    if (!done_ && !temporaryPath_.empty())
        unlink(temporaryPath_.c_str());
}

// Each call truncates, so a second write() replaces the first one's bytes instead of appending.
Outcome AtomicFile::write(const void* data, std::size_t size) {
    // 0666 less the umask: what an ordinary create of the target would give it.
    const int fd = open(temporaryPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return failure(targetPath_, std::strerror(errno));
    bool ok = writeAll(fd, static_cast<const unsigned char*>(data), size);
    int savedErrno = errno;
    if (ok && fsync(fd) != 0) {
        ok = false;
        savedErrno = errno;
    }
    // An error from close() counts as a failed write, but does not replace the reason of an
    // earlier failure.
    if (close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        unlink(temporaryPath_.c_str());
        return failure(targetPath_, std::strerror(savedErrno ? savedErrno : EIO));
    }
    synced_ = true;
    return {};
}

// The order matters: contents reach the disk before the rename exposes them, and permissions are
// set while the file still has its temporary name. A failure before the rename leaves done_ false,
// so the destructor still removes the temporary.
Outcome AtomicFile::commit(bool syncFolder) {
    if (!synced_) {
        if (auto synced = syncFile(temporaryPath_); !synced)
            return failure(targetPath_, synced.error());
        synced_ = true;
    }
    struct stat existing {};
    // Only a regular file passes on its mode. The mask drops the file type bits: 0100640 becomes
    // 0640.
    if (stat(targetPath_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
        chmod(temporaryPath_.c_str(), existing.st_mode & 07777) != 0)
        return failure(targetPath_, std::strerror(errno));
    if (std::rename(temporaryPath_.c_str(), targetPath_.c_str()) != 0)
        return failure(targetPath_, std::strerror(errno));
    done_ = true;
    // The temporary name is gone after the rename, so the claim has nothing left to protect.
    claim_.reset();
    // An error from here on comes after the rename: the target already has the new contents.
    if (syncFolder)
        return syncFolderOf(targetPath_);
    return {};
}

// On an early return, file goes out of scope and its destructor cleans up the temporary.
Outcome writeFileAtomically(const std::string& path, const void* data, std::size_t size) {
    auto file = AtomicFile::beside(path);
    if (!file)
        return Error{file.error()};
    if (auto written = file->write(data, size); !written)
        return written;
    return file->commit();
}

Outcome syncFolderOf(const std::string& path) {
    const std::string folder = folderOf(path);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return failure(path, std::strerror(errno));
    // Some file systems cannot flush a folder; the rename has happened all the same.
    fsync(fd);
    close(fd);
    return {};
}

}  // namespace fractalume::host
