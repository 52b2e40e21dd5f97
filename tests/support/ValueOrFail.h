// The one way the tests take the value of an Expected: the value, or the test fails with what
// was being made and the error's own message. It throws, so it works where ASSERT cannot (in
// helpers that return a value, constructors, SetUp); GoogleTest reports the exception as the
// test's failure and runs TearDown.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

#include "host/Expected.h"

namespace fractalume::test_support {

struct SetUpFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

template <typename T>
T valueOrFail(host::Expected<T> expected, const std::string& what) {
    if (!expected)
        throw SetUpFailure(what + ": " + expected.error());
    return std::move(expected).value();
}

}  // namespace fractalume::test_support
