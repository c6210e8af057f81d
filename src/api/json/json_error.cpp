#include "api/json/json_error.h"

#include "core/unicode_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

// A malformed success answer to an upload is reported with a fixed set of descriptions
// and the line and column at which reading gave up. No general-purpose parser words its
// errors that way or stops at the same byte, so this is a syntax scanner of its own. It
// builds no values; it only makes the same decisions in the same order (which byte is
// looked at, which is consumed) as the reader those messages come from, so the first
// error found and its position are the expected ones.
//
// Two kinds of position exist: an error raised on a consumed byte reports the bytes
// consumed so far; one raised on a byte merely looked at counts that byte as well.

namespace zanfer::api {
namespace {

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

std::string_view describe(Code code) {
    switch (code) {
        case Code::eof_list:
            return "EOF while parsing a list";
        case Code::eof_object:
            return "EOF while parsing an object";
        case Code::eof_string:
            return "EOF while parsing a string";
        case Code::eof_value:
            return "EOF while parsing a value";
        case Code::expected_colon:
            return "expected `:`";
        case Code::expected_list_comma_or_end:
            return "expected `,` or `]`";
        case Code::expected_object_comma_or_end:
            return "expected `,` or `}`";
        case Code::expected_ident:
            return "expected ident";
        case Code::expected_value:
            return "expected value";
        case Code::invalid_escape:
            return "invalid escape";
        case Code::invalid_number:
            return "invalid number";
        case Code::number_out_of_range:
            return "number out of range";
        case Code::invalid_unicode_code_point:
            return "invalid unicode code point";
        case Code::control_character:
            return "control character (\\u0000-\\u001F) found while parsing a string";
        case Code::key_must_be_a_string:
            return "key must be a string";
        case Code::lone_leading_surrogate:
            return "lone leading surrogate in hex escape";
        case Code::trailing_comma:
            return "trailing comma";
        case Code::trailing_characters:
            return "trailing characters";
        case Code::unexpected_end_of_hex_escape:
            return "unexpected end of hex escape";
        case Code::recursion_limit_exceeded:
            return "recursion limit exceeded";
    }
    return {};
}

// Where scanning stopped: the number of bytes of the text that count as read.
struct SyntaxError {
    Code code;
    std::size_t offset;
};

using Outcome = std::optional<SyntaxError>;

// Nesting of arrays and objects allowed before giving up (the 128th level fails).
constexpr int NESTING_BUDGET = 128;

constexpr std::uint64_t U64_MAX = std::numeric_limits<std::uint64_t>::max();
constexpr std::int32_t I32_MAX = std::numeric_limits<std::int32_t>::max();

// Correctly rounded 1e0 .. 1e308, the factors a decimal exponent is applied with.
const std::array<double, 309>& powers_of_ten() {
    static const std::array<double, 309> table = [] {
        std::array<double, 309> powers{};
        for (std::size_t i = 0; i < powers.size(); ++i) {
            const std::string literal = "1e" + std::to_string(i);
            std::from_chars(literal.data(), literal.data() + literal.size(), powers[i]);
        }
        return powers;
    }();
    return table;
}

bool is_digit(int c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

class Scanner {
  public:
    explicit Scanner(std::string_view text) : text_(text) {}

    Outcome scan_document() {
        if (auto error = scan_value()) {
            return error;
        }
        if (skip_white_space() != END) {
            return peek_error(Code::trailing_characters);
        }
        return std::nullopt;
    }

  private:
    static constexpr int END = -1;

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

    Outcome scan_value() {
        const int c = skip_white_space();
        switch (c) {
            case END:
                return peek_error(Code::eof_value);
            case 'n':
                ++index_;
                return scan_ident("ull");
            case 't':
                ++index_;
                return scan_ident("rue");
            case 'f':
                ++index_;
                return scan_ident("alse");
            case '-':
                ++index_;
                return scan_number();
            case '"':
                ++index_;
                return scan_string();
            case '[':
            case '{': {
                if (--nesting_budget_ == 0) {
                    return peek_error(Code::recursion_limit_exceeded);
                }
                ++index_;
                Outcome outcome = c == '[' ? scan_list_items() : scan_object_members();
                ++nesting_budget_;
                return outcome;
            }
            default:
                if (is_digit(c)) {
                    return scan_number();
                }
                return peek_error(Code::expected_value);
        }
    }

    Outcome scan_ident(std::string_view rest) {
        for (const char expected : rest) {
            const int c = next();
            if (c == END) {
                return error(Code::eof_value);
            }
            if (c != static_cast<unsigned char>(expected)) {
                return error(Code::expected_ident);
            }
        }
        return std::nullopt;
    }

    // The items of a list or the members of an object, after the opening bracket or brace, up to and including
    // the closing one. Both share the same comma rules; `scan_item` reads one element starting at byte `c`.
    template <typename ScanItem>
    Outcome scan_sequence(int close, Code eof, Code expected_comma_or_end, ScanItem scan_item) {
        bool first = true;
        while (true) {
            int c = skip_white_space();
            if (c == close) {
                break;
            }
            if (c == ',' && !first) {
                ++index_;
                c = skip_white_space();
            } else if (c == END) {
                return peek_error(eof);
            } else if (first) {
                first = false;
            } else {
                return peek_error(expected_comma_or_end);
            }
            if (c == close) {
                return peek_error(Code::trailing_comma);
            }
            if (c == END) {
                return peek_error(Code::eof_value);
            }
            if (auto error = scan_item(c)) {
                return error;
            }
        }
        ++index_;
        return std::nullopt;
    }

    Outcome scan_list_items() {
        return scan_sequence(']', Code::eof_list, Code::expected_list_comma_or_end,
                             [this](int) { return scan_value(); });
    }

    Outcome scan_object_members() {
        return scan_sequence('}', Code::eof_object, Code::expected_object_comma_or_end, [this](int c) -> Outcome {
            if (c != '"') {
                return peek_error(Code::key_must_be_a_string);
            }
            ++index_;
            if (auto error = scan_string()) {
                return error;
            }
            c = skip_white_space();
            if (c == END) {
                return peek_error(Code::eof_object);
            }
            if (c != ':') {
                return peek_error(Code::expected_colon);
            }
            ++index_;
            return scan_value();
        });
    }

    // After the opening quotation mark, up to and including the closing one.
    Outcome scan_string() {
        bool valid_text = true;
        std::size_t segment_start = index_;
        while (true) {
            const int c = next();
            if (c == END) {
                return error(Code::eof_string);
            }
            if (c == '"' || c == '\\') {
                valid_text = valid_text && is_valid_utf8(text_.substr(segment_start, index_ - 1 - segment_start));
                if (c == '"') {
                    break;
                }
                if (auto error = scan_escape()) {
                    return error;
                }
                segment_start = index_;
            } else if (c < 0x20) {
                return error(Code::control_character);
            }
        }
        // Raw bytes are only judged once the string is complete.
        if (!valid_text) {
            return error(Code::invalid_unicode_code_point);
        }
        return std::nullopt;
    }

    // After the backslash.
    Outcome scan_escape() {
        const int c = next();
        switch (c) {
            case END:
                return error(Code::eof_string);
            case '"':
            case '\\':
            case '/':
            case 'b':
            case 'f':
            case 'n':
            case 'r':
            case 't':
                return std::nullopt;
            case 'u':
                break;
            default:
                return error(Code::invalid_escape);
        }
        std::uint32_t unit = 0;
        if (auto error = scan_hex_unit(unit)) {
            return error;
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return error(Code::lone_leading_surrogate);
        }
        if (unit < 0xD800 || unit > 0xDBFF) {
            return std::nullopt;
        }

        // A leading surrogate must be followed at once by an escaped trailing one.
        for (const int expected : {int{'\\'}, int{'u'}}) {
            const int following = peek();
            if (following == END) {
                return error(Code::eof_string);
            }
            ++index_;
            if (following != expected) {
                return error(Code::unexpected_end_of_hex_escape);
            }
        }
        std::uint32_t trailing = 0;
        if (auto error = scan_hex_unit(trailing)) {
            return error;
        }
        if (trailing < 0xDC00 || trailing > 0xDFFF) {
            return error(Code::lone_leading_surrogate);
        }
        return std::nullopt;
    }

    // Four hex digits, consumed as a block before they are judged.
    Outcome scan_hex_unit(std::uint32_t& unit) {
        if (text_.size() - index_ < 4) {
            index_ = text_.size();
            return error(Code::eof_string);
        }
        bool valid = true;
        for (int k = 0; k < 4; ++k) {
            const int digit = hex_value(text_[index_++]);
            valid = valid && digit >= 0;
            unit = (unit << 4U) | static_cast<std::uint32_t>(digit & 0xF);
        }
        if (!valid) {
            return error(Code::invalid_escape);
        }
        return std::nullopt;
    }

    // After an optional minus sign, which never matters for the outcome. The significand
    // is kept in 64 bits; digits that do not fit only scale the exponent.
    Outcome scan_number() {
        const int c = next();
        if (c == END) {
            return error(Code::eof_value);
        }
        if (c == '0') {
            if (is_digit(peek())) {
                return peek_error(Code::invalid_number);
            }
            return scan_number_tail(0);
        }
        if (!is_digit(c)) {
            return error(Code::invalid_number);
        }
        auto significand = static_cast<std::uint64_t>(c - '0');
        while (is_digit(peek())) {
            const auto digit = static_cast<std::uint64_t>(peek() - '0');
            if (significand > (U64_MAX - digit) / 10) {
                return scan_long_integer(significand);
            }
            ++index_;
            significand = significand * 10 + digit;
        }
        return scan_number_tail(significand);
    }

    Outcome scan_number_tail(std::uint64_t significand) {
        const int c = peek();
        if (c == '.') {
            return scan_fraction(significand, 0);
        }
        if (c == 'e' || c == 'E') {
            return scan_exponent(significand, 0);
        }
        return std::nullopt;
    }

    Outcome scan_long_integer(std::uint64_t significand) {
        std::int32_t exponent = 0;
        while (is_digit(peek())) {
            ++index_;
            ++exponent;
        }
        const int c = peek();
        if (c == '.') {
            return scan_fraction(significand, exponent);
        }
        if (c == 'e' || c == 'E') {
            return scan_exponent(significand, exponent);
        }
        return check_range(significand, exponent);
    }

    Outcome scan_fraction(std::uint64_t significand, std::int32_t exponent_before_point) {
        ++index_;
        std::int32_t exponent_after_point = 0;
        while (is_digit(peek())) {
            const auto digit = static_cast<std::uint64_t>(peek() - '0');
            if (significand > (U64_MAX - digit) / 10) {
                // Further fraction digits cannot change the value's magnitude.
                while (is_digit(peek())) {
                    ++index_;
                }
                const int c = peek();
                const std::int32_t exponent = exponent_before_point + exponent_after_point;
                if (c == 'e' || c == 'E') {
                    return scan_exponent(significand, exponent);
                }
                return check_range(significand, exponent);
            }
            ++index_;
            significand = significand * 10 + digit;
            --exponent_after_point;
        }
        if (exponent_after_point == 0) {
            return peek() == END ? peek_error(Code::eof_value) : peek_error(Code::invalid_number);
        }
        const std::int32_t exponent = exponent_before_point + exponent_after_point;
        const int c = peek();
        if (c == 'e' || c == 'E') {
            return scan_exponent(significand, exponent);
        }
        return check_range(significand, exponent);
    }

    Outcome scan_exponent(std::uint64_t significand, std::int32_t starting_exponent) {
        ++index_;
        bool positive_exponent = true;
        if (peek() == '+') {
            ++index_;
        } else if (peek() == '-') {
            ++index_;
            positive_exponent = false;
        }
        const int c = next();
        if (c == END) {
            return error(Code::eof_value);
        }
        if (!is_digit(c)) {
            return error(Code::invalid_number);
        }
        std::int32_t exponent = c - '0';
        while (is_digit(peek())) {
            const std::int32_t digit = peek() - '0';
            ++index_;
            if (exponent > (I32_MAX - digit) / 10) {
                // An exponent beyond 32 bits: zero or vanishingly small stays legal.
                if (significand != 0 && positive_exponent) {
                    return error(Code::number_out_of_range);
                }
                while (is_digit(peek())) {
                    ++index_;
                }
                return std::nullopt;
            }
            exponent = exponent * 10 + digit;
        }
        const std::int64_t total =
            positive_exponent ? std::int64_t{starting_exponent} + exponent : std::int64_t{starting_exponent} - exponent;
        return check_range(significand, total);
    }

    // A number is refused only when its magnitude overflows a double; the sign does
    // not matter and tiny values just become zero.
    Outcome check_range(std::uint64_t significand, std::int64_t exponent) const {
        if (exponent < 0) {
            return std::nullopt;
        }
        const auto value = static_cast<double>(significand);
        const auto& powers = powers_of_ten();
        if (exponent < static_cast<std::int64_t>(powers.size())) {
            const double scaled = value * powers[static_cast<std::size_t>(exponent)];
            if (scaled > std::numeric_limits<double>::max()) {
                return error(Code::number_out_of_range);
            }
            return std::nullopt;
        }
        if (value == 0.0) {
            return std::nullopt;
        }
        return error(Code::number_out_of_range);
    }

    std::string_view text_;
    std::size_t index_ = 0;
    int nesting_budget_ = NESTING_BUDGET;
};

}  // namespace

std::optional<std::string> json_syntax_error(std::string_view text) {
    const Outcome outcome = Scanner(text).scan_document();
    if (!outcome) {
        return std::nullopt;
    }

    std::size_t line = 1;
    std::size_t column = 0;
    for (std::size_t i = 0; i < outcome->offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 0;
        } else {
            ++column;
        }
    }
    std::string message(describe(outcome->code));
    message += " at line " + std::to_string(line) + " column " + std::to_string(column);
    return message;
}

}  // namespace zanfer::api
