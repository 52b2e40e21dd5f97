/*
 * Sets or removes a process environment variable through POSIX calls.
 */
#include <cstdlib>

#include "tests/support/ScopedEnvironment.h"

namespace fractalume::test_support {

void setEnvironmentVariable(const std::string& name, const std::optional<std::string>& value) {
    // An empty value still sets the variable; only nullopt removes it.
    if (value)
        setenv(name.c_str(), value->c_str(), 1);
    else
        unsetenv(name.c_str());
}

}  // namespace fractalume::test_support
