// fractalume_encoder_bench: the output side of `fractalume render` alone, for bench/render-throughput.
// It loads frames the command has written (a PNG sequence), turns them into the command's own
// frames in GL row order, and pushes them through the same sink the command opens for an output
// name (openFrameSink: the PNG encoder threads, or ffmpeg fed raw frames on its pipe, with the
// command's arguments), one copy into a pooled buffer per frame as the command's readback makes.
// The rate is taken from the difference between a long and a short run, so that starting the
// encoder and finishing the file do not count, as in the command's own figure.
//
//   fractalume_encoder_bench --frames-from DIR --output png|mp4 --frames N [--short N]
//                            [--threads N] --work DIR
//
// Prints one line: "fps <frames per second> cpu_ms <processor time per frame> threads <PNG threads>",
// the processor time that of this program and of ffmpeg together (user and system), also taken
// from the difference, so that where the encoder cannot use every core (ffmpeg reads, converts and
// filters a frame on one thread) the share of the machine it leaves to the effect can be told.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "host/ImageFile.h"
#include "tools/fractalume/frames/FramePixels.h"
#include "tools/fractalume/frames/FrameSink.h"
#include "tools/fractalume/frames/OutputPlan.h"
#include "tools/fractalume/frames/PixelBufferPool.h"
#include "tools/fractalume/system/ProcessorCount.h"

using namespace fractalume::tool;
namespace fs = std::filesystem;

namespace {

struct Arguments {
    std::string framesFrom;
    std::string output;
    std::string work;
    int frames = 120;
    int shortFrames = 20;
    int threads = 0;
};

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "fractalume_encoder_bench: %s\n", message.c_str());
    std::exit(2);
}

Arguments parse(int argc, char** argv) {
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc)
            fail("missing value after " + name);
        const std::string value = argv[++i];
        if (name == "--frames-from")
            arguments.framesFrom = value;
        else if (name == "--output")
            arguments.output = value;
        else if (name == "--work")
            arguments.work = value;
        else if (name == "--frames")
            arguments.frames = std::atoi(value.c_str());
        else if (name == "--short")
            arguments.shortFrames = std::atoi(value.c_str());
        else if (name == "--threads")
            arguments.threads = std::atoi(value.c_str());
        else
            fail("unknown option " + name);
    }
    if (arguments.framesFrom.empty() || arguments.work.empty() ||
        (arguments.output != "png" && arguments.output != "mp4"))
        fail("needs --frames-from DIR, --output png|mp4 and --work DIR");
    if (arguments.shortFrames < 1 || arguments.frames <= arguments.shortFrames)
        fail("--frames must be more than --short");
    return arguments;
}

std::vector<FramePixels> loadFrames(const std::string& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".png")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<FramePixels> frames;
    for (const auto& file : files) {
        auto image = fractalume::host::loadImage(file.string());
        if (!image)
            fail(image.error());
        frames.push_back(framePixelsFromImage(*image));
    }
    if (frames.empty())
        fail("no PNG files in " + folder);
    return frames;
}

double processorSeconds() {
    double seconds = 0.0;
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        for (const timeval& time : {usage.ru_utime, usage.ru_stime})
            seconds += static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) * 1e-6;
    }
    return seconds;
}

struct Timing {
    double wall = 0.0;
    double processor = 0.0;
};

// Wall and processor seconds from opening the sink until its output is complete and it is gone.
Timing encodeSeconds(const Arguments& arguments, const std::vector<FramePixels>& frames, int count) {
    const fs::path folder = fs::path(arguments.work) / ("run-" + std::to_string(count));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string name = (folder / (arguments.output == "png" ? "%04d.png" : "out.mp4")).string();
    const OutputPlan plan = planOutput(name, "");
    FrameStream stream;
    stream.size = FrameSize{frames.front().width, frames.front().height};
    stream.encoderThreads = arguments.threads;
    const double processorBefore = processorSeconds();
    const auto started = std::chrono::steady_clock::now();
    std::unique_ptr<FrameSink> sink = openFrameSink(plan, stream);
    for (int index = 0; index < count; ++index) {
        const FramePixels& source = frames[static_cast<std::size_t>(index) % frames.size()];
        FramePixels frame;
        frame.width = source.width;
        frame.height = source.height;
        frame.bytes = PixelBufferPool::shared().take(source.size());
        std::memcpy(frame.bytes.data(), source.bytes.data(), source.size());
        sink->write(std::move(frame), index);
    }
    sink->finish();
    sink.reset();
    const Timing timing{std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
                        processorSeconds() - processorBefore};
    fs::remove_all(folder);
    return timing;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        Arguments arguments = parse(argc, argv);
        if (arguments.output == "png" && arguments.threads <= 0)
            arguments.threads = usableProcessorCount();
        const std::vector<FramePixels> frames = loadFrames(arguments.framesFrom);
        // One run first, unmeasured, so that the page cache, the pool and ffmpeg are warm for both.
        encodeSeconds(arguments, frames, arguments.shortFrames);
        const Timing shortRun = encodeSeconds(arguments, frames, arguments.shortFrames);
        const Timing longRun = encodeSeconds(arguments, frames, arguments.frames);
        const int extra = arguments.frames - arguments.shortFrames;
        const double fps = longRun.wall > shortRun.wall ? extra / (longRun.wall - shortRun.wall) : 0.0;
        const double processorMs = std::max(0.0, (longRun.processor - shortRun.processor) * 1000.0 / extra);
        std::printf("fps %.3f cpu_ms %.3f threads %d\n", fps, processorMs, arguments.threads);
        return 0;
    } catch (const std::exception& error) {
        fail(error.what());
    }
}
