/*
 * Turns an input name into a stream of GL-order RGBA frames: the test card for an empty name, a
 * picture, a numbered sequence, or a video or camera that ffmpeg decodes into a pipe.
 * openFrameSource picks the kind, and the constructors probe the input, so that an unusable one
 * tends to fail before rendering starts. Sequences, videos and cameras are wrapped in
 * ReadAheadSource, whose thread calls the inner next and passes frames on through a bounded queue.
 * A failure on that thread is kept and rethrown to the consumer once the queued frames are used
 * up.
 */
#include "tools/fractalume/frames/FrameSource.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <sstream>
#include <thread>

#include "host/ImageFile.h"
#include "host/TestCard.h"
#include "tools/fractalume/cli/CommandError.h"
#include "tools/fractalume/cli/CommandVoice.h"
#include "tools/fractalume/cli/TextCase.h"
#include "tools/fractalume/context/OpenContext.h"
#include "tools/fractalume/context/SizeLimits.h"
#include "tools/fractalume/frames/FfmpegFileName.h"
#include "tools/fractalume/frames/PhotoOrientation.h"
#include "tools/fractalume/frames/SequenceFileNames.h"
#include "tools/fractalume/system/BoundedQueue.h"
#include "tools/fractalume/system/ChildProcess.h"
#include "tools/fractalume/system/Interrupt.h"
#include "tools/fractalume/system/ThreadStart.h"

