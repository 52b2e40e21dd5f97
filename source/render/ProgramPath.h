// Whether an instance draws with the specialised programs or with the single full program.
#pragma once

namespace fractalume {

// The GL_RENDERER names of renderers that rasterise on the processor. There a branch on a
// uniform saves nothing (both sides run under an execution mask), so a frame is cheaper with a
// program built without the stages it does not need. On a GPU the single program is right.
bool isSoftwareRenderer(const char* glRenderer);

// For the context current now. FRACTALUME_TEST_PROGRAMS=single or =specialised overrides the
// choice: a test aid, read once per instance at InitGL, that lets a test compare both paths on
// one driver. Hosts never set it.
bool useSpecialisedPrograms();

}  // namespace fractalume
