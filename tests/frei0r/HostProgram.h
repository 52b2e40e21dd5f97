// What the small frei0r host programs of this group share: the module's entry points looked up as
// a host looks them up, and a failure that names the program and ends it.
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

extern "C" {
#include <frei0r.h>
}

namespace fractalume::frei0r_tests {

[[noreturn]] inline void failProgram(const char* program, const char* what, int status) {
    std::fprintf(stderr, "%s: %s\n", program, what);
    std::exit(status);
}

struct ModuleEntryPoints {
    int (*init)() = nullptr;
    void (*deinit)() = nullptr;
    f0r_instance_t (*construct)(unsigned, unsigned) = nullptr;
    void (*destruct)(f0r_instance_t) = nullptr;
    void (*setParamValue)(f0r_instance_t, f0r_param_t, int) = nullptr;
    void (*getParamValue)(f0r_instance_t, f0r_param_t, int) = nullptr;
    void (*update)(f0r_instance_t, double, const std::uint32_t*, std::uint32_t*) = nullptr;
};

// Ends the program with status 2 when a function is missing.
inline ModuleEntryPoints findEntryPoints(void* module, const char* program) {
    ModuleEntryPoints functions;
    const auto find = [&](auto& function, const char* name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(module, name));
        if (function == nullptr)
            failProgram(program, name, 2);
    };
    find(functions.init, "f0r_init");
    find(functions.deinit, "f0r_deinit");
    find(functions.construct, "f0r_construct");
    find(functions.destruct, "f0r_destruct");
    find(functions.setParamValue, "f0r_set_param_value");
    find(functions.getParamValue, "f0r_get_param_value");
    find(functions.update, "f0r_update");
    return functions;
}

}  // namespace fractalume::frei0r_tests