namespace fractalume::tool {
namespace {

// What the first bytes of a picture file say it is.
std::string kindOfImage(const std::string& start) {
    // The length is passed along so that a start shorter than the signature is no match and never
    // read past its end.
    const auto startsWith = [&](const char* signature, std::size_t length) {
        return start.size() >= length && start.compare(0, length, signature, length) == 0;
    };
    if (startsWith("\x89PNG\r\n\x1a\n", 8))
        return "PNG";
    if (startsWith("\xff\xd8\xff", 3))
        return "JPEG";
    // The four bytes shared by GIF87a and GIF89a.
    if (startsWith("GIF8", 4))
        return "GIF";
    if (startsWith("#?RADIANCE", 10) || startsWith("#?RGBE", 6))
        return "Radiance HDR";
    if (startsWith("BM", 2))
        return "BMP";
    if (startsWith("8BPS", 4))
        return "Photoshop";
    // P1 to P7 cover the PNM family, PAM included. The size is tested first because the second
    // byte is looked at too.
    if (start.size() >= 2 && start[0] == 'P' && start[1] >= '1' && start[1] <= '7')
        return "PNM";
    // Empty stands for an unknown kind, which the caller reports as "not a PNG file" or "not a
    // JPEG file".
    return "";
}

// Stills are PNG or JPEG, as their names say: the decoder would take any format it knows from
// a file of any name, some of them slowly or never ending (stb's HDR reader loops on a damaged
// run length), so the signature is checked against the name before any byte is decoded.
std::string requireImageSignature(const std::string& path) {
    const std::string extension = lowerExtension(path);
    // Stays empty for any other extension, and such a file is refused below whatever its bytes
    // are.
    const std::string claimed = extension == ".png" ? "PNG" : extension == ".jpg" || extension == ".jpeg" ? "JPEG" : "";
    // Sixteen bytes hold the longest signature tested, the ten of "#?RADIANCE". The string is cut
    // to what fread delivered, so a shorter file is judged by its own bytes and not by the zero
    // padding.
    std::string start(16, '\0');
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        throw CommandError("cannot read image '" + path + "': " + std::strerror(errno));
    start.resize(std::fread(start.data(), 1, start.size(), file));
    std::fclose(file);
    std::string kind = kindOfImage(start);
    if (!claimed.empty() && kind == claimed)
        return kind;
    // The name is judged before the bytes: x.webp gives "named .webp", x.png with unknown bytes
    // gives "not a PNG file", and x.png that starts as a JPEG gives "a JPEG file named .png".
    const std::string what = claimed.empty() ? "named " + (extension.empty() ? "without an extension" : extension)
                             : kind.empty()  ? "not a " + claimed + " file"
                                             : "a " + kind + " file named " + extension;
    throw CommandError("cannot read image '" + path + "': " + what +
                       "; stills and frames of a sequence are read as PNG (.png) or JPEG (.jpg, .jpeg)");
}

// What a picture's header says, its size as it is to be seen (EXIF orientation applied).
struct PictureHeader {
    FrameSize size;
    int orientation = 1;
};

// Reads a picture's size without decoding its pixels. The signature check comes first, so the
// header reader only sees files that start as PNG or JPEG. The result of accept is not looked at:
// a check refuses a size by throwing.
PictureHeader readHeader(const std::string& path, const InputSizeCheck& accept) {
    const bool jpeg = requireImageSignature(path) == "JPEG";
    const auto header = host::readImageSize(path);
    if (!header)
        throw CommandError(header.error());
    PictureHeader picture;
    // 1 is EXIF's upright orientation; only a JPEG is asked for another.
    picture.orientation = jpeg ? jpegOrientation(path) : 1;
    // A 4000x3000 JPEG marked as turned by a quarter counts as 3000x4000 from here on, so accept
    // and the sequence's size comparison see the picture as it will be shown.
    picture.size = orientedSize(FrameSize{header->width, header->height}, picture.orientation);
    accept(picture.size, path);
    return picture;
}

// Decodes one picture into an upright frame in GL row order. The header is read and its size
// accepted before the decoder allocates anything for the pixels. For a sequence this repeats the
// check made at opening, which also covers a file replaced in the meantime.
FramePixels loadFrame(const std::string& path, const InputSizeCheck& accept) {
    const PictureHeader header = readHeader(path, accept);
    auto image = host::loadImage(path);
    if (!image)
        throw CommandError(image.error());
    if (image->empty())
        throw CommandError("cannot read '" + path + "': the image is empty");
    return framePixelsFromImage(orientedImage(*image, header.orientation));
}

std::string sizeText(FrameSize size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// A picture that never runs out: every next hands over the same pixels, so the caller has to
// decide how many frames to render.
class StillSource : public FrameSource {
public:
    explicit StillSource(FramePixels picture) : picture_(std::move(picture)) {}
    bool next(FramePixels& frame) override {
        // A copy, not a move, because the picture is needed again for the next call.
        frame = picture_;
        return true;
    }
    FrameSize size() const override { return FrameSize{picture_.width, picture_.height}; }
    bool isStill() const override { return true; }

private:
    FramePixels picture_;
};

// Numbered picture files, read one by one from first_ up to first_ + count_ - 1. The constructor
// fixes the range and checks the headers; next only decodes. Frames keep their own size, so one
// may differ from size(), which is that of the first.
class SequenceSource : public FrameSource {
public:
    SequenceSource(const std::string& pattern, InputSizeCheck accept) : pattern_(pattern), accept_(std::move(accept)) {
        // Numbering may start at 0 or 1, and 0 wins when both files exist.
        first_ = exists(pattern_.fileName(0)) ? 0 : 1;
        if (!exists(pattern_.fileName(first_)))
            throw CommandError("cannot read '" + pattern + "': no file matches it (looked for '" +
                               pattern_.fileName(0) + "' and '" + pattern_.fileName(1) + "')");
        count_ = 0;
        // Counts up to the first gap. With files 1, 2, 3 and 5, first_ is 1 and count_ becomes 3,
        // so first_ + count_ is 4, the missing number; the highest index 5 lies above it and the
        // sequence is refused.
        while (exists(pattern_.fileName(first_ + count_)))
            ++count_;
        // A missing frame would end the sequence there, the frames after it never read.
        if (const auto last = pattern_.highestIndexInFolder(); last && *last > first_ + count_)
            throw CommandError("cannot read '" + pattern + "': frame '" + pattern_.fileName(first_ + count_) +
                               "' is missing, though frames up to '" + pattern_.fileName(*last) +
                               "' follow; number the frames without a gap");
        size_ = readHeader(pattern_.fileName(first_), accept_).size;
        // Every header is read now, so that a frame the run cannot take is refused before any
        // is rendered.
        for (int index = first_ + 1; index < first_ + count_; ++index) {
            const std::string file = pattern_.fileName(index);
            const FrameSize size = readHeader(file, accept_).size;
            // Only the first frame that differs is kept, for the warning; a different size is no
            // reason to refuse the sequence.
            if (!otherSize_ && (size.width != size_.width || size.height != size_.height))
                otherSize_ = FrameOfAnotherSize{file, size};
        }
    }
    bool next(FramePixels& frame) override {
        if (read_ >= count_)
            return false;
        // read_ advances before the file is decoded, so a frame that fails to load is not tried
        // again by a later call.
        frame = loadFrame(pattern_.fileName(first_ + read_++), accept_);
        return true;
    }
    FrameSize size() const override { return size_; }
    std::optional<int> frameCount() const override { return count_; }
    std::optional<FrameOfAnotherSize> firstFrameOfAnotherSize() const override { return otherSize_; }

private:
    static bool exists(const std::string& path) {
        struct stat info {};
        // stat follows symbolic links, so a link to a picture counts as a frame, while a folder
        // with a matching name ends the count.
        return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    }
    SequenceFileNames pattern_;
    InputSizeCheck accept_;
    int first_ = 0;
    int count_ = 0;
    int read_ = 0;
    FrameSize size_;
    std::optional<FrameOfAnotherSize> otherSize_;
};

// Finds a program or throws, with why as the start of the message, so that the user sees which
// input needed it.
std::string requireProgram(const std::string& name, const std::string& why) {
    std::string program = findProgram(name);
    if (program.empty())
        throw CommandError(why + ": the '" + name + "' program is not installed (apt-get install ffmpeg)");
    return program;
}

double parseRate(const std::string& text) {
    const auto slash = text.find('/');
    try {
        if (slash == std::string::npos)
            return std::stod(text);
        const double denominator = std::stod(text.substr(slash + 1));
        return denominator > 0 ? std::stod(text.substr(0, slash)) / denominator : 0.0;
    } catch (const std::exception&) {
        return 0.0;
    }
}

// ffmpeg's filter that scales a video's frames into size as the fit mode says.
std::string fitFilter(FrameSize size, FitMode fit) {
    const std::string wh = std::to_string(size.width) + ":" + std::to_string(size.height);
    switch (fit) {
    case FitMode::Contain:
        // Shrinks or enlarges until the picture fits inside, then pads it with black in the
        // centre: 1600x800 into 400x400 is scaled to 400x200 and gets 100 rows above and below.
        return "scale=" + wh + ":force_original_aspect_ratio=decrease:flags=bilinear,pad=" + wh +
               ":(ow-iw)/2:(oh-ih)/2:color=black";
    case FitMode::Cover:
        // Scales until the frame is covered, then crops, which ffmpeg does around the centre by
        // default: 1600x800 into 400x400 becomes 800x400 and loses 200 columns on each side.
        return "scale=" + wh + ":force_original_aspect_ratio=increase:flags=bilinear,crop=" + wh;
    case FitMode::Stretch:
        break;
    }
    return "scale=" + wh + ":flags=bilinear";
}

// Frames decoded by an ffmpeg child process. The constructor asks ffprobe for size, rate and
// length, then starts ffmpeg writing raw frames of size_ into a pipe; next cuts that byte stream
// into frames. The two must agree on size and pixel format, since nothing in the stream marks
// where a frame begins.
class VideoSource : public FrameSource {
public:
    // A camera is a V4L2 device that ffmpeg reads through its v4l2 input.
    VideoSource(const std::string& path, std::optional<FrameSize> size, FitMode fit, const InputSizeCheck& accept,
                bool camera = false)
        : path_(path) {
        // A camera is a device name that the v4l2 input opens itself, never through a protocol.
        const std::string source = camera ? path : ffmpegFileName(path);
        const std::string why = (camera ? "cannot open camera '" : "cannot read video '") + path + "'";
        // These go before the input name in both commands, as ffmpeg applies an option to the
        // input that follows it.
        const std::vector<std::string> inputFormat =
            camera ? std::vector<std::string>{"-f", "v4l2"} : std::vector<std::string>{};
        const std::string ffprobe = requireProgram("ffprobe", why);
        const std::string ffmpeg = requireProgram("ffmpeg", why);
        int status = 0;
        std::vector<std::string> probe = {ffprobe, "-v", "error"};
        probe.insert(probe.end(), inputFormat.begin(), inputFormat.end());
        // Only the first video stream is probed, the same one that "-map 0:v:0" decodes below.
        // Without wrappers the output is plain key=value lines, which the loop splits at the first
        // equals sign.
        probe.insert(probe.end(), {"-select_streams", "v:0", "-show_entries",
                                   "stream=width,height,avg_frame_rate,r_frame_rate,nb_frames:format=duration", "-of",
                                   "default=noprint_wrappers=1", source});
        const std::string streams = captureOutput(probe, &status);
        std::istringstream lines(streams);
        std::string line;
        double duration = 0;
        int frames = 0;
        while (std::getline(lines, line)) {
            const auto equals = line.find('=');
            if (equals == std::string::npos)
                continue;
            const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
            // ffprobe prints "N/A" for what a container does not state, and the number parsers
            // throw on it. The line is then skipped and the field keeps its default, so a missing
            // frame count stays 0.
            try {
                if (key == "width")
                    native_.width = std::stoi(value);
                if (key == "height")
                    native_.height = std::stoi(value);
                // The average rate wins whichever line comes first: it overwrites a value taken
                // from r_frame_rate, while r_frame_rate is used only as long as no rate is known.
                if (key == "avg_frame_rate" && parseRate(value) > 0)
                    fps_ = parseRate(value);
                if (key == "r_frame_rate" && fps_ <= 0)
                    fps_ = parseRate(value);
                if (key == "nb_frames")
                    frames = std::stoi(value);
                if (key == "duration")
                    duration = std::stod(value);
            } catch (const std::exception&) {
            }
        }
        if (camera && (native_.width <= 0 || native_.height <= 0))
            throw CommandError(why + ": ffmpeg cannot read it as a V4L2 camera");
        if (native_.width <= 0 || native_.height <= 0)
            throw CommandError("cannot read '" + path + "': not an image or a video that ffmpeg can decode");
        // ffmpeg decodes every frame at this size, scaled afterwards to the one asked for.
        if (size)
            requireFramesFitInMemory(native_, path);
        else
            accept(native_, path);
        if (frames <= 0 && duration > 0 && fps_ > 0) {
            // A container without a frame count gets one from its length: 2.5 s at 30000/1001 is
            // 74.9, rounded to 75. It is marked as an estimate so that next does not take a
            // shortfall against it for damage.
            frames = static_cast<int>(std::lround(duration * fps_));
            estimated_ = true;
        }
        // Without a count or an estimate count_ stays empty, meaning that the length is not known,
        // as for a camera that states none.
        if (frames > 0)
            count_ = frames;
        // ffprobe lists one index for each audio stream, so empty output means there is no sound.
        // A camera is not asked.
        hasAudio_ = !camera && !captureOutput({ffprobe, "-v", "error", "-select_streams", "a", "-show_entries",
                                               "stream=index", "-of", "csv=p=0", source})
                                    .empty();
        // The size of the frames handed out: the one asked for, or the video's own, in which case
        // the fit mode has nothing to decide and a plain scale to the same size is used.
        size_ = size.value_or(native_);
        // vflip: ffmpeg hands over the rows bottom first, in GL order.
        const std::string filter = fitFilter(size_, size ? fit : FitMode::Stretch) + ",vflip";
        // With -nostdin ffmpeg leaves the terminal's input alone.
        std::vector<std::string> decode = {ffmpeg, "-nostdin", "-v", "error"};
        decode.insert(decode.end(), inputFormat.begin(), inputFormat.end());
        decode.insert(decode.end(),
                      {"-i", source, "-map", "0:v:0", "-vf", filter, "-f", "rawvideo", "-pix_fmt", "rgba", "pipe:1"});
        // Decoding starts here, before the first next; ffmpeg waits by itself once the pipe is
        // full.
        decoder_ = std::make_unique<ChildProcess>(decode, ChildProcess::Pipe::ReadFromChild);
    }

    // Reads exactly one frame's bytes from the pipe. A short read means that ffmpeg has stopped,
    // and the rest decides whether that was the end of the video, damage or a failure to decode at
    // all. A partial last frame is not counted or handed out.
    bool next(FramePixels& frame) override {
        // Set once the end has been dealt with, so later calls report the end again without
        // waiting for a process that is gone.
        if (!decoder_)
            return false;
        frame.width = size_.width;
        frame.height = size_.height;
        frame.bytes.resize(static_cast<size_t>(size_.width) * static_cast<size_t>(size_.height) * 4);
        const size_t got = readFully(decoder_->pipeDescriptor(), frame.bytes.data(), frame.bytes.size());
        if (got == frame.bytes.size()) {
            ++read_;
            return true;
        }
        // Asked first, because an interrupt can also cut the read short and must not be reported
        // as a broken video.
        throwIfInterrupted();
        const int status = decoder_->wait();
        // Taken before the reset below, which destroys the process object that holds the message.
        const std::string why = decoder_->lastErrorLine();
        decoder_.reset();
        // ffmpeg may end with status 0 or not after a damaged stretch, having decoded what it could,
        // but it always says why. Fewer frames than the container states and no word from ffmpeg is
        // a sound file: a cut made with -c copy keeps its stored samples (an edit list presents
        // fewer), and a variable frame rate is resampled to the stated one.
        const bool endedEarly = read_ > 0 && count_ && !estimated_ && read_ < *count_ && (status != 0 || !why.empty());
        // A type of its own, so that a caller can tell a video that gave some frames from one that
        // could not be read.
        if (endedEarly)
            throw VideoEndedEarly("cannot read video '" + path_ + "': it states " + std::to_string(*count_) +
                                  " frames, but ffmpeg decoded only " + std::to_string(read_) +
                                  (why.empty() ? "" : " (" + why + ")") + "; the file is damaged or cut short");
        // Also catches a failure after some frames when the stated count is missing, estimated or
        // already reached.
        if (status != 0 || read_ == 0)
            throw CommandError("cannot read video '" + path_ + "': " + (why.empty() ? "ffmpeg failed" : why));
        return false;
    }
    FrameSize size() const override { return size_; }
    std::optional<int> frameCount() const override { return count_; }
    bool frameCountIsEstimate() const override { return estimated_; }
    double framesPerSecond() const override { return fps_; }
    std::string audioSource() const override { return hasAudio_ ? path_ : ""; }

private:
    std::string path_;
    bool estimated_ = false;
    FrameSize native_, size_;
    double fps_ = 0;
    std::optional<int> count_;
    bool hasAudio_ = false;
    int read_ = 0;
    std::unique_ptr<ChildProcess> decoder_;
};

// Reads the next frames of another source on a thread while the effect renders.
class ReadAheadSource : public FrameSource {
public:
    // Holds at most four frames ahead; the reader then waits in push. The thread is started in the
    // body, once the queue, the stop request and the inner source it uses are built.
    explicit ReadAheadSource(std::unique_ptr<FrameSource> inner) : inner_(std::move(inner)), queue_(4) {
        reader_ = startThread([this] {
            blockInterruptSignals();
            StopRequest::watchOnThisThread(&stop_);
            try {
                for (;;) {
                    FramePixels frame;
                    // Ends either because the source has no more frames or because push is
                    // refused, as when the destructor has abandoned the queue.
                    if (!inner_->next(frame) || !queue_.push(std::move(frame)))
                        break;
                }
            } catch (...) {
                // An exception that left the thread function would end the process, so it is kept
                // for the consumer.
                failure_ = std::current_exception();
            }
            // Runs after success and failure alike, or a consumer waiting in next would never
            // wake. failure_ is set before it, so it is in place when the consumer finds the queue
            // at its end.
            queue_.close();
        });
    }
    ~ReadAheadSource() override {
        // The queue is abandoned and the stop raised before the join: the reader may be waiting in
        // a push or in a read, and the join would wait for it without end.
        queue_.abandon();
        // A decoder that delivers nothing would hold the reader in its read.
        stop_.raise();
        reader_.join();
    }
    bool next(FramePixels& frame) override {
        auto item = queue_.popUnlessStopped();
        // Stopped while the reader may still be running: its failure is not ours to read yet.
        if (!item && stopRequested()) {
            // An interrupt is thrown as such; any other stop looks to the caller like the end of
            // the frames.
            throwIfInterrupted();
            return false;
        }
        if (!item) {
            // Frames read before the failure are handed out first, because this is reached only
            // when the queue yields nothing more.
            if (failure_)
                std::rethrow_exception(failure_);
            return false;
        }
        frame = std::move(*item);
        return true;
    }
    // These getters run on the consumer's thread while the reader is inside inner_->next. That
    // works because the sources wrapped here set the values in their constructors and next does
    // not change them; a getter that returned reading progress would be a data race.
    FrameSize size() const override { return inner_->size(); }
    std::optional<int> frameCount() const override { return inner_->frameCount(); }
    bool frameCountIsEstimate() const override { return inner_->frameCountIsEstimate(); }
    double framesPerSecond() const override { return inner_->framesPerSecond(); }
    std::string audioSource() const override { return inner_->audioSource(); }
    std::optional<FrameOfAnotherSize> firstFrameOfAnotherSize() const override {
        return inner_->firstFrameOfAnotherSize();
    }

private:
    std::unique_ptr<FrameSource> inner_;
    BoundedQueue<FramePixels> queue_;
    std::exception_ptr failure_;
    // Declared before reader_, as are the other members the thread uses, so they exist before it
    // starts.
    StopRequest stop_;
    std::thread reader_;
};

}  // namespace

bool isCameraPath(const std::string& input) {
    // A prefix test: rfind from position 0 can match only at the start, so "/dev/video0" passes
    // and "/tmp/dev/video0" does not.
    return input.rfind("/dev/video", 0) == 0;
}

// Chooses the source by name first and by file type second. The size and fit asked for reach only
// videos and cameras, which ffmpeg scales while decoding, and the size alone the test card; stills
// and sequences come out at their own size and are fitted later.
std::unique_ptr<FrameSource> openFrameSource(const std::string& input, std::optional<FrameSize> size, FitMode fit,
                                             InputSizeCheck accept) {
    // Without a check from the caller, a size is still held to what fits in memory.
    if (!accept)
        accept = [](FrameSize inputSize, const std::string& file) { requireFramesFitInMemory(inputSize, file); };
    if (input.empty()) {
        const FrameSize cardSize = size.value_or(kDefaultTestCardSize);
        return std::make_unique<StillSource>(framePixelsFromImage(host::makeTestCard(cardSize.width, cardSize.height)));
    }
    // Tested before any stat, as a pattern such as "frames/%04d.png" is not itself the name of a
    // file.
    if (namesASequence(input))
        return std::make_unique<ReadAheadSource>(std::make_unique<SequenceSource>(input, accept));

    struct stat info {};
    if (isCameraPath(input)) {
        if (stat(input.c_str(), &info) != 0)
            throw CommandError("cannot open camera '" + input + "': " + std::strerror(errno));
        // A V4L2 camera is a character device; a regular file or folder under such a name is
        // refused before ffprobe is started.
        if (!S_ISCHR(info.st_mode))
            throw CommandError("cannot open camera '" + input + "': it is not a device");
        return std::make_unique<ReadAheadSource>(std::make_unique<VideoSource>(input, size, fit, accept, true));
    }
    if (stat(input.c_str(), &info) != 0)
        throw CommandError("cannot read '" + input + "': " + std::strerror(errno));
    if (S_ISDIR(info.st_mode))
        throw CommandError("cannot read '" + input + "': it is a folder");
    // A device or a pipe has no size to read ahead of decoding (and /dev/zero never ends).
    if (!S_ISREG(info.st_mode))
        throw CommandError("cannot read '" + input + "': it is not a regular file");
    // Asked here so that a missing permission is reported with the system's own reason, not as a
    // file that ffmpeg cannot decode.
    if (access(input.c_str(), R_OK) != 0)
        throw CommandError("cannot read '" + input + "': " + std::strerror(errno));
    if (info.st_size == 0)
        throw CommandError("cannot read '" + input + "': the file is empty");

    // Only these names are decoded in the process, and a still is loaded at once, so its errors
    // appear on opening. Any other name, a GIF included, goes to ffmpeg.
    const std::string extension = lowerExtension(input);
    if (extension == ".png" || extension == ".jpg" || extension == ".jpeg")
        return std::make_unique<StillSource>(loadFrame(input, accept));
    return std::make_unique<ReadAheadSource>(std::make_unique<VideoSource>(input, size, fit, accept));
}

// Tells the user about a sequence of mixed sizes without stopping the run. Only the first
// differing file is named, and nothing is printed when other is empty.
void warnOfFramesOfAnotherSize(const std::optional<FrameOfAnotherSize>& other, FrameSize firstSize, FrameSize output,
                               FitMode fit) {
    if (!other)
        return;
    warn("frame '" + other->file + "' is " + sizeText(other->size) + ", not " + sizeText(firstSize) +
         " as the sequence's first; frames of another size are fitted into the " + sizeText(output) +
         " output (--fit " + fitModeName(fit) + ")");
}

}  // namespace fractalume::tool
