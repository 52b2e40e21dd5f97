// Which program's frei0r code calls the module, told from the library a call returns into, for
// the hosts whose known faults the module guards against.
#pragma once

#include <string>

namespace fractalume::frei0r {

enum class CallingHost {
    Other,
    // ffmpeg's frei0r filter in libavfilter 8 (ffmpeg 5.1) or older: it hands filters its frames
    // as they are, rows padded to its 64-byte alignment, although frei0r frames have none.
    OldFfmpeg,
    // MLT's frei0r module: with several frame threads it makes one instance per thread.
    Mlt,
};

// returnAddress: where the host's call of an f0r_* function returns to.
CallingHost callingHost(const void* returnAddress);

// Why this host would misread frames of this size, with the way round it; empty where it reads
// them right.
std::string sizeRefusal(CallingHost host, const std::string& filterName, unsigned width, unsigned height);

}  // namespace fractalume::frei0r
