// Numbers for the JSON reader (json_scanner.h): where their grammar ends and whether their magnitude fits a double,
// decided as the upload's reader decides it, and then the value the tree holds.
#include "api/json/json_scanner.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

namespace zanfer::api::json_scan {
namespace {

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

// Whether a number that no double holds (std::from_chars says so for both ends) lies beyond the largest double
// rather than below the smallest one: whether its first significant digit stands at the units or above, once the
// exponent is applied. No number in between is out of a double's range.
bool beyond_largest_double(std::string_view number) {
    const std::size_t exponent_at = number.find_first_of("eE");
    const std::string_view digits = number.substr(0, exponent_at);
    const std::size_t first = digits.find_first_of("123456789");
    if (first == std::string_view::npos) {
        return false;
    }
    const std::size_t point = std::min(digits.find('.'), digits.size());
    // The power of ten of the first significant digit: 2 in "123", -3 in "0.001".
    std::int64_t order =
        first < point ? static_cast<std::int64_t>(point - first) - 1 : -static_cast<std::int64_t>(first - point);
    if (exponent_at != std::string_view::npos) {
        std::string_view exponent = number.substr(exponent_at + 1);
        const bool negative = exponent.starts_with('-');
        if (negative || exponent.starts_with('+')) {
            exponent.remove_prefix(1);
        }
        // Far past either end of a double's range once this large.
        constexpr std::int64_t FAR = 1'000'000;
        std::int64_t value = 0;
        for (const char digit : exponent) {
            value = std::min(FAR, value * 10 + (digit - '0'));
        }
        order += negative ? -value : value;
    }
    return order >= 0;
}

}  // namespace

// Integers that fit 64 bits are kept as integers, as the records need them; "-0" is the unsigned zero. Any other
// number is a double, correctly rounded.
void Scanner::take_number(JsonNode& out, std::string_view number) {
    const char* const begin = number.data();
    const char* const end = begin + number.size();
    if (number.find_first_of(".eE") == std::string_view::npos) {
        if (number.starts_with('-')) {
            std::int64_t value = 0;
            if (std::from_chars(begin, end, value).ec == std::errc{}) {
                out.kind = value < 0 ? JsonNode::Kind::negative_integer : JsonNode::Kind::unsigned_integer;
                out.negative_value = value < 0 ? value : 0;
                return;
            }
        } else if (std::from_chars(begin, end, out.unsigned_value).ec == std::errc{}) {
            out.kind = JsonNode::Kind::unsigned_integer;
            return;
        }
    }
    out.kind = JsonNode::Kind::floating;
    if (std::from_chars(begin, end, out.floating_value).ec == std::errc::result_out_of_range) {
        if (beyond_largest_double(number)) {
            number_beyond_double_ = true;
        }
        out.floating_value = number.starts_with('-') ? -0.0 : 0.0;
    }
}

// After an optional minus sign, which never matters for the outcome. The significand
// is kept in 64 bits; digits that do not fit only scale the exponent.
Outcome Scanner::scan_number() {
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

Outcome Scanner::scan_number_tail(std::uint64_t significand) {
    const int c = peek();
    if (c == '.') {
        return scan_fraction(significand, 0);
    }
    if (c == 'e' || c == 'E') {
        return scan_exponent(significand, 0);
    }
    return std::nullopt;
}

Outcome Scanner::scan_long_integer(std::uint64_t significand) {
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

Outcome Scanner::scan_fraction(std::uint64_t significand, std::int32_t exponent_before_point) {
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

Outcome Scanner::scan_exponent(std::uint64_t significand, std::int32_t starting_exponent) {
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
Outcome Scanner::check_range(std::uint64_t significand, std::int64_t exponent) const {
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

}  // namespace zanfer::api::json_scan
