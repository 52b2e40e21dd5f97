// The module's state in the host process: the FFGL effect it wraps (probed at f0r_init), the
// render thread (started at the first instance), and every live instance. The f0r_* entry
// points are thin calls into these functions.
//
// Locks: every call takes the module lock only to read or change the module's state, never while
// it waits for the render thread, so a frame (or an effect compiling its programs for a new
// instance) holds up no other call. Only the module's end waits on the render thread with the
// lock held, and the render thread never takes it, so no call waits on a thread that waits on it.
//
// fork(): the module's locks are held across it, and a child forked after GL started leaves every
// GL object and the plugin alone; its calls refuse new instances or pass frames through.
#pragma once

#include <cstdint>

#include "frei0r/WrappedEffect.h"

namespace fractalume::frei0r {

struct FilterInstance;

// Counted: the module ends at the last f0r_deinit. Always succeeds; a missing plugin shows up at
// the first instance.
void initModule();
void deinitModule();

// What f0r_get_plugin_info and f0r_get_param_info report; valid while the module is loaded.
const FilterDescription& moduleDescription();

// Null, with one line on standard error, when there is no plugin, no GL context, the effect
// refuses the size or the calling host (caller: where its call returns to) would misread frames
// of that size.
FilterInstance* constructInstance(unsigned width, unsigned height, const void* caller);
void destructInstance(FilterInstance* instance);

bool setParameter(FilterInstance* instance, int index, double value);
bool getParameter(const FilterInstance* instance, int index, double* value);

// Hands the frame to the render thread and waits for it.
void updateInstance(FilterInstance* instance, double time, const std::uint32_t* input, std::uint32_t* output);

}  // namespace fractalume::frei0r
