// Sets or clears one environment variable for the lifetime of the object, and puts back what was
// there before. The platform's own call sits in EnvironmentVariable<Platform>.cpp.
#pragma once

#include <optional>
#include <string>

namespace fractalume::test_support {

// An empty optional removes the variable.
void setEnvironmentVariable(const std::string& name, const std::optional<std::string>& value);

class ScopedEnvironment {
public:
    ScopedEnvironment(std::string name, const std::optional<std::string>& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

// The plugin's test aid FRACTALUME_TEST_PROGRAMS ("single" or "specialised"), which the plugin
// reads while an instance is made: the instances made in this object's lifetime take that path.
// Null or "" leaves the choice to the plugin.
class ScopedProgramPath {
public:
    explicit ScopedProgramPath(const char* programs)
        : variable_("FRACTALUME_TEST_PROGRAMS",
                    programs != nullptr && *programs != '\0' ? std::optional<std::string>(programs) : std::nullopt) {}

private:
    ScopedEnvironment variable_;
};

}  // namespace fractalume::test_support
