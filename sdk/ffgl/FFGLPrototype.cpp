#include "sdk/ffgl/FFGLPrototype.h"

#include <atomic>
#include <mutex>

#include "sdk/ffgl/FFGLPlugin.h"
#include "sdk/ffgl/FFGLPluginInfo.h"

namespace {

class PrototypeSlot {
public:
    // Hosts may unload the library without FF_DEINITIALISE (a plugin rescan, a host quitting);
    // the prototype owns no GL object, so it can go with the library.
    ~PrototypeSlot() { destroy(); }

    CFFGLPlugin* acquire() {
        if (CFFGLPlugin* ready = current.load(std::memory_order_acquire)) {
            return ready;
        }
        std::lock_guard<std::mutex> lock(mutex);
        if (CFFGLPlugin* madeMeanwhile = current.load(std::memory_order_relaxed)) {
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
        current.store(made, std::memory_order_release);
        return made;
    }

    void destroy() {
        std::lock_guard<std::mutex> lock(mutex);
        delete current.exchange(nullptr, std::memory_order_acq_rel);
    }

private:
    std::mutex mutex;
    std::atomic<CFFGLPlugin*> current{nullptr};
};

PrototypeSlot prototypeSlot;

}  // namespace

CFFGLPlugin* AcquirePrototype() {
    return prototypeSlot.acquire();
}

void DestroyPrototype() {
    prototypeSlot.destroy();
}
