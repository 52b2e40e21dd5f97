// A host that holds the FFGL plugin loaded itself and through two copies of the frei0r module,
// unloads the copy that set the plugin's log function last, and then makes the plugin log (an
// FF_INSTANTIATEGL with no GL context current, which the plugin reports through that function).
// The plugin must not call into the unloaded copy.
//   frei0r_unload_host PLUGIN MODULE_COPY_1 MODULE_COPY_2 [--without-deinit]
// With --without-deinit the second copy is unloaded without f0r_deinit, as some hosts do.
// Both copies must wrap PLUGIN (FRACTALUME_FREI0R_PLUGIN names it). Status 0 when the plugin
// logged without a crash; a line on standard error says what else happened.
#include <cstring>

#include "sdk/ffgl/FFGL.h"
#include "tests/frei0r/HostProgram.h"

namespace {

using fractalume::frei0r_tests::failProgram;
using fractalume::frei0r_tests::findEntryPoints;

constexpr const char* kProgram = "frei0r_unload_host";
bool heard = false;

void hear(const char*) {
    heard = true;
}

void makeThePluginLog(FFPlugMainFunc plugMain) {
    FFGLViewportStruct viewport{0, 0, 16, 16};
    FFMixed input;
    input.PointerValue = &viewport;
    const FFMixed answer = plugMain(FF_INSTANTIATEGL, input, nullptr);
    if (answer.UIntValue != FF_FAIL)
        failProgram(kProgram, "the plugin made an instance with no GL context", 4);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4)
        failProgram(kProgram, "usage: frei0r_unload_host PLUGIN MODULE_COPY_1 MODULE_COPY_2 [--without-deinit]", 2);
    const bool withoutDeinit = argc > 4 && std::strcmp(argv[4], "--without-deinit") == 0;
    void* plugin = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (plugin == nullptr)
        failProgram(kProgram, dlerror(), 2);
    auto plugMain = reinterpret_cast<FFPlugMainFunc>(dlsym(plugin, "plugMain"));
    if (plugMain == nullptr)
        failProgram(kProgram, "the plugin exports no plugMain", 2);

    void* first = dlopen(argv[2], RTLD_NOW | RTLD_LOCAL);
    void* second = dlopen(argv[3], RTLD_NOW | RTLD_LOCAL);
    if (first == nullptr || second == nullptr || first == second)
        failProgram(kProgram, "the two module copies do not load as two libraries", 2);
    const auto firstModule = findEntryPoints(first, kProgram);
    const auto secondModule = findEntryPoints(second, kProgram);
    // Each copy hands the plugin its log function as it starts; the second one's is the last.
    if (firstModule.init() != 1 || secondModule.init() != 1)
        failProgram(kProgram, "f0r_init failed", 3);

    if (!withoutDeinit)
        secondModule.deinit();
    dlclose(second);
    if (dlopen(argv[3], RTLD_NOW | RTLD_NOLOAD) != nullptr)
        failProgram(kProgram, "the second copy stayed loaded after dlclose, so its unloading proves nothing", 5);
    makeThePluginLog(plugMain);

    firstModule.deinit();
    dlclose(first);
    makeThePluginLog(plugMain);

    // The request above does log: a function of this program hears it.
    auto setLogCallback = reinterpret_cast<FFSetLogCallbackFunc>(dlsym(plugin, "SetLogCallback"));
    if (setLogCallback == nullptr)
        failProgram(kProgram, "the plugin exports no SetLogCallback", 2);
    setLogCallback(hear);
    makeThePluginLog(plugMain);
    setLogCallback(nullptr);
    if (!heard)
        failProgram(kProgram, "FF_INSTANTIATEGL with no context logged nothing, so the test proves nothing", 6);
    dlclose(plugin);
    return 0;
}
