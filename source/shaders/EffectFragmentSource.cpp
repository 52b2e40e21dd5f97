#include "source/shaders/Shaders.h"

namespace fractalume {

// Stages 1 to 6 only move the sampling coordinate, stage 7 is the only read of the input,
// stage 8 only combines colours. Every stage test depends on uniforms alone, so all fragments
// of a frame take the same path.
// Each FRACTALUME_* define, set between the prologue and this body, turns a stage that is off or
// at rest into a cheap form that gives the same bytes whenever its condition holds
// (source/render/EffectVariants.cpp). A switched-off stage keeps its test and a cheap write
// inside it: the select that the test compiles to then stays, and the compiler cannot fold the
// arithmetic on either side of it into a differently rounded form, which the hashes would
// magnify. A stage at rest keeps the operations that round, only dropping terms that are exactly
// zero.
const char* const effectFragmentSource = R"GLSL(
uniform sampler2D uInput;
uniform sampler2D uFeedback;
uniform float uTime;
uniform float uDepthRings;
uniform float uTileShuffle;
uniform float uHue;
uniform float uBeat;
uniform float uFly;
uniform float uDirBlur;
uniform float uBlurVibe;
uniform float uCellSpin;
uniform float uHBarsCount;
uniform float uHBarsLevel;
uniform float uHBarsSpeed;
uniform float uVBarsCount;
uniform float uVBarsLevel;
uniform float uVBarsSpeed;
uniform float uTrails;
uniform vec2 uInputScale;
uniform vec4 uInputClamp;
STAGE_IN vec2 vUV;
#ifdef FRACTALUME_CELL_TURN_FROM_VERTICES
STAGE_IN vec4 vCellTurn;
#endif

// A picture smaller than its texture (a host's padded allocation) is fetched within its own
// rectangle: scaled into the texture and kept to the picture's edge texels where a stage reaches
// outside. Every other input has uInputScale (1, 1) and takes the plain fetch, byte for byte.
vec4 sampleInput(vec2 coords)
{
#ifndef FRACTALUME_INPUT_UNPADDED
    if (uInputScale.x < 1.0 || uInputScale.y < 1.0) {
        coords = clamp(coords * uInputScale, uInputClamp.xy, uInputClamp.zw);
    }
#endif
    return SAMPLE_TEXTURE(uInput, coords);
}

vec3 hsv2rgb(vec3 c)
{
    vec4 K = vec4(1.0, 2.0 / 3.0, 1.0 / 3.0, 3.0);
    vec3 p = abs(fract(c.xxx + K.xyz) * 6.0 - K.www);
    return c.z * mix(K.xxx, clamp(p - K.xxx, 0.0, 1.0), c.y);
}

vec3 rgb2hsv(vec3 c)
{
    vec4 K = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
    vec4 p = mix(vec4(c.bg, K.wz), vec4(c.gb, K.xy), step(c.b, c.g));
    vec4 q = mix(vec4(p.xyw, c.r), vec4(c.r, p.yzx), step(p.x, c.r));
    float d = q.x - min(q.w, q.y);
    float e = 1.0e-10;
    return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + e)), d / (q.x + e), q.x);
}

float hash(vec2 p)
{
    return fract(sin(p.x * 127.1 + p.y * 311.7) * 43758.5453);
}

vec2 hash2(vec2 p)
{
    return vec2(fract(sin(p.x * 127.1 + p.y * 311.7) * 43758.5453),
                fract(sin(p.x * 269.5 + p.y * 183.3) * 43758.5453));
}

