// Work that may bring its process down (a plugin's own code, which may crash, abort or exit), run
// in a child made with fork so that this process lives on to say what happened. The child starts
// as a copy of this one with its calling thread alone, so the work makes whatever it needs that
// cannot cross a fork (a GL context, threads) itself. What the child hands back goes through
// memory shared with it, SharedBlock. Work that may hang instead is bounded by a ProgressBound.
#pragma once

#include <sys/mman.h>

#include <chrono>
#include <functional>
#include <new>
#include <string>
#include <type_traits>

namespace fractalume::tool {

// A T in memory that a child made later with fork shares with this process.
template <typename T>
class SharedBlock {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "shared with a child by its bytes");

public:
    SharedBlock() {
        void* memory = mmap(nullptr, sizeof(T), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            throw std::bad_alloc();
        value_ = new (memory) T{};
    }
    ~SharedBlock() { munmap(value_, sizeof(T)); }
    SharedBlock(const SharedBlock&) = delete;
    SharedBlock& operator=(const SharedBlock&) = delete;
    T& operator*() const { return *value_; }
    T* operator->() const { return value_; }

private:
    T* value_ = nullptr;
};

// A bound on a child that may hang: it is killed once progress (read in this process, typically a
// count the child keeps in a SharedBlock) has returned the same number for longer than limit.
struct ProgressBound {
    std::function<unsigned()> progress;  // none: the child may take as long as it takes
    std::chrono::milliseconds limit{0};
};

// How the child ended: by a signal, or with an exit status.
struct ChildEnd {
    int signal = 0;
    int exitStatus = 0;
    bool stalled = false;  // killed (SIGKILL) for making no progress within its bound
    // "SIGSEGV, segmentation fault" or "exit status 3".
    std::string description() const;
};

// Runs work in a child and waits for it, or until it stalls beyond bound. The child ends with
// status 0 once work returns, without this process's exit handlers; work handles its own
// exceptions (one escaping ends the child with status 1). Throws CommandError when no child can
// be made.
ChildEnd runInChild(const std::function<void()>& work, const ProgressBound& bound = {});

}  // namespace fractalume::tool
