// A frei0r host that ends the way careless ones do: it loads the module, draws frames with a few
// instances on threads of its own, and calls exit without f0r_destruct or f0r_deinit. With
// "--while-drawing" a thread is still drawing when exit is called. The process must end at once,
// with status 0 and nothing on standard error (under the sanitizer builds: no leak, no race).
//   frei0r_exit_host MODULE [--while-drawing]
#include <dlfcn.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

extern "C" {
#include <frei0r.h>
}

namespace {

constexpr unsigned kWidth = 64;
constexpr unsigned kHeight = 36;

template <typename Function>
Function find(void* module, const char* name) {
    auto function = reinterpret_cast<Function>(dlsym(module, name));
    if (function == nullptr) {
        std::fprintf(stderr, "frei0r_exit_host: the module exports no %s\n", name);
        std::exit(2);
    }
    return function;
}

// Kept where the host keeps them, as a host that exits without cleaning up would. Plain arrays:
// they outlive exit's destructors, which a thread still drawing must not see run.
f0r_instance_t instances[3];
uint32_t input[kWidth * kHeight];
uint32_t outputs[3][kWidth * kHeight];

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: frei0r_exit_host MODULE [--while-drawing]\n");
        return 2;
    }
    const bool whileDrawing = argc > 2 && std::strcmp(argv[2], "--while-drawing") == 0;
    void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        std::fprintf(stderr, "frei0r_exit_host: %s\n", dlerror());
        return 2;
    }
    auto init = find<int (*)()>(module, "f0r_init");
    auto construct = find<f0r_instance_t (*)(unsigned, unsigned)>(module, "f0r_construct");
    auto setParam = find<void (*)(f0r_instance_t, f0r_param_t, int)>(module, "f0r_set_param_value");
    auto update = find<void (*)(f0r_instance_t, double, const uint32_t*, uint32_t*)>(module, "f0r_update");
    if (init() != 1)
        return 3;
    for (auto& instance : instances) {
        instance = construct(kWidth, kHeight);
        if (instance == nullptr)
            return 4;
        double hue = 0.3;
        setParam(instance, &hue, 2);
    }

    for (auto& pixel : input)
        pixel = 0xff336699u;
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i) {
        threads.emplace_back([&, i] {
            for (int frame = 0; frame < 10; ++frame)
                update(instances[i], frame / 30.0, input, outputs[i]);
        });
    }
    for (auto& thread : threads)
        thread.join();

    if (whileDrawing) {
        static std::atomic<bool> started{false};
        std::thread([&] {
            for (int frame = 0;; ++frame) {
                update(instances[0], frame / 30.0, input, outputs[0]);
                started = true;
            }
        }).detach();
        while (!started)
            std::this_thread::yield();
    }
    std::exit(0);
}
