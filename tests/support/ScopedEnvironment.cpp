/*
 * Reads the variable's old value before overwriting it, so the destructor can put it back, or
 * remove the variable if it was unset.
 */
#include "tests/support/ScopedEnvironment.h"

#include <cstdlib>

namespace fractalume::test_support {

ScopedEnvironment::ScopedEnvironment(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str()))
        previous_ = old;
    setEnvironmentVariable(name_, value);
}

ScopedEnvironment::~ScopedEnvironment() {
    setEnvironmentVariable(name_, previous_);
}

}  // namespace fractalume::test_support
