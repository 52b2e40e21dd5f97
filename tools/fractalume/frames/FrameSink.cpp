#include "tools/fractalume/frames/FrameSink.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "host/AtomicFile.h"
#include "host/PngWriter.h"
#include "tools/fractalume/cli/CommandError.h"
#include "tools/fractalume/frames/FfmpegFileName.h"
#include "tools/fractalume/frames/PixelBufferPool.h"
#include "tools/fractalume/frames/SequenceFileNames.h"
#include "tools/fractalume/system/BoundedQueue.h"
#include "tools/fractalume/system/ChildProcess.h"
#include "tools/fractalume/system/Interrupt.h"
#include "tools/fractalume/system/ProcessorCount.h"
#include "tools/fractalume/system/ThreadPriority.h"
#include "tools/fractalume/system/ThreadStart.h"

namespace fractalume::tool {
namespace {

host::PixelRows rowsOf(const FramePixels& frame) {
    return host::PixelRows{frame.bytes.data(), frame.width, frame.height, true};
}

host::AtomicFile atomicFileFor(const std::string& path) {
    auto file = host::AtomicFile::beside(path);
    if (!file)
        throw CommandError(file.error());
    return std::move(file).value();
}

void commit(host::AtomicFile& file, bool syncFolder = true) {
    if (auto committed = file.commit(syncFolder); !committed)
        throw CommandError(committed.error());
}

// The first failure of any worker thread, reported by the thread that feeds them.
class FirstFailure {
public:
    void record(std::exception_ptr failure) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!failure_)
            failure_ = std::move(failure);
    }
    void rethrowIfAny() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (failure_)
            std::rethrow_exception(failure_);
    }

private:
    std::mutex mutex_;
    std::exception_ptr failure_;
};

class LastFrameSink : public FrameSink {
public:
    explicit LastFrameSink(std::string path) : path_(std::move(path)) {}
    void write(FramePixels frame, int) override { last_ = std::move(frame); }
    void finish() override {
        if (!last_)
            throw CommandError("no frame was rendered, so '" + path_ + "' was not written");
        writePngFile(*last_, path_);
    }

private:
    std::string path_;
    std::optional<FramePixels> last_;
};

struct NumberedFrame {
    FramePixels frame;
    int index = 0;
};

// Frames waiting for an encoder: each one holds a frame of its own, so a few more keep them all
// busy while the render thread makes the next ones. Every waiting frame is memory (33 MB at 4K).
std::size_t queuedFramesFor(int threads) {
    return static_cast<std::size_t>(std::max(2, threads / 2));
}

// Every frame goes to a temporary file beside its final name; only when all of them are written
// are they renamed into place. A run that fails, runs out of disk or is interrupted removes its
// temporaries and leaves every frame of an earlier run exactly as it was.
class SequenceSink : public FrameSink {
public:
    SequenceSink(const SequenceFileNames& pattern, int threads) : pattern_(pattern), queue_(queuedFramesFor(threads)) {
        // Workers already started are stopped and joined when a later one cannot start: a thread
        // still joinable as the constructor fails would end the process.
        try {
            for (int i = 0; i < threads; ++i)
                workers_.push_back(startThread([this] { encodeFrames(); }));
        } catch (...) {
            queue_.abandon();
            join();
            throw;
        }
    }
    ~SequenceSink() override {
        queue_.abandon();
        join();
    }
    void write(FramePixels frame, int index) override {
        rethrowFailure();
        queue_.push(NumberedFrame{std::move(frame), index});
    }
    void finish() override {
        queue_.close();
        join();
        rethrowFailure();
        // Interrupts only set a flag, so the renames below run to the end once started.
        size_t replaced = 0;
        for (host::AtomicFile& frame : written_) {
            // Each frame was flushed as it was written; the folder is flushed once, at the end.
            if (auto committed = frame.commit(false); !committed)
                throw CommandError(committed.error() + "; " + std::to_string(replaced) + " of " +
                                   std::to_string(written_.size()) + " frames had been put in place");
            ++replaced;
        }
        if (!written_.empty())
            host::syncFolderOf(written_.front().targetPath());
    }

private:
    void encodeFrames() {
        blockInterruptSignals();
        runCurrentThreadWhenIdle();
        while (auto item = queue_.pop()) {
            try {
                host::AtomicFile temporary = atomicFileFor(pattern_.fileName(item->index));
                if (auto written = host::writePng(rowsOf(item->frame), temporary); !written)
                    throw CommandError(written.error());
                PixelBufferPool::shared().giveBack(std::move(item->frame.bytes));
                std::lock_guard<std::mutex> lock(writtenMutex_);
                written_.push_back(std::move(temporary));
            } catch (...) {
                failures_.record(std::current_exception());
                queue_.abandon();
            }
        }
    }
    void join() {
        for (auto& worker : workers_)
            if (worker.joinable())
                worker.join();
    }
    void rethrowFailure() {
        try {
            failures_.rethrowIfAny();
        } catch (const CommandError& error) {
            throw CommandError(std::string(error.what()) + "; no frame of '" + pattern_.text() + "' was replaced",
                               error.status());
        }
    }
    SequenceFileNames pattern_;
    BoundedQueue<NumberedFrame> queue_;
    FirstFailure failures_;
    std::mutex writtenMutex_;
    std::vector<host::AtomicFile> written_;
    std::vector<std::thread> workers_;
};

