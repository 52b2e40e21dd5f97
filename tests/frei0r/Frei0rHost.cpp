/*
 * Drives a frei0r module through function pointers found at run time. Frei0rHost opens the
 * library, fills its table and initialises the module; construct() then hands out instances that
 * call through a pointer to that same table. An instance must therefore be destroyed before its
 * host, whose destructor deinitialises the module and unmaps the code.
 */
#include "tests/frei0r/Frei0rHost.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace fractalume::frei0r_tests {

// Clearing the source's handle leaves one owner, so the module's destruct function runs once for
// each handle.
Frei0rInstance::Frei0rInstance(Frei0rInstance&& other) noexcept
    : functions_(other.functions_), handle_(other.handle_), width_(other.width_), height_(other.height_) {
    other.handle_ = nullptr;
}

Frei0rInstance::~Frei0rInstance() {
    if (handle_ != nullptr)
        functions_->destruct(handle_);
}

void Frei0rInstance::set(int index, double value) {
    functions_->setParamValue(handle_, &value, index);
}

double Frei0rInstance::get(int index) const {
    // frei0r numbers lie in 0 to 1, so a result of -1 shows that the module wrote nothing.
    double value = -1.0;
    functions_->getParamValue(handle_, &value, index);
    return value;
}

std::vector<std::uint8_t> Frei0rInstance::update(const std::vector<std::uint8_t>& input, double time) {
    std::vector<std::uint8_t> output(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
    EXPECT_EQ(input.size(), output.size());
    functions_->update(handle_, time, reinterpret_cast<const std::uint32_t*>(input.data()),
                       reinterpret_cast<std::uint32_t*>(output.data()));
    return output;
}

Frei0rHost::Frei0rHost(const std::string& modulePath) {
    library_ = dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) {
        ADD_FAILURE() << "cannot open " << modulePath << ": " << dlerror();
        return;
    }
    // The cast takes its type from the table entry passed in, so one lambda serves every
    // signature. A missing symbol is reported without stopping, and one run lists all the missing
    // names.
    auto find = [&](auto& function, const char* name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library_, name));
        if (function == nullptr)
            ADD_FAILURE() << modulePath << " exports no " << name;
    };
    find(functions_.init, "f0r_init");
    find(functions_.deinit, "f0r_deinit");
    find(functions_.getPluginInfo, "f0r_get_plugin_info");
    find(functions_.getParamInfo, "f0r_get_param_info");
    find(functions_.construct, "f0r_construct");
    find(functions_.destruct, "f0r_destruct");
    find(functions_.setParamValue, "f0r_set_param_value");
    find(functions_.getParamValue, "f0r_get_param_value");
    find(functions_.update, "f0r_update");
    // The null test comes first so that a module without f0r_init is reported, not called.
    // frei0r's init returns 1 on success.
    if (functions_.init == nullptr || functions_.init() != 1)
        ADD_FAILURE() << "f0r_init failed";
}

Frei0rHost::~Frei0rHost() {
    if (library_ == nullptr)
        return;
    if (functions_.deinit != nullptr)
        functions_.deinit();
    dlclose(library_);
}

f0r_plugin_info_t Frei0rHost::info() const {
    f0r_plugin_info_t info{};
    functions_.getPluginInfo(&info);
    return info;
}

f0r_param_info_t Frei0rHost::paramInfo(int index) const {
    f0r_param_info_t info{};
    functions_.getParamInfo(&info, index);
    return info;
}

Frei0rInstance Frei0rHost::construct(int width, int height) const {
    // A null handle is kept as it is: the instance then tests false and its destructor skips the
    // module call.
    return Frei0rInstance(functions_, functions_.construct(static_cast<unsigned>(width), static_cast<unsigned>(height)),
                          width, height);
}

}  // namespace fractalume::frei0r_tests
