// The frei0r module loaded the way a frei0r host loads it: dlopen, the f0r_* functions looked up
// by name, f0r_init on opening and f0r_deinit and dlclose on closing. Instances are owned by
// Frei0rInstance, which calls f0r_destruct when it goes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <frei0r.h>
}

namespace fractalume::frei0r_tests {

struct Frei0rFunctions {
    int (*init)() = nullptr;
    void (*deinit)() = nullptr;
    void (*getPluginInfo)(f0r_plugin_info_t*) = nullptr;
    void (*getParamInfo)(f0r_param_info_t*, int) = nullptr;
    f0r_instance_t (*construct)(unsigned, unsigned) = nullptr;
    void (*destruct)(f0r_instance_t) = nullptr;
    void (*setParamValue)(f0r_instance_t, f0r_param_t, int) = nullptr;
    void (*getParamValue)(f0r_instance_t, f0r_param_t, int) = nullptr;
    void (*update)(f0r_instance_t, double, const std::uint32_t*, std::uint32_t*) = nullptr;
};

class Frei0rInstance {
public:
    Frei0rInstance(const Frei0rFunctions& functions, f0r_instance_t handle, int width, int height)
        : functions_(&functions), handle_(handle), width_(width), height_(height) {}
    Frei0rInstance(Frei0rInstance&& other) noexcept;
    Frei0rInstance& operator=(Frei0rInstance&&) = delete;
    Frei0rInstance(const Frei0rInstance&) = delete;
    ~Frei0rInstance();

    explicit operator bool() const { return handle_ != nullptr; }
    void set(int index, double value);
    double get(int index) const;
    // One frame: RGBA8888, top row first, width * height * 4 bytes in and out.
    std::vector<std::uint8_t> update(const std::vector<std::uint8_t>& input, double time = 0.0);

private:
    const Frei0rFunctions* functions_;
    f0r_instance_t handle_;
    int width_;
    int height_;
};

class Frei0rHost {
public:
    // Fails the test (and leaves functions() empty) when the module cannot be opened.
    explicit Frei0rHost(const std::string& modulePath);
    Frei0rHost(const Frei0rHost&) = delete;
    Frei0rHost& operator=(const Frei0rHost&) = delete;
    ~Frei0rHost();

    bool loaded() const { return library_ != nullptr; }
    const Frei0rFunctions& functions() const { return functions_; }
    f0r_plugin_info_t info() const;
    f0r_param_info_t paramInfo(int index) const;
    Frei0rInstance construct(int width, int height) const;

private:
    void* library_ = nullptr;
    Frei0rFunctions functions_;
};

}  // namespace fractalume::frei0r_tests
