// The texts a user reads when the HTTP client itself fails.
#pragma once

#include <string>
#include <string_view>

namespace zanfer::api {

enum class ClientErrorKind {
    Builder,   // "builder error"
    Send,      // "error sending request"
    Body,      // "request or response body error"
    Decode,    // "error decoding response body"
    Redirect,  // "error following redirect"
    TooLarge,  // "response body too large"
};

// The kind's text, followed by " for url (" + url + ")" when the failure is tied to a request URL.
std::string describe_client_error(ClientErrorKind kind, std::string_view url = {});

}  // namespace zanfer::api
