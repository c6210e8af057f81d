// A read-only JSON tree for strict record decoding: unlike a general document it keeps
// repeated keys and tells integers from numbers written with a fraction or exponent.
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
    std::string text;                  // Kind::string, escapes resolved
    std::vector<JsonNode> items;       // Kind::array
    std::vector<JsonMember> members;   // Kind::object, in order, repeats kept
};

struct JsonMember {
    std::string key;
    JsonNode value;
};

// Nothing for text that is not exactly one JSON value (white space around it allowed).
// Integers beyond 64 bits arrive as Kind::floating, as do all fractions and exponents.
std::optional<JsonNode> parse_json_tree(std::string_view text);

}  // namespace zanfer::api
