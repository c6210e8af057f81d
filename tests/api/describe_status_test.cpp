/*
 * Checks the text describe_status makes from a status number: the number, a space, then its phrase
 * or "<unknown status code>".
 */
#include "api/text/describe_status.h"

#include <gtest/gtest.h>

namespace zanfer::api {
namespace {

// 418 stands among codes with phrases but must get the unknown marker. The wording is matched
// exactly, so 413 has to read "Payload Too Large".
TEST(DescribeStatus, GivesCodeAndRegisteredPhrase) {
    const struct {
        long status;
        std::string_view expected;
    } cases[] = {
        {100, "100 Continue"},
        {200, "200 OK"},
        {204, "204 No Content"},
        {226, "226 IM Used"},
        {300, "300 Multiple Choices"},
        {308, "308 Permanent Redirect"},
        {400, "400 Bad Request"},
        {403, "403 Forbidden"},
        {404, "404 Not Found"},
        {413, "413 Payload Too Large"},
        {414, "414 URI Too Long"},
        {416, "416 Range Not Satisfiable"},
        {418, "418 <unknown status code>"},
        {422, "422 Unprocessable Entity"},
        {429, "429 Too Many Requests"},
        {451, "451 Unavailable For Legal Reasons"},
        {500, "500 Internal Server Error"},
        {505, "505 HTTP Version Not Supported"},
        {511, "511 Network Authentication Required"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(describe_status(c.status), c.expected);
    }
}

// Covers gaps inside the usual ranges, such as 299 and 306, and numbers outside three digits. 42
// and 1000 are printed as they are, with no padding, cutting or rejection.
TEST(DescribeStatus, MarksCodesWithoutPhraseAsUnknown) {
    const struct {
        long status;
        std::string_view expected;
    } cases[] = {
        {299, "299 <unknown status code>"}, {306, "306 <unknown status code>"}, {599, "599 <unknown status code>"},
        {999, "999 <unknown status code>"}, {42, "42 <unknown status code>"},   {1000, "1000 <unknown status code>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(describe_status(c.status), c.expected);
    }
}

}  // namespace
}  // namespace zanfer::api
