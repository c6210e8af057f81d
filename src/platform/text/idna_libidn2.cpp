#include <idn2.h>

#include <memory>

#include "platform/text/idna.h"

namespace zanfer::platform {
namespace {

struct Idn2Deleter {
    void operator()(char* text) const { idn2_free(text); }
};

}  // namespace

std::optional<std::string> idna_label_to_ascii(std::string_view label) {
    // libidn2 takes a C string: a NUL inside would cut the label short.
    if (label.empty() || label.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    char* converted = nullptr;
    const std::string input(label);
    const int status = idn2_to_ascii_8z(input.c_str(), &converted, IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL);
    const std::unique_ptr<char, Idn2Deleter> owned(converted);
    if (status != IDN2_OK || !owned) {
        return std::nullopt;
    }
    return std::string(owned.get());
}

}  // namespace zanfer::platform
