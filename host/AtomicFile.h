// A file that appears under its name only when it is complete. It is written under a temporary
// name beside its target (same folder, so the rename cannot cross file systems), flushed to disk,
// given the target's permissions and renamed over the target; until then an existing file of that
// name is untouched, and a failed or interrupted write removes its temporary.
//
// Temporaries are named ".<stem>.partial-<token>-<n><extension>", shortened in the stem when the
// target's name is near the folder's name limit, and claimed by this process's lock in their
// folder while they live (host/TemporaryClaim.h). The first temporary made in a folder removes
// that folder's temporaries of runs that died before they could clean up (SIGKILL, a power cut):
// those whose lock is free and that have stood unwritten for an hour.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "host/Expected.h"
#include "host/TemporaryClaim.h"

namespace fractalume::host {

class AtomicFile {
public:
    // Names the temporary; nothing is created yet. An error names the target when its folder does
    // not exist or cannot be written, when the target is a folder, or when its name is longer than
    // the folder allows.
    static Expected<AtomicFile> beside(const std::string& targetPath);

    AtomicFile(AtomicFile&& other) noexcept;
    AtomicFile& operator=(AtomicFile&&) = delete;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    // Removes the temporary unless committed.
    ~AtomicFile();

    // The temporary keeps the target's extension, so a program that picks a format by the name
    // (ffmpeg) may write it itself.
    const std::string& path() const { return temporaryPath_; }
    const std::string& targetPath() const { return targetPath_; }

    // Creates the temporary with these bytes and flushes it to disk.
    Outcome write(const void* data, std::size_t size);
    // Flushes the temporary to disk (unless write() did), gives it the target's permissions (an
    // existing target's own, else what a new file gets) and renames it over the target. With
    // syncFolder, the folder is flushed too, so the rename itself outlives a power cut; a caller
    // committing many files flushes the folder once (syncFolderOf) after the last.
    Outcome commit(bool syncFolder = true);

private:
    AtomicFile(std::string targetPath, std::string temporaryPath, FolderClaim claim);

    std::string targetPath_;
    std::string temporaryPath_;
    std::optional<FolderClaim> claim_;
    bool synced_ = false;
    bool done_ = false;
};

// Writes bytes to path through an AtomicFile.
Outcome writeFileAtomically(const std::string& path, const void* data, std::size_t size);

// The checks AtomicFile::beside makes, alone: that a file may be created under this name.
Outcome checkWritableName(const std::string& path);

// Flushes the folder holding path, so that renames into it are on disk.
Outcome syncFolderOf(const std::string& path);

// The folder of path as a name that can be opened ("." for a bare file name).
std::string folderOf(const std::string& path);

}  // namespace fractalume::host
