#include "sdk/ffgl/FFGLInstanceRegistry.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

namespace {

// A host runs a handful of instances at most, so a linear scan of a short vector is the
// cheapest lookup; the lock is uncontended in every host that makes one request at a time.
struct Registry {
    std::mutex mutex;
    std::vector<CFFGLPlugin*> live;
    // live.size(), kept beside it for the readers that must never wait for the lock.
    std::atomic<std::size_t> liveCount{0};
};

// Built in place at first use and never destroyed (see the header). Its storage goes with the
// library; the vector's own buffer is freed whenever the last instance goes, so an unload after
// a clean shutdown leaves nothing behind.
Registry& registry() {
    alignas(Registry) static unsigned char storage[sizeof(Registry)];
    static Registry* const made = new (storage) Registry();
    return *made;
}

std::vector<CFFGLPlugin*>::iterator findLive(Registry& registry, FFInstanceID handle) {
    return std::find(registry.live.begin(), registry.live.end(), handle);
}

}  // namespace

void RegisterInstance(CFFGLPlugin* instance) {
    Registry& instances = registry();
    std::lock_guard<std::mutex> lock(instances.mutex);
    instances.live.push_back(instance);
    instances.liveCount.store(instances.live.size());
}

CFFGLPlugin* FindInstance(FFInstanceID handle) {
    Registry& instances = registry();
    std::lock_guard<std::mutex> lock(instances.mutex);
    const auto found = findLive(instances, handle);
    return found != instances.live.end() ? *found : nullptr;
}

CFFGLPlugin* UnregisterInstance(FFInstanceID handle) {
    Registry& instances = registry();
    std::lock_guard<std::mutex> lock(instances.mutex);
    const auto found = findLive(instances, handle);
    if (found == instances.live.end()) {
        return nullptr;
    }
    CFFGLPlugin* instance = *found;
    instances.live.erase(found);
    instances.liveCount.store(instances.live.size());
    if (instances.live.empty()) {
        std::vector<CFFGLPlugin*>().swap(instances.live);
    }
    return instance;
}

bool AnyInstanceLive() {
    return registry().liveCount.load() != 0;
}

LiveInstanceLock::LiveInstanceLock(FFInstanceID handle) : instance_(nullptr) {
    Registry& instances = registry();
    instances.mutex.lock();
    const auto found = findLive(instances, handle);
    instance_ = found != instances.live.end() ? *found : nullptr;
}

LiveInstanceLock::~LiveInstanceLock() {
    registry().mutex.unlock();
}
