/*
 * Builds the effect instance and keeps its parameter values. CreateInstance fills the store from
 * kParameterTable, then declares each parameter to the base class; the setter and getter work on
 * that same store.
 */
#include "source/plugin/QIRVFractalume.h"

#include <new>

using fractalume::kParameterCount;
using fractalume::kParameterTable;

// Zero names mark GL objects not yet made, and a zero target size makes the first frame with area
// create its targets.
QIRVFractalume::QIRVFractalume()
    : CFFGLPlugin(false),
      effectProgram(0),
      quadVertexShader(0),
      effectFragmentShader(0),
      specialisedPrograms(nullptr),
      copyProgram(0),
      copyFragmentShader(0),
      quadVertexArray(0),
      quadVertexBuffer(0),
      feedbackFramebuffers{0, 0},
      feedbackTextures{0, 0},
      targetWidth(0),
      targetHeight(0),
      checkedHostFramebuffer(-1),
      writeIndex(0),
      effectTime(0.0f),
      parameterValues{},
      hBarsPhase(0.0f),
      vBarsPhase(0.0f) {}

// GL objects are released in DeInitGL, while the host's context is current; here it may not be.
QIRVFractalume::~QIRVFractalume() = default;

// Values are stored unclamped. An unknown index is ignored yet answers success.
FFResult QIRVFractalume::SetFloatParameter(FFUInt32 index, float value) {
    if (index < kParameterCount) {
        parameterValues[index] = value;
    }
    return FF_SUCCESS;
}

float QIRVFractalume::GetFloatParameter(FFUInt32 index) {
    return index < kParameterCount ? parameterValues[index] : 0.0f;
}

// The output stays null unless construction succeeds completely.
FFResult CreateInstance(CFFGLPlugin** instance) {
    *instance = nullptr;
    QIRVFractalume* effect = new (std::nothrow) QIRVFractalume();
    if (effect == nullptr) {
        return FF_FAIL;
    }
    // Declaring parameters may throw; the half-declared effect is then deleted and the caller sees
    // FF_FAIL.
    try {
        effect->SetMinInputs(1);
        effect->SetMaxInputs(1);
        for (FFUInt32 index = 0; index < kParameterCount; ++index) {
            effect->parameterValues[index] = kParameterTable[index].defaultValue;
        }
        // The declared defaults are read back from the store, which the table filled.
        for (FFUInt32 index = 0; index < kParameterCount; ++index) {
            effect->SetParamInfo(index, kParameterTable[index].displayName, FF_TYPE_STANDARD,
                                 effect->GetFloatParameter(index));
        }
    } catch (...) {
        delete effect;
        return FF_FAIL;
    }
    *instance = effect;
    return FF_SUCCESS;
}
