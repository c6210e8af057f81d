/*
 * Checks that describe_client_error gives a fixed phrase for the kind and adds " for url (...)"
 * after it, and that an empty URL drops this whole suffix, as in plain "builder error".
 */
#include "api/http/client_error.h"

#include <gtest/gtest.h>

namespace zanfer::api {
namespace {

TEST(ClientError, NamesTheKindAndTheUrlWhereThereIsOne) {
    const struct {
        ClientErrorKind kind;
        std::string_view url;
        std::string_view expected;
    } cases[] = {
        {ClientErrorKind::Builder, "", "builder error"},
        {ClientErrorKind::Send, "https://files.test/upload/raw",
         "error sending request for url (https://files.test/upload/raw)"},
        {ClientErrorKind::Body, "https://files.test/myfiles",
         "request or response body error for url (https://files.test/myfiles)"},
        {ClientErrorKind::Decode, "", "error decoding response body"},
        {ClientErrorKind::Redirect, "https://files.test/quota",
         "error following redirect for url (https://files.test/quota)"},
    };
    // Rows have no name; the expected text printed on a mismatch tells them apart.
    for (const auto& c : cases) {
        EXPECT_EQ(describe_client_error(c.kind, c.url), c.expected);
    }
}

}  // namespace
}  // namespace zanfer::api
