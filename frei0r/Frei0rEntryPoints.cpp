// The frei0r 1.2 filter interface, as Debian's frei0r.h declares it. Every call is handed to
// FilterModule; nothing here throws into the host.
extern "C" {
#include <frei0r.h>
}

#include "frei0r/FilterModule.h"

namespace {

using fractalume::frei0r::FilterInstance;

// Hosts hold an instance only as an untyped handle. The cast checks nothing, so the handle has to
// be one that f0r_construct returned.
FilterInstance* asInstance(f0r_instance_t instance) {
    return static_cast<FilterInstance*>(instance);
}

}  // namespace

extern "C" {

int f0r_init() {
    fractalume::frei0r::initModule();
    return 1;
}

void f0r_deinit() {
    fractalume::frei0r::deinitModule();
}

// The host receives pointers into the strings of moduleDescription(), not copies, so those strings
// must stay alive and unchanged for as long as the host may read them.
void f0r_get_plugin_info(f0r_plugin_info_t* info) {
    if (info == nullptr)
        return;
    const auto& description = fractalume::frei0r::moduleDescription();
    info->name = description.name.c_str();
    info->author = description.author.c_str();
    info->plugin_type = F0R_PLUGIN_TYPE_FILTER;
    info->color_model = F0R_COLOR_MODEL_RGBA8888;
    info->frei0r_version = FREI0R_MAJOR_VERSION;
    info->major_version = description.majorVersion;
    info->minor_version = description.minorVersion;
    info->num_params = static_cast<int>(description.parameters.size());
    info->explanation = description.explanation.c_str();
}

// An index outside the list leaves the host's record untouched: with 3 parameters, 0 to 2 are
// answered, while -1 and 3 are not.
void f0r_get_param_info(f0r_param_info_t* info, int index) {
    if (info == nullptr)
        return;
    const auto& parameters = fractalume::frei0r::moduleDescription().parameters;
    if (index < 0 || static_cast<std::size_t>(index) >= parameters.size())
        return;
    const auto& parameter = parameters[static_cast<std::size_t>(index)];
    info->name = parameter.name.c_str();
    // Every parameter is declared a double, and f0r_set_param_value and f0r_get_param_value cast
    // the host's untyped pointer on that ground. Another type here would need both of them
    // changed.
    info->type = F0R_PARAM_DOUBLE;
    info->explanation = parameter.explanation.c_str();
}

f0r_instance_t f0r_construct(unsigned int width, unsigned int height) {
    // The return address has to be taken in this exported function, where it points into the code
    // that called f0r_construct. Taken inside constructInstance, it would point back into this
    // file.
    return fractalume::frei0r::constructInstance(width, height, __builtin_return_address(0));
}

void f0r_destruct(f0r_instance_t instance) {
    fractalume::frei0r::destructInstance(asInstance(instance));
}

void f0r_set_param_value(f0r_instance_t instance, f0r_param_t param, int index) {
    if (param != nullptr)
        fractalume::frei0r::setParameter(asInstance(instance), index, *static_cast<const f0r_param_double*>(param));
}

void f0r_get_param_value(f0r_instance_t instance, f0r_param_t param, int index) {
    if (param != nullptr)
        fractalume::frei0r::getParameter(asInstance(instance), index, static_cast<f0r_param_double*>(param));
}

void f0r_update(f0r_instance_t instance, double time, const uint32_t* inframe, uint32_t* outframe) {
    fractalume::frei0r::updateInstance(asInstance(instance), time, inframe, outframe);
}

}  // extern "C"
