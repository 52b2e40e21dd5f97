/*
 * Keeps one locked file per claimed folder and sweeps out what dead runs left behind. Claims in
 * this process share a mutex-guarded registry: the first on a folder takes the lock, later ones
 * raise a count, and the last to end removes the file. The sweep groups a folder's files by the
 * token in their names, probes the lock of each foreign token without waiting, and deletes only
 * while it is not held elsewhere. The name builder and the patterns must agree, or leftovers go
 * unseen.
 */
#include "host/TemporaryClaim.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <regex>
#include <set>
#include <utility>
#include <vector>

namespace fractalume::host {
namespace {

std::string makeToken() {
    std::uint64_t bits = 0;
    if (getrandom(&bits, sizeof bits, 0) != static_cast<ssize_t>(sizeof bits)) {
        std::random_device device;
        bits = (static_cast<std::uint64_t>(device()) << 32) ^ device() ^
               static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }
    // Sixteen digits and the terminating null. The zero padding matters because the patterns below
    // accept exactly 16 digits: 255 becomes 00000000000000ff.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
    return text;
}

std::string lockFileName(const std::string& token) {
    return ".partial-" + token + ".lock";
}

const std::regex& temporaryName() {
    // Group 1 is the token. A lock file's name cannot match, since a hyphen and a number must
    // follow the token here.
    static const std::regex name(R"(\..*\.partial-([0-9a-f]{16})-[0-9]{1,10}(\.[A-Za-z0-9]{1,8})?)");
    return name;
}

const std::regex& lockName() {
    static const std::regex name(R"(\.partial-([0-9a-f]{16})\.lock)");
    return name;
}

flock wholeFile(short type) {
    flock lock{};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    // A length of 0 reaches to the end of the file however far that is, so an empty lock file is
    // covered too. The F_OFD_ commands also need l_pid to be 0, which the initialiser sees to.
    lock.l_len = 0;
    return lock;
}

// Gives an existing folder one key however it is spelled, so "out" and "./out" share a lock. If
// the path cannot be resolved, the spelling itself is the key.
std::string keyOf(const std::string& folder) {
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(folder, error);
    return error ? folder : canonical.string();
}

struct HeldLock {
    std::string path;
    int descriptor = -1;  // -1 where the file system cannot lock
    int claims = 0;
};

// Never destroyed: a claim may end on a thread still running while static objects go.
struct Registry {
    std::mutex mutex;
    std::map<std::string, HeldLock> locks;
};

Registry& registry() {
    static auto* const shared = new Registry;
    return *shared;
}

HeldLock takeLock(const std::string& folder) {
    HeldLock held;
    held.path = (std::filesystem::path(folder) / lockFileName(temporaryToken())).string();
    // The lock lasts as long as this open file description, so O_CLOEXEC keeps a program started
    // from here from inheriting it and holding the lock on.
    const int fd = open(held.path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return held;
    flock lock = wholeFile(F_WRLCK);
    // Waits out another run's sweep that is probing this new file just now (it holds a read lock
    // only while it looks), rather than leaving this run's temporaries unclaimed.
    if (fcntl(fd, F_OFD_SETLKW, &lock) != 0) {
        unlink(held.path.c_str());
        close(fd);
        return held;
    }
    held.descriptor = fd;
    return held;
}

enum class LockState { Held, Free, Missing };

// Holds a read lock on a free lock file for as long as it lives, so that its temporaries are
// judged and removed under it.
class LockProbe {
public:
    explicit LockProbe(const std::string& path) {
        // O_NONBLOCK keeps the open from hanging on a FIFO of that name, and a symbolic link fails
        // to open and so counts as held.
        fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd_ < 0) {
            state_ = errno == ENOENT ? LockState::Missing : LockState::Held;
            return;
        }
        flock lock = wholeFile(F_RDLCK);
        // Anything but a lock granted (taken, or locks not working here) keeps the temporaries.
        state_ = fcntl(fd_, F_OFD_SETLK, &lock) == 0 ? LockState::Free : LockState::Held;
    }
    ~LockProbe() {
        if (fd_ >= 0)
            close(fd_);
    }
    LockProbe(const LockProbe&) = delete;
    LockProbe& operator=(const LockProbe&) = delete;
    LockState state() const { return state_; }

private:
    int fd_ = -1;
    LockState state_ = LockState::Held;
};

// A regular file of this user that nothing has written for the abandoned age.
bool isOwnOldFile(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid())
        return false;
    // A modification time in the future gives a negative age, so such a file is kept.
    const auto written = std::chrono::system_clock::time_point(std::chrono::seconds(info.st_mtim.tv_sec));
    return std::chrono::system_clock::now() - written >= kAbandonedTemporaryAge;
}

}  // namespace

const std::string& temporaryToken() {
    static const std::string token = makeToken();
    return token;
}

FolderClaim::FolderClaim(const std::string& folder) : key_(keyOf(folder)) {
    Registry& shared = registry();
    std::lock_guard<std::mutex> guard(shared.mutex);
    auto found = shared.locks.find(key_);
    // Only the first claim may call takeLock: locks from separate opens conflict even within one
    // process, so a second call would wait for the first one's lock while holding the mutex that
    // its release needs.
    if (found == shared.locks.end())
        found = shared.locks.emplace(key_, takeLock(folder)).first;
    ++found->second.claims;
}

FolderClaim::FolderClaim(FolderClaim&& other) noexcept : key_(std::move(other.key_)) {
    // The claim changes hands without touching the count; the emptied key stops the moved-from
    // object from giving it up a second time.
    other.key_.clear();
}

FolderClaim::~FolderClaim() {
    if (key_.empty())
        return;
    Registry& shared = registry();
    std::lock_guard<std::mutex> guard(shared.mutex);
    const auto found = shared.locks.find(key_);
    if (found == shared.locks.end() || --found->second.claims > 0)
        return;
    if (found->second.descriptor >= 0) {
        // Unlinked while still locked, so no other run finds the name with its lock free; closing
        // then drops the lock.
        unlink(found->second.path.c_str());
        close(found->second.descriptor);
    }
    shared.locks.erase(found);
}

void removeAbandonedTemporariesIn(const std::string& folder) {
    std::map<std::string, std::vector<std::string>> temporariesByToken;
    std::set<std::string> lockTokens;
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error)
        return;
    for (; entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        if (error)
            return;
        const std::string name = entries->path().filename().string();
        std::smatch match;
        if (std::regex_match(name, match, temporaryName()))
            temporariesByToken[match[1].str()].push_back(entries->path().string());
        else if (std::regex_match(name, match, lockName()))
            lockTokens.insert(match[1].str());
    }
    // Adds tokens whose temporaries have no lock file beside them; their probe reports Missing and
    // age alone decides.
    for (const auto& entry : temporariesByToken)
        lockTokens.insert(entry.first);
    lockTokens.erase(temporaryToken());

    for (const std::string& token : lockTokens) {
        const std::string lockPath = (std::filesystem::path(folder) / lockFileName(token)).string();
        const LockProbe probe(lockPath);
        if (probe.state() == LockState::Held)
            continue;
        // Stays true for a lock file with no temporaries. With one two hours old and one ten
        // minutes old, the first goes, the second turns this false, and the lock file waits for a
        // later sweep.
        bool allGone = true;
        for (const std::string& temporary : temporariesByToken[token]) {
            if (isOwnOldFile(temporary) && unlink(temporary.c_str()) == 0)
                continue;
            allGone = false;
        }
        if (allGone && probe.state() == LockState::Free && isOwnOldFile(lockPath))
            unlink(lockPath.c_str());
    }
}

}  // namespace fractalume::host
