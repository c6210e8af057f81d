// ISO-2022-JP, the escape-switched encoding of Japanese mail and old web pages.
#pragma once

#include <string>
#include <string_view>

namespace zanfer::api {

// ISO-2022-JP bytes to UTF-8, with the browsers' rules for what is an error
// (each one becomes U+FFFD). JIS X 0208 characters are looked up through the
// platform's EUC-JP table, which shares their code points.
std::string decode_iso2022jp(std::string_view bytes);

}  // namespace zanfer::api
