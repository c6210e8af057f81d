/*
 * Puts the error on standard error first, then opens the blocking box, so the line is out even if
 * nobody closes the box.
 */
#include <cstdio>
#include <string>

#include "platform/desktop/error_message.h"
#include "platform/text/utf16.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace zanfer::platform {

void show_error_message(std::string_view program, std::string_view title, std::string_view text) {
    // A string_view need not end in a null, but fputs needs one.
    const std::string line = std::string(program) + ": " + std::string(text) + "\n";
    std::fputs(line.c_str(), stderr);
    // Redirected output may be buffered; unflushed, the line could wait until the box closes.
    std::fflush(stderr);
    ::MessageBoxW(nullptr, utf8_to_utf16(text).c_str(), utf8_to_utf16(title).c_str(),
                  MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace zanfer::platform
