/*
 * Converts text in a legacy encoding to UTF-8 through Windows' code pages, with UTF-16 as the step
 * between. A table ties each encoding name to its code page and to the rule for broken bytes. The
 * whole text is first tried in one strict pass; if that fails, it is decoded again from its start,
 * one character at a time, and the shared recovery rule picks the replacement and the number of
 * bytes to pass over.
 */
#include <windows.h>

#include <array>
#include <string>

#include "platform/text/charset.h"
#include "platform/text/charset_recovery.h"
#include "platform/text/utf16.h"

namespace zanfer::platform {
namespace {

// One row per encoding name. The longest field bounds the prefixes tried during recovery, and the
// lead range matters only to double-byte rows; single-byte rows leave it at 0.
struct Converter {
    std::string_view encoding;  // WHATWG name
    UINT code_page;
    Recovery recovery;
    std::size_t longest;  // bytes of the longest character
    unsigned char lead_first;
    unsigned char lead_last;
};

// The web encodings that Windows has a code page for; ISO-8859-10, -14 and -16 have none.
constexpr auto CONVERTERS = std::to_array<Converter>({
    {"IBM866", 866, Recovery::single_byte, 1, 0, 0},           {"ISO-8859-2", 28592, Recovery::single_byte, 1, 0, 0},
    {"ISO-8859-3", 28593, Recovery::single_byte, 1, 0, 0},     {"ISO-8859-4", 28594, Recovery::single_byte, 1, 0, 0},
    {"ISO-8859-5", 28595, Recovery::single_byte, 1, 0, 0},     {"ISO-8859-6", 28596, Recovery::single_byte, 1, 0, 0},
    {"ISO-8859-7", 28597, Recovery::single_byte, 1, 0, 0},     {"ISO-8859-8", 28598, Recovery::single_byte, 1, 0, 0},
    {"ISO-8859-8-I", 38598, Recovery::single_byte, 1, 0, 0},   {"ISO-8859-13", 28603, Recovery::single_byte, 1, 0, 0},
    {"ISO-8859-15", 28605, Recovery::single_byte, 1, 0, 0},    {"KOI8-R", 20866, Recovery::single_byte, 1, 0, 0},
    {"KOI8-U", 21866, Recovery::single_byte, 1, 0, 0},         {"macintosh", 10000, Recovery::single_byte, 1, 0, 0},
    {"windows-874", 874, Recovery::single_byte, 1, 0, 0},      {"windows-1250", 1250, Recovery::single_byte, 1, 0, 0},
    {"windows-1251", 1251, Recovery::single_byte, 1, 0, 0},    {"windows-1252", 1252, Recovery::single_byte, 1, 0, 0},
    {"windows-1253", 1253, Recovery::single_byte, 1, 0, 0},    {"windows-1254", 1254, Recovery::single_byte, 1, 0, 0},
    {"windows-1255", 1255, Recovery::single_byte, 1, 0, 0},    {"windows-1256", 1256, Recovery::single_byte, 1, 0, 0},
    {"windows-1257", 1257, Recovery::single_byte, 1, 0, 0},    {"windows-1258", 1258, Recovery::single_byte, 1, 0, 0},
    {"x-mac-cyrillic", 10007, Recovery::single_byte, 1, 0, 0}, {"Shift_JIS", 932, Recovery::double_byte, 2, 0x81, 0xFC},
    {"EUC-JP", 20932, Recovery::double_byte, 3, 0x8E, 0xFE},   {"GBK", 54936, Recovery::double_byte, 4, 0x81, 0xFE},
    {"gb18030", 54936, Recovery::double_byte, 4, 0x81, 0xFE},  {"Big5", 950, Recovery::double_byte, 2, 0x81, 0xFE},
    {"EUC-KR", 949, Recovery::double_byte, 2, 0x81, 0xFE},
});

// The UTF-16 of `bytes` when every byte of it decodes; nothing at the first byte that does not.
std::optional<std::wstring> decode_strictly(UINT code_page, std::string_view bytes) {
    // MultiByteToWideChar returns 0 for a length of zero, which would read as a failure below.
    if (bytes.empty()) {
        return std::wstring();
    }
    const int length = static_cast<int>(bytes.size());
    // With no output buffer the call only counts the UTF-16 units. MB_ERR_INVALID_CHARS makes it
    // fail on a bad sequence instead of putting in a substitute, and that failure is what sends
    // the caller to recovery.
    const int needed = ::MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
    if (needed <= 0) {
        return std::nullopt;
    }
    // The count holds no terminator, because the input length is given explicitly.
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    ::MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(), length, wide.data(), needed);
    return wide;
}

// Character by character: the shortest prefix that decodes is one character, and a position where none does is
// recovered from.
std::string decode_with_recovery(std::string_view bytes, const Converter& converter) {
    std::string out;
    std::string_view rest = bytes;
    while (!rest.empty()) {
        bool decoded = false;
        // In Shift_JIS, 0x82 0xA0 fails at length 1, a lead byte alone, and decodes at length 2 to
        // U+3042. The limit by the remaining size keeps a character cut off at the end from being
        // read past it.
        for (std::size_t length = 1; length <= std::min(converter.longest, rest.size()); ++length) {
            if (const auto wide = decode_strictly(converter.code_page, rest.substr(0, length))) {
                out += utf16_to_utf8(*wide);
                rest.remove_prefix(length);
                decoded = true;
                break;
            }
        }
        if (!decoded) {
            // At least one byte is taken each time, so the loop ends. If 0x81 0x20 does not decode
            // as Shift_JIS, U+FFFD stands for 0x81 alone and the space is read again on the next
            // turn.
            rest.remove_prefix(recover_undecodable(
                out, rest, {converter.encoding, converter.recovery, converter.lead_first, converter.lead_last}));
        }
    }
    return out;
}

}  // namespace

std::optional<std::string> convert_to_utf8(std::string_view bytes, std::string_view encoding_name) {
    const Converter* converter = nullptr;
    // Names must match exactly, letter case included.
    for (const auto& candidate : CONVERTERS) {
        if (candidate.encoding == encoding_name) {
            converter = &candidate;
        }
    }
    // A listed code page may still be absent from the system. The null check has to come first, as
    // the second test reads the row.
    if (converter == nullptr || ::IsValidCodePage(converter->code_page) == 0) {
        return std::nullopt;
    }
    // Most texts decode whole; only a text with a broken character is taken apart.
    if (const auto wide = decode_strictly(converter->code_page, bytes)) {
        return utf16_to_utf8(*wide);
    }
    return decode_with_recovery(bytes, *converter);
}

}  // namespace zanfer::platform
