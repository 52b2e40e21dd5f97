#include <cstdlib>

#include "tests/support/ScopedEnvironment.h"

namespace fractalume::test_support {

void setEnvironmentVariable(const std::string& name, const std::optional<std::string>& value) {
    // An empty value removes the variable.
    _putenv_s(name.c_str(), value ? value->c_str() : "");
}

}  // namespace fractalume::test_support
