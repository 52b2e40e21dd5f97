// The one thread that owns the module's GL context and does the GL work of every instance. A GL
// context can be current on one thread only, while frei0r hosts call instances from many threads
// at once: each call hands its work over here and waits for it, so the work of all instances runs
// one piece at a time, in the order it arrived.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "host/Expected.h"
#include "host/HeadlessGlContext.h"

namespace fractalume::frei0r {

class RenderThread {
public:
    // Starts the thread and waits until it has made its context current; an error when it cannot.
    static host::Expected<std::unique_ptr<RenderThread>> start();

    RenderThread(const RenderThread&) = delete;
    RenderThread& operator=(const RenderThread&) = delete;
    // Runs the work already handed over, joins the thread, then destroys the context on the
    // calling thread.
    ~RenderThread();

    // Runs work on the render thread with the context current and returns when it is done. Work
    // must not throw, nor hand more work over itself.
    void run(const std::function<void()>& work);

    const host::HeadlessGlContext& context() const { return *context_; }

private:
    struct Task {
        const std::function<void()>* work = nullptr;
        bool done = false;
    };

    RenderThread() = default;
    void serve();

    std::mutex mutex_;
    std::condition_variable workArrived_;
    std::condition_variable workDone_;
    std::deque<Task*> tasks_;
    bool stopping_ = false;
    std::optional<host::HeadlessGlContext> context_;
    std::string startError_;
    bool started_ = false;
    std::thread thread_;
};

}  // namespace fractalume::frei0r
