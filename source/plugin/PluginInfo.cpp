// The plugin's identity, registered with the SDK while the library loads.
#include "sdk/ffgl/FFGLPluginInfo.h"
#include "source/plugin/QIRVFractalume.h"

namespace {
const CFFGLPluginInfo pluginInfo(CreateInstance, "QFM2", "QIRV Fractalume ", 2, 2, 1, 0, FF_EFFECT,
                                 "Fractalume / Voronoi / FlyEye", "QIRV", 0, nullptr, nullptr, nullptr);
}