void main()
{
    // 1. Beat: zoom about the centre.
    vec2 uv = vUV;
    float beatZoom = 1.0 + uBeat * 0.6;
    uv = (uv - 0.5) / beatZoom + 0.5;

    // 2. Bars: neighbouring bars shift in opposite directions.
    if (uHBarsCount > 0.0) {
#ifdef FRACTALUME_BARS_OFF
        uv.x = uHBarsLevel;
#else
        float count = 2.0 + floor(uHBarsCount * 8.9);
        float barId = floor(uv.y * count);
        float dir = mod(barId, 2.0) * 2.0 - 1.0;
        uv.x = uv.x + sin(uHBarsSpeed) * dir * uHBarsLevel * 0.5;
#endif
    }
    if (uVBarsCount > 0.0) {
#ifdef FRACTALUME_BARS_OFF
        uv.y = uVBarsLevel;
#else
        float count = 2.0 + floor(uVBarsCount * 8.9);
        float barId = floor(uv.x * count);
        float dir = mod(barId, 2.0) * 2.0 - 1.0;
        uv.y = uv.y + sin(uVBarsSpeed) * dir * uVBarsLevel * 0.5;
#endif
    }

    // 3. Fly Eye: radial lens and tiling; at rest in a small band around 0.5.
    vec2 c = uv - 0.5;
    float r = length(c);
    float flyVal = (uFly - 0.5) * 2.0;
    if (abs(flyVal) > 0.01) {
#ifdef FRACTALUME_FLY_EYE_AT_REST
        uv = vec2(flyVal);
        c = uv;
        r = flyVal;
#else
        float intensity = abs(flyVal);
        float tiles = 1.0 + floor(intensity * 9.9);
        float k = intensity * 3.0;
        if (flyVal < 0.0) {
            c = c / (1.0 + k * r * r);
        } else {
            c = c * (1.0 + k * r * r);
        }
        uv = fract((c + 0.5) * tiles);
        c = uv - 0.5;
        r = length(c);
#endif
    }

    // 4. Rings: a ripple travelling outwards from the centre r was measured from.
#ifdef FRACTALUME_RINGS_AT_REST
    // Any finite wave times a ring intensity of 0.0 leaves the factor at exactly 1.0.
    float wave = 1.0;
#else
    float wave = sin(r * 20.0 - uTime * 4.0);
#endif
    float ringIntensity = uDepthRings * 0.2;
    uv = (uv - 0.5) * (1.0 + wave * ringIntensity) + 0.5;

    // 5. Shuffle: three bands of the value, each starting again from strength 0.
    if (uTileShuffle > 0.0) {
#ifdef FRACTALUME_SHUFFLE_OFF
        uv = vec2(uTileShuffle);
#else
        vec2 idRect = floor(uv * 16.0);
        float sh = hash(idRect);
        if (uTileShuffle > 0.66) {
            float shuffleAmt = (uTileShuffle - 0.66) * 3.0;
            uv = uv + (vec2(sh, hash(idRect + 1.0)) - 0.5) * shuffleAmt * 0.5;
        } else if (uTileShuffle > 0.33) {
            float shuffleAmt = (uTileShuffle - 0.33) * 3.0;
            uv.x = uv.x + (sh - 0.5) * shuffleAmt * 0.3;
        } else {
            float shuffleAmt = uTileShuffle * 3.0;
            uv.y = uv.y + (sh - 0.5) * shuffleAmt * 0.15;
        }
#endif
    }

    // 6. Voronoi: each cell turned about its own feature point.
    if (uCellSpin > 0.0) {
#ifdef FRACTALUME_VORONOI_OFF
        uv = vec2(uCellSpin);
#else
        float cellCount = 3.0 + uCellSpin * 27.0;
        vec2 st = uv * cellCount;
        vec2 i_st = floor(st);
        vec2 f_st = fract(st);
        float m_dist = 10.0;
        vec2 m_point = vec2(0.0);
        vec2 m_id = vec2(0.0);
        for (int y = -1; y <= 1; y++) {
            for (int x = -1; x <= 1; x++) {
                vec2 neighbor = vec2(float(x), float(y));
                vec2 p = hash2(i_st + neighbor);
                float dist = length(neighbor + p - f_st);
                if (dist < m_dist) {
                    m_dist = dist;
                    m_point = p;
                    m_id = i_st + neighbor;
                }
            }
        }
        // A hash of exactly 0.5 would leave its cell unturned.
#ifdef FRACTALUME_CELL_TURN_FROM_VERTICES
        // hash(m_id) is the winning feature point's first coordinate, already computed.
        float spinDir = sign(m_point.x - 0.5);
#else
        float spinDir = sign(hash(m_id) - 0.5);
#endif
        if (spinDir == 0.0) {
            spinDir = 1.0;
        }
        vec2 centerPoly = m_id + m_point;
        vec2 uvRel = st - centerPoly;
#ifdef FRACTALUME_CELL_TURN_FROM_VERTICES
        vec2 turn = spinDir > 0.0 ? vCellTurn.xy : vCellTurn.zw;
        vec2 uvRot = vec2(uvRel.x * turn.x - uvRel.y * turn.y, uvRel.x * turn.y + uvRel.y * turn.x);
#else
        float angle = uCellSpin * 3.1415 * spinDir;
        vec2 uvRot = vec2(uvRel.x * cos(angle) - uvRel.y * sin(angle),
                          uvRel.x * sin(angle) + uvRel.y * cos(angle));
#endif
        uv = (centerPoly + uvRot) / cellCount;
#endif
    }

    // 7. Blur: five samples along the radial direction of the lens offset, then the hue turn.
    vec2 dir = normalize(c + 0.0001);
    float blurAmt = uDirBlur * 0.1;
    vec4 col = vec4(0.0, 0.0, 0.0, 0.0);
#ifdef FRACTALUME_BLUR_AT_REST
    // All five taps fall on uv: one fetch, still summed five times and divided.
    vec4 tap = sampleInput(uv + dir * blurAmt);
    for (int i = 0; i < 5; i++) {
        col = col + tap;
    }
#else
    for (int i = 0; i < 5; i++) {
        float t = float(i) / 4.0 - 0.5;
#ifdef FRACTALUME_BLUR_STEADY
        // A vibration of 0.0 times any finite sine is exactly zero.
        vec2 vib = dir * uBlurVibe * 0.02;
#else
        vec2 vib = dir * sin(uTime * 50.0 + length(uv - 0.5) * 20.0 + t * 10.0) * uBlurVibe * 0.02;
#endif
        vec2 coords = uv + dir * t * blurAmt + vib;
        col = col + sampleInput(coords);
    }
#endif
    col = col / 5.0;
    vec3 hsv = rgb2hsv(col.rgb);
    hsv.x = fract(hsv.x + uHue * 3.0);
    col.rgb = hsv2rgb(hsv);

    // 8. Trails: the faded previous output, fetched where this fragment is, not where it sampled.
    if (uTrails > 0.0) {
#ifdef FRACTALUME_TRAILS_OFF
        col.rgb = vec3(uTrails);
#else
        vec4 old = SAMPLE_TEXTURE(uFeedback, vUV);
        float decay = 0.5 + uTrails * 0.49;
        if (uTrails < 0.01) {
            decay = 0.0;
        }
        col.rgb = max(col.rgb, old.rgb * decay);
#endif
    }

    // Opaque whatever the input's alpha: the host composites this layer as an image.
    fragColour = vec4(col.r, col.g, col.b, 1.0);
}
)GLSL";

}  // namespace fractalume
