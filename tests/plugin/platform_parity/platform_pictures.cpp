// platform_pictures OUTDIR: renders the platform cases through the plugin this build made, in
// a compatibility and in a core-profile context, into OUTDIR/compat.rgba and OUTDIR/core.rgba.
// The Windows build's parity test runs it first and compares the DLL's frames with these.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/plugin/platform_parity/PlatformCases.h"

using namespace fractalume;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    for (const host::GlProfile profile : {host::GlProfile::Compatibility, host::GlProfile::Core}) {
        auto frames = platform_parity::renderCases(FRACTALUME_PLUGIN, profile);
        if (!frames) {
            std::fprintf(stderr, "platform_pictures: %s: %s\n", host::profileName(profile), frames.error().c_str());
            return 1;
        }
        const std::string path = (folder / platform_parity::picturesFileName(profile)).string();
        if (auto written = platform_parity::writePictures(*frames, path); !written) {
            std::fprintf(stderr, "platform_pictures: %s\n", written.error().c_str());
            return 1;
        }
    }
    return 0;
}
