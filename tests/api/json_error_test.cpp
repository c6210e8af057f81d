/*
 * Runs json_syntax_error over tables of texts: it gives nothing for a text that is one valid JSON
 * value, and otherwise a message ending in a line and column. The accepted table holds the edges
 * of the grammar and the number range, the failing one pairs each text with its exact message.
 * Both meet at the nesting limit, where 127 lists pass and the 128th opening bracket fails.
 */
#include "api/json/json_error.h"

#include <gtest/gtest.h>

#include <string>

namespace zanfer::api {
namespace {

// Makes `depth` lists inside each other, the innermost empty: 2 gives "[[]]".
std::string nested_lists(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Some of these look out of range but are not: 18446744073709551616 is one past the largest
// unsigned 64-bit integer, 1.7976931348623157e308 is the largest double, 1e-999 is too small
// rather than too large, and a zero with a huge exponent is still zero.
TEST(JsonSyntaxError, AcceptsExactlyOneValue) {
    const std::string accepted[] = {
        "{\"url\":\"https://example.com/f/abc\"}",
        "  null \r\n\t",
        "[]",
        "{}",
        "[1,-2,3.25,-0,1E5,2.5e-3,true,false,null]",
        "\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\ud83d\\ude00\"",
        "\"日本語\"",
        "18446744073709551616",
        "1.7976931348623157e308",
        "0e999999999999",
        "1e-999",
        nested_lists(127),
    };
    for (const auto& text : accepted) {
        EXPECT_EQ(json_syntax_error(text), std::nullopt) << text;
    }
}

TEST(JsonSyntaxError, WordsEachFailureWithItsPosition) {
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"", "EOF while parsing a value at line 1 column 0"},
        {" \n\t\r ", "EOF while parsing a value at line 2 column 3"},
        {"<html>", "expected value at line 1 column 1"},
        {"{", "EOF while parsing an object at line 1 column 1"},
        {"[", "EOF while parsing a list at line 1 column 1"},
        {"[1,", "EOF while parsing a value at line 1 column 3"},
        {"[1 2]", "expected `,` or `]` at line 1 column 4"},
        {"{\"a\" 1}", "expected `:` at line 1 column 6"},
        {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
        {"{\"a\":1,}", "trailing comma at line 1 column 8"},
        {"[1,]", "trailing comma at line 1 column 4"},
        {"{1:2}", "key must be a string at line 1 column 2"},
        {"tru", "EOF while parsing a value at line 1 column 3"},
        {"nul", "EOF while parsing a value at line 1 column 3"},
        {"trux", "expected ident at line 1 column 4"},
        {"\"abc", "EOF while parsing a string at line 1 column 4"},
        {"\"\\q\"", "invalid escape at line 1 column 3"},
        {"\"\\u12\"", "EOF while parsing a string at line 1 column 6"},
        {"\"\\ud800\"", "unexpected end of hex escape at line 1 column 8"},
        {"\"\\ud800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
        {"\"\\udc00\"", "lone leading surrogate in hex escape at line 1 column 7"},
        {"\"a\x02z\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
        {"\"a\nb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
        {"1e999", "number out of range at line 1 column 5"},
        {"1.8e308", "number out of range at line 1 column 7"},
        {"1e99999999999", "number out of range at line 1 column 12"},
        {"-", "EOF while parsing a value at line 1 column 1"},
        {"-x", "invalid number at line 1 column 2"},
        {"01", "invalid number at line 1 column 2"},
        {"1.", "EOF while parsing a value at line 1 column 2"},
        {"1.x", "invalid number at line 1 column 3"},
        {"1ex", "invalid number at line 1 column 3"},
        {"{\"url\":\"x\"} junk", "trailing characters at line 1 column 13"},
        {"true false", "trailing characters at line 1 column 6"},
        {"{\n  \"a\": 1,\n  \"b\": tru\n}", "expected ident at line 4 column 0"},
        {"[\n1,\n2\n,]", "trailing comma at line 4 column 2"},
        {"[\"日本\",\n \"語\" 1]", "expected `,` or `]` at line 2 column 8"},
        {"\"日本語\" x", "trailing characters at line 1 column 13"},
        {nested_lists(128), "recursion limit exceeded at line 1 column 128"},
        {std::string(200, '['), "recursion limit exceeded at line 1 column 128"},
    };
    // The whole message is compared, so a change of wording or of position fails the row. The 200
    // unclosed brackets show that depth is checked on opening: the limit is reported at 128, not
    // the end of the text.
    for (const auto& c : cases) {
        EXPECT_EQ(json_syntax_error(c.text), c.message) << c.text;
    }
}

}  // namespace
}  // namespace zanfer::api
