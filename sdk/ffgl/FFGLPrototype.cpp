#include "sdk/ffgl/FFGLPrototype.h"

#include <atomic>
#include <mutex>
#include <new>

#include "sdk/ffgl/FFGLInstanceRegistry.h"
#include "sdk/ffgl/FFGLPlugin.h"
#include "sdk/ffgl/FFGLPluginInfo.h"

namespace {

// Every operation is sequentially consistent: release() and a request starting at the same time
// must agree on which of them came first (see release()).
class PrototypeSlot {
public:
    CFFGLPlugin* acquire() {
        if (CFFGLPlugin* ready = current.load()) {
            return ready;
        }
        std::lock_guard<std::mutex> lock(mutex);
        if (CFFGLPlugin* madeMeanwhile = current.load()) {
            return madeMeanwhile;
        }
        const CFFGLPluginInfo* info = CFFGLPluginInfo::Current();
        if (info == nullptr || info->GetFactory() == nullptr) {
            return nullptr;
        }
        CFFGLPlugin* made = nullptr;
        if (info->GetFactory()(&made) != FF_SUCCESS) {
            delete made;
            return nullptr;
        }
        current.store(made);
        return made;
    }

    void beginRequest() { requestsInProgress.fetch_add(1); }
    void endRequest() { requestsInProgress.fetch_sub(1); }

    // The prototype is taken out of the slot first and the requests in progress counted after: a
    // request that began too late to be counted finds the slot empty and makes a prototype of its
    // own, so none can be holding the one freed here.
    void release() {
        if (AnyInstanceLive()) {
            return;
        }
        CFFGLPlugin* taken = current.exchange(nullptr);
        if (taken == nullptr) {
            return;
        }
        if (requestsInProgress.load() == 0) {
            delete taken;
        } else {
            // Still reachable, so that a leak check at exit does not count it.
            keptForTheEnd.store(taken);
        }
    }

private:
    std::mutex mutex;
    std::atomic<CFFGLPlugin*> current{nullptr};
    std::atomic<CFFGLPlugin*> keptForTheEnd{nullptr};
    std::atomic<long> requestsInProgress{0};
};

// Built in place at first use and never destroyed, like the instance registry: a request that
// arrives after the library's static objects are gone (a host thread at exit) still finds it.
PrototypeSlot& slot() {
    alignas(PrototypeSlot) static unsigned char storage[sizeof(PrototypeSlot)];
    static PrototypeSlot* const made = new (storage) PrototypeSlot();
    return *made;
}

// Frees the prototype with the library's static objects, when nothing may still use it.
struct PrototypeRelease {
    PrototypeRelease() { slot(); }
    ~PrototypeRelease() { slot().release(); }
    PrototypeRelease(const PrototypeRelease&) = delete;
    PrototypeRelease& operator=(const PrototypeRelease&) = delete;
};
const PrototypeRelease prototypeRelease;

}  // namespace

CFFGLPlugin* AcquirePrototype() {
    return slot().acquire();
}

RequestInProgress::RequestInProgress() {
    slot().beginRequest();
}

RequestInProgress::~RequestInProgress() {
    slot().endRequest();
}
