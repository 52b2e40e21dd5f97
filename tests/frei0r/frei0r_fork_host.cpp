// A frei0r host that forks: it draws with the module, then fork()s, and the child calls the
// module as a careless host would (a new instance, a frame of the parent's instance, its values,
// f0r_destruct, f0r_deinit, exit). Every call in the child must return, and the child's exit must
// exit; the parent must go on drawing.
//   frei0r_fork_host MODULE MODE
// MODE: after-drawing, while-drawing (another thread draws through the fork), exit-in-child (the
// child exits with its instance alive and no f0r_deinit), before-drawing (the fork comes before
// the first instance: the child then draws as any process does).
// Status 0 when all that holds; otherwise a line on standard error says what did not.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/frei0r/HostProgram.h"

namespace {

using fractalume::frei0r_tests::failProgram;
using fractalume::frei0r_tests::findEntryPoints;
using fractalume::frei0r_tests::ModuleEntryPoints;

constexpr const char* kProgram = "frei0r_fork_host";
constexpr unsigned kWidth = 64;
constexpr unsigned kHeight = 36;
constexpr std::size_t kPixels = std::size_t{kWidth} * kHeight;
bool inForkedChild = false;

struct Frame {
    std::vector<std::uint32_t> input = std::vector<std::uint32_t>(kPixels, 0xff336699u);
    std::vector<std::uint32_t> output = std::vector<std::uint32_t>(kPixels, 0);
};

f0r_instance_t makeTurnedInstance(const ModuleEntryPoints& module) {
    f0r_instance_t instance = module.construct(kWidth, kHeight);
    if (instance != nullptr) {
        double hue = 0.3;
        module.setParamValue(instance, &hue, 2);
    }
    return instance;
}

// True when a frame comes out changed by the hue turn, as a drawn frame does.
bool draws(const ModuleEntryPoints& module, f0r_instance_t instance, double time) {
    Frame frame;
    module.update(instance, time, frame.input.data(), frame.output.data());
    return frame.output != frame.input;
}

// The child's part; its exit status says what failed.
[[noreturn]] void childCalls(const ModuleEntryPoints& module, f0r_instance_t parentsInstance, bool forkedAfterGl,
                             bool exitAtOnce) {
    f0r_instance_t fresh = makeTurnedInstance(module);
    if (forkedAfterGl) {
        if (fresh != nullptr)
            failProgram(kProgram, "the child made an instance with the parent's GL", 10);
        Frame frame;
        module.update(parentsInstance, 1.0, frame.input.data(), frame.output.data());
        if (frame.output != frame.input)
            failProgram(kProgram, "the child's frame did not pass through unchanged", 11);
        double value = 0.7, back = 0.0;
        module.setParamValue(parentsInstance, &value, 2);
        module.getParamValue(parentsInstance, &back, 2);
        if (back != value)
            failProgram(kProgram, "the child's value did not come back", 12);
        if (exitAtOnce)
            std::exit(0);
        module.destruct(parentsInstance);
    } else {
        if (fresh == nullptr)
            failProgram(kProgram, "the child could not make an instance before any GL", 13);
        if (!draws(module, fresh, 0.0))
            failProgram(kProgram, "the child's instance drew nothing", 14);
        module.destruct(fresh);
    }
    module.deinit();
    std::exit(0);
}

// Waits for the child at most 20 seconds; a child that hangs is killed and fails the run.
void awaitChild(pid_t child) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            failProgram(kProgram, "the forked child hung", 5);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        const std::string why = WIFEXITED(status)
                                    ? "the forked child exited with " + std::to_string(WEXITSTATUS(status))
                                    : "the forked child died of signal " + std::to_string(WTERMSIG(status));
        failProgram(kProgram, why.c_str(), 6);
    }
}

}  // namespace

// LeakSanitizer asks this before its check at exit. A child forked from a process with threads
// inherits their records but not the threads, and the check cannot run there; the parent's runs.
// NOLINTNEXTLINE(bugprone-reserved-identifier,readability-identifier-naming): LeakSanitizer's name
extern "C" int __lsan_is_turned_off() {
    return inForkedChild ? 1 : 0;
}

int main(int argc, char** argv) {
    if (argc < 3)
        failProgram(kProgram, "usage: frei0r_fork_host MODULE after-drawing|while-drawing|exit-in-child|before-drawing",
                    2);
    const std::string mode = argv[2];
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        failProgram(kProgram, dlerror(), 2);
    const ModuleEntryPoints module = findEntryPoints(library, kProgram);
    if (module.init() != 1)
        failProgram(kProgram, "f0r_init failed", 3);

    const bool forkAfterGl = mode != "before-drawing";
    f0r_instance_t instance = nullptr;
    std::atomic<bool> stop{false};
    std::atomic<bool> started{false};
    std::thread drawing;
    if (forkAfterGl) {
        instance = makeTurnedInstance(module);
        if (instance == nullptr || !draws(module, instance, 0.0))
            failProgram(kProgram, "the parent cannot draw", 4);
        if (mode == "while-drawing") {
            drawing = std::thread([&] {
                f0r_instance_t busy = makeTurnedInstance(module);
                for (int frame = 0; !stop; ++frame) {
                    draws(module, busy, frame / 30.0);
                    started = true;
                }
                module.destruct(busy);
            });
            while (!started)
                std::this_thread::yield();
        }
    }

    const pid_t child = fork();
    if (child < 0)
        failProgram(kProgram, "fork failed", 3);
    if (child == 0) {
        inForkedChild = true;
        childCalls(module, instance, forkAfterGl, mode == "exit-in-child");
    }
    awaitChild(child);

    if (instance == nullptr)
        instance = makeTurnedInstance(module);
    if (instance == nullptr || !draws(module, instance, 1.0))
        failProgram(kProgram, "the parent cannot draw after the fork", 7);
    stop = true;
    if (drawing.joinable())
        drawing.join();
    module.destruct(instance);
    module.deinit();
    dlclose(library);
    return 0;
}
