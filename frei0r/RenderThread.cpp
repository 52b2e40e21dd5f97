#include "frei0r/RenderThread.h"

#include <pthread.h>
#include <signal.h>

namespace fractalume::frei0r {

host::Expected<std::unique_ptr<RenderThread>> RenderThread::start() {
    std::unique_ptr<RenderThread> renderer(new RenderThread);
    // The host's signals stay with the host's threads: a SIGINT meant for ffmpeg's main loop must
    // not land here.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    renderer->thread_ = std::thread([raw = renderer.get()] { raw->serve(); });
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);

    std::unique_lock lock(renderer->mutex_);
    renderer->workDone_.wait(lock, [&] { return renderer->started_; });
    if (!renderer->context_) {
        const std::string why = renderer->startError_;
        lock.unlock();
        renderer.reset();
        return host::Error{why};
    }
    return renderer;
}

RenderThread::~RenderThread() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    workArrived_.notify_all();
    if (thread_.joinable())
        thread_.join();
    context_.reset();
}

void RenderThread::run(const std::function<void()>& work) {
    Task task;
    task.work = &work;
    std::unique_lock lock(mutex_);
    tasks_.push_back(&task);
    workArrived_.notify_one();
    workDone_.wait(lock, [&] { return task.done; });
}

void RenderThread::serve() {
    {
        auto context = host::HeadlessGlContext::create();
        std::lock_guard lock(mutex_);
        if (context)
            context_.emplace(std::move(context).value());
        else
            startError_ = context.error();
        started_ = true;
    }
    workDone_.notify_all();
    if (!context_)
        return;

    std::unique_lock lock(mutex_);
    for (;;) {
        workArrived_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
        if (tasks_.empty())
            break;
        Task* task = tasks_.front();
        tasks_.pop_front();
        lock.unlock();
        (*task->work)();
        lock.lock();
        task->done = true;
        workDone_.notify_all();
    }
    lock.unlock();
    // Destroyed by the owner once this thread has ended: destroying it unloads the driver, and a
    // host that ends the module at exit or in dlclose holds the dynamic loader's lock, which this
    // thread could not take.
    context_->release();
}

}  // namespace fractalume::frei0r
