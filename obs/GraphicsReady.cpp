#include "obs/GraphicsReady.h"

#include <graphics/graphics.h>

#include "host/GlApi.h"
#include "obs/ObsLog.h"

namespace fractalume::obs {
namespace {

enum class Readiness { Unknown, Ready, Refused };

Readiness firstLook() {
    if (gs_get_device_type() != GS_DEVICE_OPENGL) {
        logWarning(
            "OBS draws with Direct3D, not OpenGL, and the FFGL effect draws only with OpenGL: Fractalume "
            "filters draw their sources unfiltered");
        return Readiness::Refused;
    }
    // Resolved as the plugin resolves its own: libglvnd answers for the context OBS made current.
    if (gladLoaderLoadGL() == 0) {
        logWarning(
            "cannot load the OpenGL entry points in OBS's graphics context: Fractalume filters draw their "
            "sources unfiltered");
        return Readiness::Refused;
    }
    return Readiness::Ready;
}

}  // namespace

bool graphicsReady() {
    // Only OBS's graphics thread asks.
    static Readiness readiness = Readiness::Unknown;
    if (readiness == Readiness::Unknown)
        readiness = firstLook();
    return readiness == Readiness::Ready;
}

}  // namespace fractalume::obs
