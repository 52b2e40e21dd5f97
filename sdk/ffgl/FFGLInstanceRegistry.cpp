#include "sdk/ffgl/FFGLInstanceRegistry.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// A host runs a handful of instances at most, so a linear scan of a short vector is the
// cheapest lookup; the lock is uncontended in every host that makes one request at a time.
std::mutex registryMutex;
std::vector<CFFGLPlugin*> liveInstances;

}  // namespace

void RegisterInstance(CFFGLPlugin* instance) {
    std::lock_guard<std::mutex> lock(registryMutex);
    liveInstances.push_back(instance);
}

CFFGLPlugin* FindInstance(FFInstanceID handle) {
    std::lock_guard<std::mutex> lock(registryMutex);
    const auto found = std::find(liveInstances.begin(), liveInstances.end(), handle);
    return found != liveInstances.end() ? *found : nullptr;
}

CFFGLPlugin* UnregisterInstance(FFInstanceID handle) {
    std::lock_guard<std::mutex> lock(registryMutex);
    const auto found = std::find(liveInstances.begin(), liveInstances.end(), handle);
    if (found == liveInstances.end()) {
        return nullptr;
    }
    CFFGLPlugin* instance = *found;
    liveInstances.erase(found);
    return instance;
}
