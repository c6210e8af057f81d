// The conversions go through the program's own codec rather than MultiByteToWideChar and WideCharToMultiByte: the
// same replacements then hold on every Windows version and under Wine, and no text is too long for their int
// lengths. Only on Windows is wchar_t a UTF-16 unit.
#include "platform/text/utf16.h"

#include "platform/text/utf.h"

namespace zanfer::platform {

std::wstring utf8_to_utf16(std::string_view text) { return utf8_to_utf16_units<std::wstring>(text); }

std::string utf16_to_utf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    Utf16Decoder decoder(out);
    for (const wchar_t unit : text) {
        decoder.put(static_cast<char16_t>(unit));
    }
    decoder.finish();
    return out;
}

}  // namespace zanfer::platform
