// A read-only JSON tree for strict record decoding: unlike a general document it keeps repeated keys and tells
// integers from numbers written with a fraction or exponent. Every answer is read into it once, by the reader
// that also words the upload's syntax errors (json_scanner.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zanfer::api {

struct JsonMember;

struct JsonNode {
    enum class Kind { null, boolean, unsigned_integer, negative_integer, floating, string, array, object };

    Kind kind = Kind::null;
    bool boolean = false;
    std::uint64_t unsigned_value = 0;  // Kind::unsigned_integer
    std::int64_t negative_value = 0;   // Kind::negative_integer (below zero, fits 64 bits)
    double floating_value = 0;         // Kind::floating, correctly rounded (a value too small for a double is 0)
    std::string text;                  // Kind::string, escapes resolved
    std::vector<JsonNode> items;       // Kind::array
    std::vector<JsonMember> members;   // Kind::object, in order, repeats kept

    bool operator==(const JsonNode&) const = default;
};

struct JsonMember {
    std::string key;
    JsonNode value;

    bool operator==(const JsonMember&) const = default;
};

// A text read as one JSON value (white space around it allowed).
struct JsonReading {
    // The value; missing when there is a syntax error, and when a number the syntax lets pass lies beyond the
    // largest double once correctly rounded.
    std::optional<JsonNode> tree;
    // Where and why reading stopped, as json_syntax_error words it; nothing for one well-formed value.
    std::optional<std::string> syntax_error;
};

JsonReading read_json(std::string_view text);

// The tree alone. Integers beyond 64 bits arrive as Kind::floating, as do all fractions and exponents.
std::optional<JsonNode> parse_json_tree(std::string_view text);

}  // namespace zanfer::api
