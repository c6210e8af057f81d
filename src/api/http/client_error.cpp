/*
 * Builds the one-line message for a client failure by joining a fixed phrase for its kind with the
 * request URL, if there is one.
 */
#include "api/http/client_error.h"

namespace zanfer::api {
namespace {

std::string_view kind_text(ClientErrorKind kind) {
    switch (kind) {
        case ClientErrorKind::Builder:
            return "builder error";
        case ClientErrorKind::Send:
            return "error sending request";
        case ClientErrorKind::Body:
            return "request or response body error";
        case ClientErrorKind::Decode:
            return "error decoding response body";
        case ClientErrorKind::Redirect:
            return "error following redirect";
        case ClientErrorKind::TooLarge:
            return "response body too large";
    }
    // Reached just for a value outside the enumerators; with no default case, compilers can warn
    // when a new kind lacks its text.
    return "error sending request";
}

}  // namespace

std::string describe_client_error(ClientErrorKind kind, std::string_view url) {
    std::string text(kind_text(kind));
    if (!url.empty()) {
        text.append(" for url (").append(url).append(")");
    }
    return text;
}

}  // namespace zanfer::api
