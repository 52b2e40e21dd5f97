// The host's log function, as handed over through SetLogCallback.
#pragma once

#include <cstddef>

#include "sdk/ffgl/FFGL.h"

FFLogFunc GetHostLogCallback();

// Longest line LogToHost hands over, in bytes, the terminating NUL not counted.
constexpr std::size_t kMaxLogLineLength = 500;

// Hands the message to the host's log function as one line, if the host gave one: control
// characters (the newlines of a driver's info log among them) become spaces, runs of spaces
// one space, and a longer message is cut to kMaxLogLineLength bytes ending in "...".
void LogToHost(const char* message);
