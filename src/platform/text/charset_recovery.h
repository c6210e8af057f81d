// How the legacy-charset decoders go on after a byte sequence the system's table cannot decode. Browsers' tables
// differ from the C library's and from Windows' code pages in a few places; both decoders follow these rules, so
// the two platforms resume at the same bytes with the same replacement.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zanfer::platform {

enum class Recovery {
    // Bytes 0x80-0x9F that the system table leaves undefined stand for the C1 control of the same value
    // (windows-1252's 0x81, 0x8D, 0x8F, 0x90, 0x9D).
    single_byte,
    // A lead byte followed by a non-ASCII byte is one broken character; an ASCII byte after a lead is read again
    // on its own.
    double_byte,
};

struct RecoveryRule {
    std::string_view encoding;  // WHATWG name
    Recovery recovery;
    unsigned char lead_first;  // lead byte range of a double-byte encoding
    unsigned char lead_last;
};

// Appends what stands for the undecodable sequence at the start of `rest` (not empty) and returns how many bytes
// it takes up.
std::size_t recover_undecodable(std::string& out, std::string_view rest, const RecoveryRule& rule);

}  // namespace zanfer::platform
