// What plugMain does for each function code it handles. plugMain's routing table
// (FFGLPlugMain.cpp) says which of these answers a code, what the code's input is, and on what
// it acts; by the time a handler runs, a pointer input is known to be plausible and the
// prototype or the live instance it needs is found.
#pragma once

#include "sdk/ffgl/FFGL.h"

class CFFGLPlugin;

struct FFGLRequest {
    FFMixed input;
    FFInstanceID handle;
    // Set for requests answered from the prototype.
    CFFGLPlugin* prototype;
    // Set for requests addressed to a live instance.
    CFFGLPlugin* instance;
};

namespace ffgl_requests {

// Answered from the plugin information record, or acting on the library as a whole.
FFMixed GetInfo(const FFGLRequest& request);
FFMixed GetExtendedInfo(const FFGLRequest& request);
FFMixed Deinitialise(const FFGLRequest& request);
FFMixed Instantiate(const FFGLRequest& request);
FFMixed Deinstantiate(const FFGLRequest& request);

// Answered from the prototype's parameter list and capabilities.
FFMixed GetNumParameters(const FFGLRequest& request);
FFMixed GetParameterName(const FFGLRequest& request);
FFMixed GetParameterDefault(const FFGLRequest& request);
FFMixed GetParameterType(const FFGLRequest& request);
FFMixed GetPluginCaps(const FFGLRequest& request);
FFMixed InitialiseV2(const FFGLRequest& request);
FFMixed GetShortName(const FFGLRequest& request);
// No parameter here has option elements, file extensions or separators.
FFMixed CountOfNone(const FFGLRequest& request);
FFMixed GetParameterUsage(const FFGLRequest& request);
FFMixed GetParameterVisibility(const FFGLRequest& request);
FFMixed EnablePluginCap(const FFGLRequest& request);
FFMixed GetRange(const FFGLRequest& request);
FFMixed GetParamGroup(const FFGLRequest& request);
FFMixed GetParamDisplayName(const FFGLRequest& request);

// Addressed to one live instance.
FFMixed GetParameterDisplay(const FFGLRequest& request);
FFMixed SetParameter(const FFGLRequest& request);
FFMixed GetParameter(const FFGLRequest& request);
FFMixed GetInputStatus(const FFGLRequest& request);
FFMixed ProcessOpenGL(const FFGLRequest& request);
FFMixed SetTime(const FFGLRequest& request);
FFMixed Connect(const FFGLRequest& request);
FFMixed Disconnect(const FFGLRequest& request);
FFMixed Resize(const FFGLRequest& request);
FFMixed SetBeatInfo(const FFGLRequest& request);
FFMixed SetHostInfo(const FFGLRequest& request);
FFMixed SetSampleRate(const FFGLRequest& request);

}  // namespace ffgl_requests
