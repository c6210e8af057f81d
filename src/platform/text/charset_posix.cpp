#include "platform/text/charset.h"

#include <iconv.h>

#include <array>
#include <cerrno>

#include "platform/text/charset_recovery.h"
#include "platform/text/utf.h"

namespace zanfer::platform {
namespace {

struct Converter {
    std::string_view encoding;  // WHATWG name
    const char* system_name;    // glibc iconv name
    Recovery recovery;
    unsigned char lead_first;  // lead byte range of a double-byte encoding
    unsigned char lead_last;
};

constexpr auto CONVERTERS = std::to_array<Converter>({
    {"IBM866", "IBM866", Recovery::single_byte, 0, 0},
    {"ISO-8859-2", "ISO-8859-2", Recovery::single_byte, 0, 0},
    {"ISO-8859-3", "ISO-8859-3", Recovery::single_byte, 0, 0},
    {"ISO-8859-4", "ISO-8859-4", Recovery::single_byte, 0, 0},
    {"ISO-8859-5", "ISO-8859-5", Recovery::single_byte, 0, 0},
    {"ISO-8859-6", "ISO-8859-6", Recovery::single_byte, 0, 0},
    {"ISO-8859-7", "ISO-8859-7", Recovery::single_byte, 0, 0},
    {"ISO-8859-8", "ISO-8859-8", Recovery::single_byte, 0, 0},
    {"ISO-8859-8-I", "ISO-8859-8", Recovery::single_byte, 0, 0},
    {"ISO-8859-10", "ISO-8859-10", Recovery::single_byte, 0, 0},
    {"ISO-8859-13", "ISO-8859-13", Recovery::single_byte, 0, 0},
    {"ISO-8859-14", "ISO-8859-14", Recovery::single_byte, 0, 0},
    {"ISO-8859-15", "ISO-8859-15", Recovery::single_byte, 0, 0},
    {"ISO-8859-16", "ISO-8859-16", Recovery::single_byte, 0, 0},
    {"KOI8-R", "KOI8-R", Recovery::single_byte, 0, 0},
    // The web's KOI8-U carries the Belarusian letters of KOI8-RU.
    {"KOI8-U", "KOI8-RU", Recovery::single_byte, 0, 0},
    {"macintosh", "MACINTOSH", Recovery::single_byte, 0, 0},
    {"windows-874", "CP874", Recovery::single_byte, 0, 0},
    {"windows-1250", "CP1250", Recovery::single_byte, 0, 0},
    {"windows-1251", "CP1251", Recovery::single_byte, 0, 0},
    {"windows-1252", "CP1252", Recovery::single_byte, 0, 0},
    {"windows-1253", "CP1253", Recovery::single_byte, 0, 0},
    {"windows-1254", "CP1254", Recovery::single_byte, 0, 0},
    {"windows-1255", "CP1255", Recovery::single_byte, 0, 0},
    {"windows-1256", "CP1256", Recovery::single_byte, 0, 0},
    {"windows-1257", "CP1257", Recovery::single_byte, 0, 0},
    {"windows-1258", "CP1258", Recovery::single_byte, 0, 0},
    {"x-mac-cyrillic", "MAC-CYRILLIC", Recovery::single_byte, 0, 0},
    // The web's Shift_JIS is Microsoft's code page 932 (NEC and IBM extensions,
    // U+FF5E for the wave dash), and its EUC-JP uses the same table.
    {"Shift_JIS", "CP932", Recovery::double_byte, 0x81, 0xFC},
    {"EUC-JP", "EUC-JP-MS", Recovery::double_byte, 0x8E, 0xFE},
    // The web's GBK decoder is the GB18030 one, and its Big5 includes HKSCS.
    {"GBK", "GB18030", Recovery::double_byte, 0x81, 0xFE},
    {"gb18030", "GB18030", Recovery::double_byte, 0x81, 0xFE},
    {"Big5", "BIG5-HKSCS", Recovery::double_byte, 0x81, 0xFE},
    // The web's EUC-KR is Microsoft's code page 949 (Unified Hangul Code).
    {"EUC-KR", "CP949", Recovery::double_byte, 0x81, 0xFE},
});

class IconvHolder {
  public:
    explicit IconvHolder(const char* from) : handle_(iconv_open("UTF-8", from)) {}
    ~IconvHolder() {
        if (valid()) {
            iconv_close(handle_);
        }
    }
    IconvHolder(const IconvHolder&) = delete;
    IconvHolder& operator=(const IconvHolder&) = delete;
    IconvHolder(IconvHolder&&) = delete;
    IconvHolder& operator=(IconvHolder&&) = delete;

    // iconv_open reports failure as (iconv_t)-1.
    // NOLINTNEXTLINE(performance-no-int-to-ptr,cppcoreguidelines-pro-type-reinterpret-cast)
    bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return handle_; }

  private:
    iconv_t handle_;
};

}  // namespace

std::optional<std::string> convert_to_utf8(std::string_view bytes, std::string_view encoding_name) {
    const Converter* converter = nullptr;
    for (const auto& candidate : CONVERTERS) {
        if (candidate.encoding == encoding_name) {
            converter = &candidate;
        }
    }
    if (converter == nullptr) {
        return std::nullopt;
    }
    IconvHolder cd(converter->system_name);
    if (!cd.valid()) {
        return std::nullopt;
    }

    std::string out;
    std::string buffer(4 * bytes.size() + 16, '\0');
    // iconv's input pointer is not const, but the input is only read.
    char* in = const_cast<char*>(bytes.data());  // NOLINT(cppcoreguidelines-pro-type-const-cast)
    std::size_t in_left = bytes.size();
    while (in_left > 0) {
        char* out_ptr = buffer.data();
        std::size_t out_left = buffer.size();
        const std::size_t result = iconv(cd.get(), &in, &in_left, &out_ptr, &out_left);
        out.append(buffer.data(), buffer.size() - out_left);
        if (result != static_cast<std::size_t>(-1)) {
            continue;
        }
        const int error = errno;
        if (error == E2BIG) {
            continue;
        }
        if (error == EINVAL) {
            // A character cut off by the end of the input.
            out += REPLACEMENT_UTF8;
            break;
        }
        const std::size_t skip = recover_undecodable(
            out, std::string_view(in, in_left),
            {converter->encoding, converter->recovery, converter->lead_first, converter->lead_last});
        in += skip;
        in_left -= skip;
        iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    }
    return out;
}

}  // namespace zanfer::platform
