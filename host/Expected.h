// A value or a one-line error message. Host-side operations that a user's input or the machine can
// make fail (opening a display, loading a plugin, reading an image) return one of these instead of
// throwing, so every caller decides where the message is shown.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace fractalume::host {

struct Error {
    std::string message;
};

template <typename T>
class Expected {
public:
    Expected(T value) : value_(std::move(value)) {}
    Expected(Error error) : error_(std::move(error.message)) {}

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }

    // Reaching for the value of an error is a fault of the caller: it stops the program with the
    // error's message, in release builds too, instead of reading an empty optional.
    T& value() & { return checkedValue(); }
    const T& value() const& { return checkedValue(); }
    T&& value() && { return std::move(checkedValue()); }
    T& operator*() & { return checkedValue(); }
    const T& operator*() const& { return checkedValue(); }
    T* operator->() { return &checkedValue(); }
    const T* operator->() const { return &checkedValue(); }

    // Empty when ok().
    const std::string& error() const { return error_; }

private:
    T& checkedValue() {
        if (!value_)
            failOnError();
        return *value_;
    }
    const T& checkedValue() const {
        if (!value_)
            failOnError();
        return *value_;
    }
    [[noreturn]] void failOnError() const {
        std::fprintf(stderr, "Expected::value() called on an error: %s\n", error_.c_str());
        std::abort();
    }

    std::optional<T> value_;
    std::string error_;
};

// The result of an operation that produces nothing but can fail. (Not called Status: Xlib.h
// defines that name as a macro.)
class Outcome {
public:
    Outcome() = default;
    Outcome(Error error) : error_(std::move(error.message)), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return error_; }

private:
    std::string error_;
    bool failed_ = false;
};

}  // namespace fractalume::host