std::vector<std::string> videoCodecArguments(const std::string& extension, int quality) {
    // Odd sizes are padded by one pixel: 4:2:0 video needs even ones.
    const std::string evenSize = "pad=ceil(iw/2)*2:ceil(ih/2)*2";
    if (extension == ".gif")
        return {"-vf", "vflip"};
    if (extension == ".webm")
        return {"-vf",       "vflip," + evenSize,
                "-c:v",      "libvpx-vp9",
                "-deadline", "realtime",
                "-cpu-used", "8",
                "-row-mt",   "1",
                "-b:v",      "0",
                "-crf",      std::to_string(quality),
                "-pix_fmt",  "yuv420p"};
    // A fast preset: the encoder shares the CPU with the renderer, which may be software GL. It
    // makes files about a third of ultrafast's at the same quality, for little more time.
    return {"-vf",  "vflip," + evenSize,     "-c:v",     "libx264", "-preset", "veryfast",
            "-crf", std::to_string(quality), "-pix_fmt", "yuv420p"};
}

class VideoSink : public FrameSink {
public:
    VideoSink(const OutputPlan& plan, const FrameStream& stream) : temporary_(atomicFileFor(plan.path)), queue_(4) {
        const std::string& extension = plan.extension;
        char rate[32];
        std::snprintf(rate, sizeof rate, "%.6g", stream.framesPerSecond);
        std::vector<std::string> arguments = {
            plan.ffmpeg,  "-v",
            "error",      "-y",
            "-f",         "rawvideo",
            "-pix_fmt",   "rgba",
            "-s",         std::to_string(stream.size.width) + "x" + std::to_string(stream.size.height),
            "-framerate", rate,
            "-i",         "pipe:0"};
        const bool withAudio = !stream.audioSource.empty() && extension != ".gif";
        if (withAudio) {
            for (const std::string& argument :
                 {std::string("-i"), ffmpegFileName(stream.audioSource), std::string("-map"), std::string("0:v"),
                  std::string("-map"), std::string("1:a?"), std::string("-shortest")})
                arguments.push_back(argument);
        }
        for (auto& argument : videoCodecArguments(extension, plan.videoQuality))
            arguments.push_back(std::move(argument));
        if (extension == ".mp4" || extension == ".mov") {
            arguments.emplace_back("-movflags");
            arguments.emplace_back("+faststart");
        }
        arguments.push_back(ffmpegFileName(temporary_.path()));
        encoder_ = std::make_unique<ChildProcess>(arguments, ChildProcess::Pipe::WriteToChild);
        lowerProcessPriority(encoder_->pid());
        writer_ = startThread([this] {
            blockInterruptSignals();
            while (auto frame = queue_.pop()) {
                if (!writeFully(encoder_->pipeDescriptor(), frame->bytes.data(), frame->bytes.size())) {
                    const int error = errno;
                    // A write ended by an interrupt is no failure of the video: the run ends as
                    // interrupted, which its own thread reports.
                    if (interruptRequested()) {
                        queue_.abandon();
                        break;
                    }
                    failures_.record(
                        std::make_exception_ptr(CommandError("cannot write video '" + temporary_.targetPath() +
                                                             "': " + encoderFailure(std::strerror(error)))));
                    queue_.abandon();
                }
                PixelBufferPool::shared().giveBack(std::move(frame->bytes));
            }
        });
    }
    ~VideoSink() override {
        queue_.abandon();
        // An encoder that was stopped or hangs would hold the writer in its write.
        encoder_->signalKill();
        if (writer_.joinable())
            writer_.join();
        encoder_->kill();
    }
    void write(FramePixels frame, int) override {
        failures_.rethrowIfAny();
        queue_.push(std::move(frame));
    }
    void finish() override {
        queue_.close();
        writer_.join();
        failures_.rethrowIfAny();
        throwIfInterrupted();
        const int status = encoder_->wait();
        // An interrupt while ffmpeg finishes the file kills it.
        throwIfInterrupted();
        if (status != 0)
            throw CommandError("cannot write video '" + temporary_.targetPath() +
                               "': " + encoderFailure("ffmpeg exited with status " + std::to_string(status)));
        commit(temporary_);
    }

private:
    std::string encoderFailure(const std::string& fallback) const {
        const std::string why = encoder_->lastErrorLine();
        return why.empty() ? fallback : "ffmpeg: " + why;
    }

    host::AtomicFile temporary_;
    std::unique_ptr<ChildProcess> encoder_;
    BoundedQueue<FramePixels> queue_;
    FirstFailure failures_;
    std::thread writer_;
};

// One PNG encoder per usable core: they run at idle priority, so while the effect keeps the
// cores busy they wait, and while the render thread waits on a full queue they take every core;
// fewer would leave cores idle then. Capped, with the queue, at 24 frames in flight (800 MB at
// 4K).
constexpr int kMaxDefaultEncoderThreads = 16;

int defaultEncoderThreads() {
    return std::clamp(usableProcessorCount(), 2, kMaxDefaultEncoderThreads);
}

}  // namespace

void writePngFile(const FramePixels& frame, const std::string& path) {
    if (auto written = host::writePngFile(rowsOf(frame), path); !written)
        throw CommandError(written.error());
}

std::unique_ptr<FrameSink> openFrameSink(const OutputPlan& plan, const FrameStream& stream) {
    switch (plan.kind) {
    case OutputKind::LastFrame:
        return std::make_unique<LastFrameSink>(plan.path);
    case OutputKind::Sequence:
        return std::make_unique<SequenceSink>(
            *plan.pattern, stream.encoderThreads > 0 ? stream.encoderThreads : defaultEncoderThreads());
    case OutputKind::Video:
        break;
    }
    return std::make_unique<VideoSink>(plan, stream);
}

}  // namespace fractalume::tool
