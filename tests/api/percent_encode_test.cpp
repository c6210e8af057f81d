/*
 * Checks percent_encode by table: letters, digits and "-._~" stay, while the other bytes tried
 * become '%' and two uppercase hex digits, so 資 turns into %E8%B3%87.
 */
#include "api/http/percent_encode.h"

#include <gtest/gtest.h>

namespace zanfer::api {
namespace {

TEST(PercentEncode, EncodesEverythingButTheUnreservedSet) {
    const struct {
        std::string_view input;
        std::string_view expected;
    } cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b+c.txt", "a%20b%2Bc.txt"},
        {"dir/file", "dir%2Ffile"},
        {"資料.pdf", "%E8%B3%87%E6%96%99.pdf"},
        {"100%\r\n", "100%25%0D%0A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(percent_encode(c.input), c.expected) << c.input;
    }
}

}  // namespace
}  // namespace zanfer::api
