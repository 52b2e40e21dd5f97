// Runs work on several threads that all start at the same moment, as a host's worker threads
// hit the plugin together.
#pragma once

#include <atomic>
#include <thread>
#include <vector>

namespace fractalume::quirks {

// Calls work(index) for index 0 to count - 1, each on a thread of its own, released together.
template <typename Work>
void runTogether(int count, Work work) {
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int index = 0; index < count; ++index) {
        threads.emplace_back([&, index] {
            ready.fetch_add(1);
            while (!go.load())
                std::this_thread::yield();
            work(index);
        });
    }
    while (ready.load() < count)
        std::this_thread::yield();
    go.store(true);
    for (std::thread& thread : threads)
        thread.join();
}

}  // namespace fractalume::quirks
