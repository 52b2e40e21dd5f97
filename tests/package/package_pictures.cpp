// package_pictures PLUGIN OUTFILE: renders the platform cases through the plugin file given (the
// one unpacked from the Linux archive) in a compatibility context, into OUTFILE. The Windows
// build's package test renders the same through the DLL from the zip and compares.
#include <cstdio>

#include "tests/plugin/platform_parity/PlatformCases.h"

using namespace fractalume;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PLUGIN OUTFILE\n", argv[0]);
        return 2;
    }
    auto frames = platform_parity::renderCases(argv[1], host::GlProfile::Compatibility);
    if (!frames) {
        std::fprintf(stderr, "package_pictures: %s\n", frames.error().c_str());
        return 1;
    }
    if (auto written = platform_parity::writePictures(*frames, argv[2]); !written) {
        std::fprintf(stderr, "package_pictures: %s\n", written.error().c_str());
        return 1;
    }
    return 0;
}
