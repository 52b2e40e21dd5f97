// A first-in first-out queue of limited length between threads. push blocks while it is full;
// pop blocks while it is empty and returns nothing once the queue is closed and drained.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

#include "tools/fractalume/system/Interrupt.h"

namespace fractalume::tool {

template <typename T>
class BoundedQueue {
public:
    explicit BoundedQueue(std::size_t capacity) : capacity_(capacity == 0 ? 1 : capacity) {}

    // False when the queue was closed (the item is dropped).
    bool push(T item) {
        std::unique_lock<std::mutex> lock(mutex_);
        notFull_.wait(lock, [&] { return closed_ || items_.size() < capacity_; });
        if (closed_)
            return false;
        items_.push_back(std::move(item));
        notEmpty_.notify_one();
        return true;
    }

    std::optional<T> pop() {
        std::unique_lock<std::mutex> lock(mutex_);
        notEmpty_.wait(lock, [&] { return closed_ || !items_.empty(); });
        if (items_.empty())
            return std::nullopt;
        T item = std::move(items_.front());
        items_.pop_front();
        notFull_.notify_one();
        return item;
    }

    // As pop, but also ends the wait, with nothing, once the run is interrupted or the calling
    // thread's stop request is raised (Interrupt.h): for a consumer whose producer may be held
    // by a helper program that delivers nothing.
    std::optional<T> popUnlessStopped() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!notEmpty_.wait_for(lock, std::chrono::milliseconds(20), [&] { return closed_ || !items_.empty(); }))
            if (stopRequested())
                return std::nullopt;
        if (items_.empty())
            return std::nullopt;
        T item = std::move(items_.front());
        items_.pop_front();
        notFull_.notify_one();
        return item;
    }

    // Wakes every waiter; items already queued can still be popped.
    void close() {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        notEmpty_.notify_all();
        notFull_.notify_all();
    }

    // Drops the queued items too, for stopping early.
    void abandon() {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        items_.clear();
        notEmpty_.notify_all();
        notFull_.notify_all();
    }

private:
    const std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable notEmpty_, notFull_;
    std::deque<T> items_;
    bool closed_ = false;
};

}  // namespace fractalume::tool
