#include "sdk/ffgl/FFGLExports.h"
#include "sdk/ffgl/FFGLLog.h"

namespace {
FFLogFunc hostLogCallback = nullptr;
}

FFGL_EXPORT void FFGL_CALL SetLogCallback(FFLogFunc log) {
    hostLogCallback = log;
}

FFLogFunc GetHostLogCallback() {
    return hostLogCallback;
}
