/*
 * Implements the loader functions with the Win32 module calls. Paths are converted from UTF-8 to
 * UTF-16 for the wide functions, and error codes become text for the caller's message.
 */
#include <windows.h>

#include "host/PluginLibraryPlatform.h"

namespace fractalume::host::platform {
namespace {

std::wstring widened(const std::string& utf8) {
    // A length of -1 makes the count include the terminating NUL: "abc" gives 4, and the resize
    // below cuts the string back to 3. Invalid input gives an empty string.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    if (length <= 0)
        return std::wstring();
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), length);
    wide.resize(static_cast<size_t>(length - 1));
    return wide;
}

std::string systemMessage(DWORD code) {
    char* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address through the cast
    // pointer, hence the LocalFree below. If no text is found for code 126, the message is "error
    // 126".
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length && text ? std::string(text, length) : "error " + std::to_string(code);
    if (text)
        LocalFree(text);
    // System messages end in a line break, which would split the caller's one-line error.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return message;
}

}  // namespace

// Windows has no RTLD_GLOBAL: every DLL's exports stay its own, so the visibility changes nothing.
void* loadLibrary(const std::string& path, SymbolVisibility, std::string& why) {
    // The DLL's own folder is searched for its dependencies, not the program's.
    HMODULE module = LoadLibraryExW(widened(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module)
        why = systemMessage(GetLastError());
    return reinterpret_cast<void*>(module);
}

void* findSymbol(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void unloadLibrary(void* library) {
    FreeLibrary(static_cast<HMODULE>(library));
}

bool isLoaded(const std::string& path) {
    // GetModuleHandleW adds no reference, so there is nothing to release.
    return GetModuleHandleW(widened(path).c_str()) != nullptr;
}

}  // namespace fractalume::host::platform
