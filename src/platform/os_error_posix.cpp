#include "platform/os_error.h"

#include <array>
#include <cstring>

namespace zanfer::platform {
namespace {

// strerror_r comes in two flavours with one name: the XSI one fills the buffer and
// returns a status, the GNU one returns a pointer that may or may not be the
// buffer. Overloading on the return type picks the right reading of either.
[[maybe_unused]] std::string strerror_result(int status, const char* buffer) {
    if (status != 0) {
        return {};
    }
    return buffer;
}

[[maybe_unused]] std::string strerror_result(const char* text, const char* /*buffer*/) {
    return text != nullptr ? std::string(text) : std::string();
}

}  // namespace

std::string os_error_text(int code) {
    std::array<char, 256> buffer{};
    std::string text = strerror_result(strerror_r(code, buffer.data(), buffer.size()), buffer.data());
    if (text.empty()) {
        text = "Unknown error " + std::to_string(code);
    }
    return text;
}

std::string describe_os_error(int code) { return os_error_text(code) + " (os error " + std::to_string(code) + ")"; }

}  // namespace zanfer::platform
