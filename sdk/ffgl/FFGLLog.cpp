#include "sdk/ffgl/FFGLLog.h"

#include "sdk/ffgl/FFGLExports.h"

namespace {
FFLogFunc hostLogCallback = nullptr;
}

FFGL_EXPORT void FFGL_CALL SetLogCallback(FFLogFunc log) {
    hostLogCallback = log;
}

FFLogFunc GetHostLogCallback() {
    return hostLogCallback;
}
