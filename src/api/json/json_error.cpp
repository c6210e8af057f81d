#include "api/json/json_error.h"

#include <string>

#include "api/json/json_scanner.h"
#include "api/json/json_tree.h"

namespace zanfer::api {
namespace {

// The reader's own description of each code.
std::string_view describe(json_scan::Code code) {
    switch (code) {
        case json_scan::Code::eof_list:
            return "EOF while parsing a list";
        case json_scan::Code::eof_object:
            return "EOF while parsing an object";
        case json_scan::Code::eof_string:
            return "EOF while parsing a string";
        case json_scan::Code::eof_value:
            return "EOF while parsing a value";
        case json_scan::Code::expected_colon:
            return "expected `:`";
        case json_scan::Code::expected_list_comma_or_end:
            return "expected `,` or `]`";
        case json_scan::Code::expected_object_comma_or_end:
            return "expected `,` or `}`";
        case json_scan::Code::expected_ident:
            return "expected ident";
        case json_scan::Code::expected_value:
            return "expected value";
        case json_scan::Code::invalid_escape:
            return "invalid escape";
        case json_scan::Code::invalid_number:
            return "invalid number";
        case json_scan::Code::number_out_of_range:
            return "number out of range";
        case json_scan::Code::invalid_unicode_code_point:
            return "invalid unicode code point";
        case json_scan::Code::control_character:
            return "control character (\\u0000-\\u001F) found while parsing a string";
        case json_scan::Code::key_must_be_a_string:
            return "key must be a string";
        case json_scan::Code::lone_leading_surrogate:
            return "lone leading surrogate in hex escape";
        case json_scan::Code::trailing_comma:
            return "trailing comma";
        case json_scan::Code::trailing_characters:
            return "trailing characters";
        case json_scan::Code::unexpected_end_of_hex_escape:
            return "unexpected end of hex escape";
        case json_scan::Code::recursion_limit_exceeded:
            return "recursion limit exceeded";
    }
    return {};
}

}  // namespace

std::optional<std::string> json_syntax_error(std::string_view text) { return read_json(text).syntax_error; }

}  // namespace zanfer::api

namespace zanfer::api::json_scan {

std::string describe_syntax_error(std::string_view text, SyntaxError error) {
    std::size_t line = 1;
    std::size_t column = 0;
    for (std::size_t i = 0; i < error.offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 0;
        } else {
            ++column;
        }
    }
    std::string message(describe(error.code));
    message += " at line " + std::to_string(line) + " column " + std::to_string(column);
    return message;
}

}  // namespace zanfer::api::json_scan
