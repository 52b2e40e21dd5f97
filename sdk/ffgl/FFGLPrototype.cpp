#include "sdk/ffgl/FFGLPrototype.h"

#include <atomic>
#include <mutex>

#include "sdk/ffgl/FFGLInstanceRegistry.h"
#include "sdk/ffgl/FFGLPlugin.h"
#include "sdk/ffgl/FFGLPluginInfo.h"

namespace {

class PrototypeSlot {
public:
    // Goes with the library when a host unloads it (a plugin rescan, a host quitting cleanly).
    // A process that exits with instances still live may have host threads still calling: there
    // the prototype is left to the end of the process.
    ~PrototypeSlot() {
        if (!AnyInstanceLive()) {
            delete current.exchange(nullptr, std::memory_order_acq_rel);
        }
    }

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

private:
    std::mutex mutex;
    std::atomic<CFFGLPlugin*> current{nullptr};
};

PrototypeSlot prototypeSlot;

}  // namespace

CFFGLPlugin* AcquirePrototype() {
    return prototypeSlot.acquire();
}
