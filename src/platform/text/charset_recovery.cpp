#include "platform/text/charset_recovery.h"

#include "platform/text/utf.h"

namespace zanfer::platform {

std::size_t recover_undecodable(std::string& out, std::string_view rest, const RecoveryRule& rule) {
    const auto b = static_cast<unsigned char>(rest[0]);
    // Shift_JIS's 0x80 is a single byte of its own, as in the single-byte charsets.
    if (rule.recovery == Recovery::single_byte || (rule.encoding == "Shift_JIS" && b == 0x80)) {
        if (b >= 0x80 && b <= 0x9F) {
            append_utf8(out, b);  // the C1 control of the same value
        } else {
            out += REPLACEMENT_UTF8;
        }
        return 1;
    }
    out += REPLACEMENT_UTF8;
    const bool is_lead = b >= rule.lead_first && b <= rule.lead_last;
    return is_lead && rest.size() > 1 && static_cast<unsigned char>(rest[1]) >= 0x80 ? 2 : 1;
}

}  // namespace zanfer::platform
