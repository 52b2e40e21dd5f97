// An output written under a temporary name in its target folder and renamed over the target only
// when complete, so a failed or interrupted run never leaves half a file and never destroys an
// existing one. Removed on destruction unless committed.
#pragma once

#include <string>

namespace fractalume::tool {

class TemporaryFile {
public:
    // Throws CommandError when the folder does not exist or cannot be written.
    explicit TemporaryFile(std::string targetPath);
    TemporaryFile(TemporaryFile&& other) noexcept;
    TemporaryFile& operator=(TemporaryFile&&) = delete;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    // Keeps the target's extension, so tools that choose a format by name still can.
    const std::string& path() const { return temporaryPath_; }
    const std::string& targetPath() const { return targetPath_; }

    // Renames the temporary file onto the target; throws CommandError on failure.
    void commit();

private:
    std::string targetPath_;
    std::string temporaryPath_;
    bool committed_ = false;
};

// Checks that the folder of path exists and this process may create files in it.
void requireWritableFolderOf(const std::string& path);

// Removes, from the folder of path, the temporary files of runs that were killed before they
// could clean up (SIGKILL, a power cut): regular files of this user named exactly as
// TemporaryFile names them, whose process id is no longer a running process. Files of runs
// still going, and anything else, are left alone.
void removeAbandonedTemporaries(const std::string& path);

}  // namespace fractalume::tool
