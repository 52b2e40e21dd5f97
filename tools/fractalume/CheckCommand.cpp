/*
 * Ends each check run in a CommandError, whatever the options.
 */
#include "Commands.h"
#include "CommandError.h"
namespace fractalume::tool {
int runCheck(const CheckOptions&) { throw CommandError("not yet"); }
}
