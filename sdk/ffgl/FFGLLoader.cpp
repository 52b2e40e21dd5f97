#include "sdk/ffgl/FFGLLoader.h"

#include <glad/gl.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "sdk/ffgl/FFGLLog.h"
#include "sdk/ffgl/FFGLPluginInfo.h"
#include "sdk/ffgl/FFGLProcAddress.h"

namespace {

std::mutex loaderMutex;
// Read without the lock once set: it only ever goes from false to true, after the load.
std::atomic<bool> loaded{false};

void logLoadFailure() {
    const CFFGLPluginInfo* info = CFFGLPluginInfo::Current();
    char name[sizeof(PluginInfoStruct::PluginName) + 1] = "FFGL plugin";
    if (info != nullptr) {
        std::snprintf(name, sizeof(name), "%.*s", static_cast<int>(sizeof(PluginInfoStruct::PluginName)),
                      info->GetPluginInfo()->PluginName);
        for (int end = static_cast<int>(std::strlen(name)) - 1; end >= 0 && name[end] == ' '; --end) {
            name[end] = '\0';
        }
    }
    char line[256];
    std::snprintf(line, sizeof(line),
                  "%s: FF_INSTANTIATEGL found no OpenGL context current on its thread, so the GL entry points "
                  "cannot be loaded; the next FF_INSTANTIATEGL tries again",
                  name);
    LogToHost(line);
}

bool loadUnderLock() {
    std::lock_guard<std::mutex> lock(loaderMutex);
    if (loaded.load(std::memory_order_relaxed)) {
        return true;
    }
    // glad reads the version of the current context and resolves every entry point up to it;
    // with no context current there is no version, and it answers 0.
    if (gladLoadGL(FFGLGetProcAddress) == 0) {
        return false;
    }
    loaded.store(true, std::memory_order_release);
    return true;
}

}  // namespace

bool EnsureGLLoaded() {
    if (loaded.load(std::memory_order_acquire)) {
        return true;
    }
    if (loadUnderLock()) {
        return true;
    }
    // Said with the lock released: a host's log function may call straight back into the plugin
    // (an FF_INSTANTIATEGL retried once it has made its context current).
    logLoadFailure();
    return false;
}
