// Which temporaries in a folder belong to a run that is still going, whatever machine or PID
// namespace it runs in. Each process names its temporaries with a random token of its own
// (".<stem>.partial-<token>-<n><extension>") and, while it has any in a folder, holds an
// open-file-description lock on ".partial-<token>.lock" beside them. A run that dies (SIGKILL,
// a power cut) loses the lock with its last descriptor; the next run that writes into the folder
// removes the temporaries whose lock is free and that nothing has written for an hour, and
// nothing else. The hour covers the moment between making a lock file and locking it, and file
// systems whose locks do not reach every machine.
#pragma once

#include <chrono>
#include <string>

namespace fractalume::host {

// How long a temporary with a free lock must have stood unwritten before it is taken as abandoned.
constexpr std::chrono::minutes kAbandonedTemporaryAge{60};

// This process's token: 16 lowercase hexadecimal digits.
const std::string& temporaryToken();

// Holds this process's lock in a folder while any claim on it lives; the lock file goes with the
// last. A folder whose file system cannot lock is claimed all the same (its temporaries are then
// kept by their age alone).
class FolderClaim {
public:
    explicit FolderClaim(const std::string& folder);
    FolderClaim(FolderClaim&& other) noexcept;
    FolderClaim& operator=(FolderClaim&&) = delete;
    FolderClaim(const FolderClaim&) = delete;
    FolderClaim& operator=(const FolderClaim&) = delete;
    ~FolderClaim();

private:
    std::string key_;
};

// Removes the folder's abandoned temporaries and lock files: regular files of this user, named as
// above, of another token, whose lock is free (or gone) and which are older than the age above.
void removeAbandonedTemporariesIn(const std::string& folder);

}  // namespace fractalume::host
