// Pixel buffers handed back by the encoders once a frame is written, for the readback to fill
// again: a steady render allocates (and page-faults) no new frame memory.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace fractalume::tool {

class PixelBufferPool {
public:
    // A buffer of exactly `bytes` bytes, its contents undefined.
    std::vector<std::uint8_t> take(std::size_t bytes) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            while (!free_.empty()) {
                std::vector<std::uint8_t> buffer = std::move(free_.back());
                free_.pop_back();
                if (buffer.size() == bytes)
                    return buffer;
            }
        }
        return std::vector<std::uint8_t>(bytes);
    }

    void giveBack(std::vector<std::uint8_t> buffer) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (free_.size() < kMaxKept)
            free_.push_back(std::move(buffer));
    }

    static PixelBufferPool& shared() {
        static PixelBufferPool pool;
        return pool;
    }

private:
    static constexpr std::size_t kMaxKept = 24;
    std::mutex mutex_;
    std::vector<std::vector<std::uint8_t>> free_;
};

}  // namespace fractalume::tool
