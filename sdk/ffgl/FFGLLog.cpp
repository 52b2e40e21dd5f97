/*
 * Keeps the one host log callback for the library and turns a message into a single bounded line
 * for it. SetLogCallback stores the pointer, GetHostLogCallback returns it, and LogToHost builds
 * the line in a stack buffer before calling it. Without a callback, messages are dropped.
 */
#include "sdk/ffgl/FFGLLog.h"

#include <cstring>

#include "sdk/ffgl/FFGLExports.h"

namespace {
FFLogFunc hostLogCallback = nullptr;

bool isSpace(unsigned char c) {
    return c < 0x20 || c == ' ' || c == 0x7F;
}

bool isUtf8Continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}
}  // namespace

FFGL_EXPORT void FFGL_CALL SetLogCallback(FFLogFunc log) {
    hostLogCallback = log;
}

FFLogFunc GetHostLogCallback() {
    return hostLogCallback;
}

void LogToHost(const char* message) {
    const FFLogFunc log = hostLogCallback;
    if (log == nullptr || message == nullptr) {
        return;
    }
    static constexpr char kEllipsis[] = "...";
    constexpr std::size_t kKept = kMaxLogLineLength - (sizeof(kEllipsis) - 1);
    char line[kMaxLogLineLength + 1];
    std::size_t length = 0;
    bool pendingSpace = false;
    bool cut = false;
    for (const char* at = message; *at != '\0'; ++at) {
        const auto c = static_cast<unsigned char>(*at);
        if (isSpace(c)) {
            // A blank is only noted here and written before the next visible byte, so leading and
            // trailing blanks vanish.
            pendingSpace = length > 0;
            continue;
        }
        const std::size_t needed = pendingSpace ? 2 : 1;
        // kKept is 500 - 3 = 497: at length 496, a pending space plus a byte would reach 498, so
        // the line is cut there.
        if (length + needed > kKept) {
            cut = true;
            break;
        }
        if (pendingSpace) {
            line[length++] = ' ';
            pendingSpace = false;
        }
        line[length++] = static_cast<char>(c);
    }
    if (cut) {
        // Never leave half of a UTF-8 sequence before the ellipsis.
        while (length > 0 && isUtf8Continuation(static_cast<unsigned char>(line[length - 1]))) {
            --length;
        }
        if (length > 0 && static_cast<unsigned char>(line[length - 1]) >= 0xC0) {
            --length;
        }
        std::memcpy(line + length, kEllipsis, sizeof(kEllipsis) - 1);
        length += sizeof(kEllipsis) - 1;
    }
    line[length] = '\0';
    log(line);
}
