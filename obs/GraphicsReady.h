// Whether the module can draw in OBS's graphics context: OBS draws with OpenGL (not Direct3D),
// and the module's GL entry points are loaded. Asked on the graphics thread; the first answer
// that is no is logged once for the whole module.
#pragma once

namespace fractalume::obs {

bool graphicsReady();

}  // namespace fractalume::obs
