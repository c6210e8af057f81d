#include <windows.h>

#include <climits>

#include "platform/text/utf16.h"

namespace zanfer::platform {

// Both conversions take an int length; longer texts are converted in pieces cut at a character boundary.
namespace {

constexpr std::size_t PIECE = 1U << 28U;

std::size_t utf8_piece_end(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) {
        return text.size();
    }
    std::size_t end = limit;
    // Back to the start of a character: never more than three continuation bytes.
    for (int back = 0; back < 3 && (static_cast<unsigned char>(text[end]) & 0xC0U) == 0x80U; ++back) {
        --end;
    }
    return end;
}

std::size_t utf16_piece_end(std::wstring_view text, std::size_t limit) {
    if (text.size() <= limit) {
        return text.size();
    }
    // Never between a high and a low surrogate.
    return text[limit] >= 0xDC00 && text[limit] <= 0xDFFF ? limit - 1 : limit;
}

}  // namespace

std::wstring utf8_to_utf16(std::string_view text) {
    std::wstring out;
    while (!text.empty()) {
        const std::size_t end = utf8_piece_end(text, PIECE);
        const int length = static_cast<int>(end);
        const int needed = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
        if (needed <= 0) {
            break;
        }
        const std::size_t at = out.size();
        out.resize(at + static_cast<std::size_t>(needed));
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, out.data() + at, needed);
        text.remove_prefix(end);
    }
    return out;
}

std::string utf16_to_utf8(std::wstring_view text) {
    std::string out;
    while (!text.empty()) {
        const std::size_t end = utf16_piece_end(text, PIECE);
        const int length = static_cast<int>(end);
        const int needed = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
        if (needed <= 0) {
            break;
        }
        const std::size_t at = out.size();
        out.resize(at + static_cast<std::size_t>(needed));
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, out.data() + at, needed, nullptr, nullptr);
        text.remove_prefix(end);
    }
    return out;
}

}  // namespace zanfer::platform
