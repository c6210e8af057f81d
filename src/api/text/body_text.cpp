#include "api/text/body_text.h"

#include "api/text/charset_label.h"
#include "api/text/content_type.h"
#include "api/text/iso2022jp.h"
#include "platform/text/charset.h"
#include "platform/text/utf.h"

#include <optional>

namespace zanfer::api {
namespace {

// The encoding announced by a byte-order mark, and the mark's length.
struct Bom {
    std::string_view encoding;
    std::size_t length;
};

std::optional<Bom> sniff_bom(std::string_view body) {
    if (body.starts_with("\xEF\xBB\xBF")) {
        return Bom{"UTF-8", 3};
    }
    if (body.starts_with("\xFF\xFE")) {
        return Bom{"UTF-16LE", 2};
    }
    if (body.starts_with("\xFE\xFF")) {
        return Bom{"UTF-16BE", 2};
    }
    return std::nullopt;
}

// Bytes 0x80-0xFF go to a private-use block, so binary data survives a round trip.
std::string decode_user_defined(std::string_view bytes) {
    std::string out;
    for (const char raw : bytes) {
        const auto b = static_cast<unsigned char>(raw);
        platform::append_utf8(out, b < 0x80 ? char32_t{b} : char32_t{0xF780U + b - 0x80U});
    }
    return out;
}

// UTF-16 code units from pairs of bytes; a byte left over at the end and a lead surrogate still waiting there make
// one U+FFFD together.
std::string decode_utf16(std::string_view bytes, bool big_endian) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    platform::Utf16Decoder decoder(out);
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        decoder.put(static_cast<char16_t>(big_endian ? (first << 8U) | second : (second << 8U) | first));
    }
    if (!decoder.finish() && i < bytes.size()) {
        out += platform::REPLACEMENT_UTF8;
    }
    return out;
}

std::string decode(std::string_view bytes, std::string_view encoding) {
    if (encoding == "UTF-8") {
        return platform::decode_utf8(bytes);
    }
    if (encoding == "UTF-16LE" || encoding == "UTF-16BE") {
        return decode_utf16(bytes, encoding == "UTF-16BE");
    }
    if (encoding == "ISO-2022-JP") {
        return decode_iso2022jp(bytes);
    }
    if (encoding == "x-user-defined") {
        return decode_user_defined(bytes);
    }
    if (encoding == "replacement") {
        // Encodings that were used to smuggle markup past filters: never decoded.
        return bytes.empty() ? std::string{} : std::string{platform::REPLACEMENT_UTF8};
    }
    if (auto text = platform::convert_to_utf8(bytes, encoding)) {
        return std::move(*text);
    }
    return platform::decode_utf8(bytes);
}

}  // namespace

std::string decode_body_text(std::string_view body, std::string_view content_type) {
    if (const auto bom = sniff_bom(body)) {
        return decode(body.substr(bom->length), bom->encoding);
    }
    std::string_view encoding = "UTF-8";
    if (const auto label = charset_parameter(content_type)) {
        encoding = encoding_for_label(*label).value_or("UTF-8");
    }
    return decode(body, encoding);
}

}  // namespace zanfer::api
