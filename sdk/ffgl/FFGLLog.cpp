#include "FFGLExports.h"
#include "FFGLLog.h"

namespace {
FFLogFunc hostLogCallback = nullptr;
}

FFGL_EXPORT void FFGL_CALL SetLogCallback(FFLogFunc log) {
    hostLogCallback = log;
}

FFLogFunc GetHostLogCallback() {
    return hostLogCallback;
}
