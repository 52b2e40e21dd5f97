// Inputs for table-driven requests: a case names its input by kind, and the test builds the
// record it points to, so every case's record lives exactly as long as its request.
#pragma once

#include <ostream>

#include "sdk/ffgl/FFGL.h"

namespace fractalume::foundation {

enum class Input {
    Zero,    // UIntValue 0, the upper half zero as well
    Null,    // a null pointer
    Index0,  // parameter index 0 in UIntValue
    Index14,
    Index15,
    Capability5,
    Capability10,
    Capability11,
    Capability16,
    SampleRate,       // 44100
    ParameterChange,  // a SetParameterStruct for index 3 = 0.9
    Time,             // a double* to 12.5
    Viewport,         // a 64 x 64 FFGLViewportStruct
    BeatInfo,         // a SetBeatinfoStruct
    HostInfo,         // a SetHostinfoStruct
    Frame,            // a ProcessOpenGLStruct with one input record
    FrameNoInputs,    // numInputTextures 0
    FrameNullList,    // numInputTextures 1 but a null inputTextures
    FrameNullFirst,   // numInputTextures 1, the first record pointer null
};

std::ostream& operator<<(std::ostream& out, Input input);

// Owns the records that pointer inputs address.
class RequestInputs {
public:
    RequestInputs();
    FFMixed make(Input input);

private:
    SetParameterStruct parameterChange_{};
    double time_ = 12.5;
    FFGLViewportStruct viewport_{0, 0, 64, 64};
    SetBeatinfoStruct beatInfo_{120.0f, 0.25f};
    SetHostinfoStruct hostInfo_{"test host", "1.0"};
    FFGLTextureStruct texture_{64, 64, 64, 64, 0};
    FFGLTextureStruct* textures_[1] = {&texture_};
    FFGLTextureStruct* nullTextures_[1] = {nullptr};
    ProcessOpenGLStruct frame_{};
    ProcessOpenGLStruct frameNoInputs_{};
    ProcessOpenGLStruct frameNullList_{};
    ProcessOpenGLStruct frameNullFirst_{};
};

}  // namespace fractalume::foundation
