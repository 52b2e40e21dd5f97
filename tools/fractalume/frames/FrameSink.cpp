#include "tools/fractalume/frames/FrameSink.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "tools/fractalume/cli/CommandError.h"
#include "tools/fractalume/cli/TextCase.h"
#include "tools/fractalume/frames/FastPngWriter.h"
#include "tools/fractalume/frames/PixelBufferPool.h"
#include "tools/fractalume/frames/SequenceFileNames.h"
#include "tools/fractalume/system/BoundedQueue.h"
#include "tools/fractalume/system/ChildProcess.h"
#include "tools/fractalume/system/Interrupt.h"
#include "tools/fractalume/system/TemporaryFile.h"
#include "tools/fractalume/system/ThreadPriority.h"

namespace fractalume::tool {
namespace {

bool isVideoExtension(const std::string& extension) {
    return extension == ".mp4" || extension == ".mov" || extension == ".mkv" || extension == ".webm" ||
           extension == ".gif";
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
    explicit LastFrameSink(std::string path) : path_(std::move(path)) {
        requireWritableFolderOf(path_);
        removeAbandonedTemporaries(path_);
    }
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

// Every frame goes to a temporary file beside its final name; only when all of them are written
// are they renamed into place. A run that fails, runs out of disk or is interrupted removes its
// temporaries and leaves every frame of an earlier run exactly as it was.
class SequenceSink : public FrameSink {
public:
    SequenceSink(const std::string& pattern, int threads)
        : pattern_(pattern), queue_(static_cast<size_t>(threads) * 2) {
        if (lowerExtension(pattern) != ".png")
            throw usageError("output '" + pattern + "': frame sequences are written as PNG, so end it in .png");
        requireWritableFolderOf(pattern_.fileName(0));
        removeAbandonedTemporaries(pattern_.fileName(0));
        for (int i = 0; i < threads; ++i) {
            workers_.emplace_back([this] {
                blockInterruptSignals();
                runCurrentThreadWhenIdle();
                while (auto item = queue_.pop()) {
                    try {
                        TemporaryFile temporary(pattern_.fileName(item->index));
                        writePngFile(item->frame, temporary);
                        PixelBufferPool::shared().giveBack(std::move(item->frame.bytes));
                        std::lock_guard<std::mutex> lock(writtenMutex_);
                        written_.push_back(std::move(temporary));
                    } catch (...) {
                        failures_.record(std::current_exception());
                        queue_.abandon();
                    }
                }
            });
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
        for (TemporaryFile& frame : written_) {
            try {
                frame.commit();
                ++replaced;
            } catch (const CommandError& error) {
                throw CommandError(std::string(error.what()) + "; " + std::to_string(replaced) + " of " +
                                   std::to_string(written_.size()) + " frames had been put in place");
            }
        }
    }

private:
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
    std::vector<TemporaryFile> written_;
    std::vector<std::thread> workers_;
};

std::vector<std::string> videoCodecArguments(const std::string& extension) {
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
                "-crf",      "32",
                "-pix_fmt",  "yuv420p"};
    // The fastest preset: the encoder shares the CPU with the renderer, which may be software GL.
    return {"-vf", "vflip," + evenSize, "-c:v", "libx264", "-preset", "ultrafast", "-crf", "18", "-pix_fmt", "yuv420p"};
}

class VideoSink : public FrameSink {
public:
    explicit VideoSink(const SinkOptions& options) : temporary_(options.path), queue_(4) {
        requireWritableOutput(options.path);
        removeAbandonedTemporaries(options.path);
        const std::string ffmpeg = findProgram("ffmpeg");
        const std::string extension = lowerExtension(options.path);
        char rate[32];
        std::snprintf(rate, sizeof rate, "%.6g", options.framesPerSecond);
        std::vector<std::string> arguments = {
            ffmpeg,       "-v",
            "error",      "-y",
            "-f",         "rawvideo",
            "-pix_fmt",   "rgba",
            "-s",         std::to_string(options.size.width) + "x" + std::to_string(options.size.height),
            "-framerate", rate,
            "-i",         "pipe:0"};
        const bool withAudio = !options.audioSource.empty() && extension != ".gif";
        if (withAudio) {
            for (const char* argument : {"-i", options.audioSource.c_str(), "-map", "0:v", "-map", "1:a?", "-shortest"})
                arguments.emplace_back(argument);
        }
        for (auto& argument : videoCodecArguments(extension))
            arguments.push_back(std::move(argument));
        if (extension == ".mp4" || extension == ".mov") {
            arguments.emplace_back("-movflags");
            arguments.emplace_back("+faststart");
        }
        arguments.push_back(temporary_.path());
        encoder_ = std::make_unique<ChildProcess>(arguments, ChildProcess::Pipe::WriteToChild);
        lowerProcessPriority(encoder_->pid());
        writer_ = std::thread([this] {
            blockInterruptSignals();
            while (auto frame = queue_.pop()) {
                if (!writeFully(encoder_->pipeDescriptor(), frame->bytes.data(), frame->bytes.size())) {
                    const int error = errno;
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
        const int status = encoder_->wait();
        if (status != 0)
            throw CommandError("cannot write video '" + temporary_.targetPath() +
                               "': " + encoderFailure("ffmpeg exited with status " + std::to_string(status)));
        temporary_.commit();
    }

private:
    std::string encoderFailure(const std::string& fallback) const {
        const std::string why = encoder_->lastErrorLine();
        return why.empty() ? fallback : "ffmpeg: " + why;
    }

    TemporaryFile temporary_;
    std::unique_ptr<ChildProcess> encoder_;
    BoundedQueue<FramePixels> queue_;
    FirstFailure failures_;
    std::thread writer_;
};

int defaultEncoderThreads() {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<int>(std::clamp(cores / 2, 2u, 8u));
}

}  // namespace

OutputKind outputKindOf(const std::string& path) {
    if (namesASequence(path))
        return OutputKind::Sequence;
    const std::string extension = lowerExtension(path);
    if (extension == ".png")
        return OutputKind::LastFrame;
    if (isVideoExtension(extension))
        return OutputKind::Video;
    throw usageError("output '" + path +
                     "': unknown format; use .png, a pattern such as frames/%04d.png, or .mp4, .webm, .gif");
}

void requireWritableOutput(const std::string& path) {
    const OutputKind kind = outputKindOf(path);
    requireWritableFolderOf(kind == OutputKind::Sequence ? SequenceFileNames(path).fileName(0) : path);
    if (kind == OutputKind::Video && findProgram("ffmpeg").empty())
        throw CommandError("cannot write video '" + path +
                           "': the 'ffmpeg' program is not installed (apt-get install ffmpeg)");
}

namespace {
// The files a path names: a pattern's first frames (numbered from 0 or 1), or the path itself.
std::vector<std::filesystem::path> filesNamedBy(const std::string& path) {
    if (namesASequence(path)) {
        const SequenceFileNames pattern(path);
        return {pattern.fileName(0), pattern.fileName(1)};
    }
    return {path};
}

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    if (std::filesystem::equivalent(a, b, error))
        return true;
    // Neither exists yet, or one does not: compare the names as the file system would resolve them.
    std::error_code errorA, errorB;
    const auto canonicalA = std::filesystem::weakly_canonical(a, errorA);
    const auto canonicalB = std::filesystem::weakly_canonical(b, errorB);
    return !errorA && !errorB && canonicalA == canonicalB;
}
}  // namespace

void requireOutputIsNotInput(const std::string& input, const std::string& output) {
    if (input.empty())
        return;
    for (const auto& read : filesNamedBy(input)) {
        for (const auto& written : filesNamedBy(output)) {
            if (sameFile(read, written))
                throw usageError("the output '" + output + "' would replace the input '" + input +
                                 "'; choose another output name");
        }
    }
}

std::unique_ptr<FrameSink> openFrameSink(const SinkOptions& options) {
    switch (outputKindOf(options.path)) {
    case OutputKind::LastFrame:
        return std::make_unique<LastFrameSink>(options.path);
    case OutputKind::Sequence:
        return std::make_unique<SequenceSink>(
            options.path, options.encoderThreads > 0 ? options.encoderThreads : defaultEncoderThreads());
    case OutputKind::Video:
        break;
    }
    return std::make_unique<VideoSink>(options);
}

}  // namespace fractalume::tool
