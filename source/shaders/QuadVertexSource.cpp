/*
 * Passes a quad's clip-space corners through and derives their texture coordinates, with the cell
 * turn's cosines and sines worked out per vertex when FRACTALUME_CELL_TURN_FROM_VERTICES is
 * defined.
 */
#include "source/shaders/Shaders.h"

namespace fractalume {

// Compiles only behind a prologue, which supplies the STAGE_ words. aPos (-1,-1) gives vUV (0,0).
const char* const quadVertexSource = R"GLSL(
STAGE_IN vec2 aPos;
STAGE_OUT vec2 vUV;
#ifdef FRACTALUME_CELL_TURN_FROM_VERTICES
uniform float uCellSpin;
// The cosine and sine of the Voronoi cells' turn, either way round: the same at every vertex,
// so every fragment receives them unchanged instead of computing them itself.
STAGE_OUT vec4 vCellTurn;
#endif

void main()
{
    vUV = aPos * 0.5 + 0.5;
    gl_Position = vec4(aPos.x, aPos.y, 0.0, 1.0);
#ifdef FRACTALUME_CELL_TURN_FROM_VERTICES
    // As the fragment stage forms the angle: the turn times a spin direction of +1 or -1.
    float turn = uCellSpin * 3.1415;
    float forwards = turn * 1.0;
    float backwards = turn * -1.0;
    vCellTurn = vec4(cos(forwards), sin(forwards), cos(backwards), sin(backwards));
#endif
}
)GLSL";

}  // namespace fractalume
