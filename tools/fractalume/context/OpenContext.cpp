/*
 * Makes a GL context for the requested profile and turns the host library's error result into a
 * thrown CommandError, so callers receive only a usable context.
 */
#include "tools/fractalume/context/OpenContext.h"

#include <utility>

#include "tools/fractalume/cli/CommandError.h"

namespace fractalume::tool {

host::GlContext openGlContext(host::GlProfile profile) {
    host::GlContextOptions options;
    options.profile = profile;
    auto context = host::GlContext::create(options);
    if (!context)
        throw CommandError(context.error());
    return std::move(context).value();
}

}  // namespace fractalume::tool
