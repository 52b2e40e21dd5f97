/*
 * Maps a return address to the shared library that contains it, then picks the calling host from
 * that library's file name and, for libavfilter, its major version. The host then decides whether
 * a frame width is refused, with a pad-and-crop command as the way round. No state is kept between
 * calls.
 */
#include "frei0r/CallingHost.h"

#include <dlfcn.h>

#include <cstring>

namespace fractalume::frei0r {
namespace {

// ffmpeg's frame pools and decoders align rows to 64 bytes (16 RGBA pixels) in builds for
// processors with AVX-512, whatever the processor they run on, and never to more.
constexpr unsigned kFfmpegRowPixels = 16;
constexpr unsigned kLastPaddingAvfilterMajor = 8;

bool fileNameStartsWith(const char* path, const char* prefix) {
    const char* slash = std::strrchr(path, '/');
    const char* name = slash == nullptr ? path : slash + 1;
    return std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

unsigned avfilterMajorVersion(const char* libraryPath) {
    // RTLD_NOLOAD only finds a copy already in the process; the handle still adds a reference,
    // which dlclose drops.
    void* library = dlopen(libraryPath, RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr)
        return 0;
    unsigned major = 0;
    // The major version sits above the low 16 bits: 0x080000 gives 8.
    if (auto version = reinterpret_cast<unsigned (*)()>(dlsym(library, "avfilter_version")))
        major = version() >> 16;
    dlclose(library);
    return major;
}

}  // namespace

CallingHost callingHost(const void* returnAddress) {
    Dl_info info{};
    if (returnAddress == nullptr || dladdr(returnAddress, &info) == 0 || info.dli_fname == nullptr)
        return CallingHost::Other;
    if (fileNameStartsWith(info.dli_fname, "libavfilter.so")) {
        const unsigned major = avfilterMajorVersion(info.dli_fname);
        // Major 0 means the version could not be read, and counts as Other, so no width is
        // refused.
        return major != 0 && major <= kLastPaddingAvfilterMajor ? CallingHost::OldFfmpeg : CallingHost::Other;
    }
    if (fileNameStartsWith(info.dli_fname, "libmltfrei0r"))
        return CallingHost::Mlt;
    return CallingHost::Other;
}

std::string sizeRefusal(CallingHost host, const std::string& filterName, unsigned width, unsigned height) {
    // Width 1920 passes; 1080 leaves 8 over, so the advice pads to 1088 and crops back.
    if (host != CallingHost::OldFfmpeg || width % kFfmpegRowPixels == 0)
        return {};
    const std::string w = std::to_string(width), h = std::to_string(height);
    return "ffmpeg 5.1 and older hand frei0r filters rows padded to 64 bytes, and rows " + w +
           " pixels wide are not, so the picture would come out sheared; give the filter a width that is a "
           "multiple of 16 and crop it back: -vf \"pad=ceil(iw/16)*16:ih,frei0r=" +
           filterName + ":...,crop=" + w + ":" + h + ":0:0\"";
}

}  // namespace fractalume::frei0r
