// The JSON reader behind read_json (json_tree.h) and json_syntax_error (json_error.h), shared by the files of its
// grammar: json_scanner.cpp reads values, lists, objects and strings, json_number_scan.cpp numbers, and
// json_error.cpp words where the reader stopped. Nothing outside them and json_tree.cpp uses it.
//
// A malformed success answer to an upload is reported with a fixed set of descriptions and the line and column at
// which reading gave up. No general-purpose parser words its errors that way or stops at the same byte, so this is
// a reader of its own. It makes the same decisions in the same order (which byte is looked at, which is consumed)
// as the reader those messages come from, so the first error found and its position are the expected ones, and
// it builds the tree as it goes, so every answer is read once.
//
// Two kinds of position exist: an error raised on a consumed byte reports the bytes consumed so far; one raised on
// a byte merely looked at counts that byte as well.
#pragma once

#include "api/json/json_tree.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zanfer::api::json_scan {

enum class Code {
    eof_list,
    eof_object,
    eof_string,
    eof_value,
    expected_colon,
    expected_list_comma_or_end,
    expected_object_comma_or_end,
    expected_ident,
    expected_value,
    invalid_escape,
    invalid_number,
    number_out_of_range,
    invalid_unicode_code_point,
    control_character,
    key_must_be_a_string,
    lone_leading_surrogate,
    trailing_comma,
    trailing_characters,
    unexpected_end_of_hex_escape,
    recursion_limit_exceeded,
};

// Where scanning stopped: the number of bytes of the text that count as read.
struct SyntaxError {
    Code code;
    std::size_t offset;
};

using Outcome = std::optional<SyntaxError>;

// Nesting of arrays and objects allowed before giving up (the 128th level fails).
inline constexpr int NESTING_BUDGET = 128;

class Scanner {
  public:
    explicit Scanner(std::string_view text) : text_(text) {}

    // Reads the whole text into `root`, which holds a part of the value when there is an error.
    Outcome scan_document(JsonNode& root);

    // Whether a number the grammar let pass lies beyond the largest double once correctly rounded (the grammar's
    // own range check scales a rounded significand, so it may judge a number right at the edge otherwise).
    bool number_beyond_double() const { return number_beyond_double_; }

  private:
    static constexpr int END = -1;

    static bool is_digit(int c) { return c >= '0' && c <= '9'; }

    int peek() const { return index_ < text_.size() ? static_cast<unsigned char>(text_[index_]) : END; }
    int next() { return index_ < text_.size() ? static_cast<unsigned char>(text_[index_++]) : END; }

    // Error about a byte already consumed.
    SyntaxError error(Code code) const { return {code, index_}; }
    // Error about the byte being looked at, which therefore counts as read.
    SyntaxError peek_error(Code code) const { return {code, std::min(text_.size(), index_ + 1)}; }

    int skip_white_space() {
        while (true) {
            const int c = peek();
            if (c != ' ' && c != '\n' && c != '\t' && c != '\r') {
                return c;
            }
            ++index_;
        }
    }

    // json_scanner.cpp
    Outcome scan_value(JsonNode& out);
    Outcome scan_ident(std::string_view rest);
    template <typename ScanItem>
    Outcome scan_sequence(int close, Code eof, Code expected_comma_or_end, ScanItem scan_item);
    Outcome scan_list_items(std::vector<JsonNode>& items);
    Outcome scan_object_members(std::vector<JsonMember>& members);
    Outcome scan_string(std::string& out);
    Outcome scan_escape(std::string& out);
    Outcome scan_hex_unit(std::uint32_t& unit);

    // json_number_scan.cpp
    Outcome scan_number();
    // The value of a number the grammar has read, its text from the optional minus sign on.
    void take_number(JsonNode& out, std::string_view number);
    Outcome scan_number_tail(std::uint64_t significand);
    Outcome scan_long_integer(std::uint64_t significand);
    Outcome scan_fraction(std::uint64_t significand, std::int32_t exponent_before_point);
    Outcome scan_exponent(std::uint64_t significand, std::int32_t starting_exponent);
    Outcome check_range(std::uint64_t significand, std::int64_t exponent) const;

    std::string_view text_;
    std::size_t index_ = 0;
    int nesting_budget_ = NESTING_BUDGET;
    bool number_beyond_double_ = false;
};

// The reader's own words for where it stopped: e.g. "EOF while parsing a value at line 1 column 0" (json_error.cpp).
std::string describe_syntax_error(std::string_view text, SyntaxError error);

}  // namespace zanfer::api::json_scan
