// The one JSON reader from any answer body. For every text it gives a tree or a reason, never a crash, and:
//   - a syntax error names a line and column inside the text, and comes without a tree;
//   - a text without a syntax error has a tree, unless one of its numbers lies within rounding of the largest
//     double (the syntax judges the range with a rounded scale, the tree's value is rounded correctly);
//   - a tree nests fewer than the 128 levels the reader allows;
//   - a tree comes only from text that an independent reader (nlohmann's) takes for JSON as well: a round trip
//     alone would not see a reader that takes too much;
//   - a tree written out again (by the writer below, not the program's) reads back to the same tree, repeated keys,
//     integer kinds and exact doubles included.
#include "api/json/json_tree.h"
#include "fuzz/fuzz_check.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

using zanfer::api::JsonMember;
using zanfer::api::JsonNode;

constexpr int NESTING_LIMIT = 128;

// True when some number of the text lies within a few rounding steps of the largest double: there the syntax's
// range check and a correctly rounded value may disagree, and only there.
bool has_number_at_range_edge(std::string_view text) {
    const std::string copy(text);
    bool in_string = false;
    for (std::size_t i = 0; i < copy.size(); ++i) {
        const char c = copy[i];
        if (in_string) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        if (c == '"') {
            in_string = true;
            continue;
        }
        if (c != '-' && (c < '0' || c > '9')) {
            continue;
        }
        char* end = nullptr;
        const long double magnitude = std::fabs(std::strtold(copy.c_str() + i, &end));
        if (end == copy.c_str() + i) {
            continue;
        }
        const auto edge = static_cast<long double>(DBL_MAX);
        if (magnitude > edge * (1 - 1e-14L) && magnitude < edge * (1 + 1e-14L)) {
            return true;
        }
        i = static_cast<std::size_t>(end - copy.c_str()) - 1;
    }
    return false;
}

// Line and column as the message states them.
struct Position {
    std::size_t line;
    std::size_t column;
};

std::optional<Position> position_of(const std::string& message) {
    const std::size_t at = message.rfind(" at line ");
    if (at == std::string::npos) {
        return std::nullopt;
    }
    Position position{};
    if (std::sscanf(message.c_str() + at, " at line %zu column %zu", &position.line, &position.column) != 2) {
        return std::nullopt;
    }
    return position;
}

bool lies_inside(std::string_view text, Position position) {
    std::size_t line = 1;
    std::size_t line_start = 0;
    while (line < position.line) {
        const std::size_t newline = text.find('\n', line_start);
        if (newline == std::string_view::npos) {
            return false;
        }
        line_start = newline + 1;
        ++line;
    }
    const std::size_t line_end = std::min(text.find('\n', line_start), text.size());
    return line >= 1 && position.column <= line_end - line_start;
}

int depth_of(const JsonNode& node) {
    int deepest = 0;
    for (const JsonNode& item : node.items) {
        deepest = std::max(deepest, depth_of(item));
    }
    for (const JsonMember& member : node.members) {
        deepest = std::max(deepest, depth_of(member.value));
    }
    const bool container = node.kind == JsonNode::Kind::array || node.kind == JsonNode::Kind::object;
    return deepest + (container ? 1 : 0);
}

void write_string(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            std::array<char, 8> escape{};
            std::snprintf(escape.data(), escape.size(), "\\u%04x", static_cast<unsigned>(byte));
            out += escape.data();
        } else {
            out += c;
        }
    }
    out += '"';
}

// Compact JSON: the shortest text of each double that reads back to it, always with a fraction or an exponent so
// that it stays a double; repeated keys written as often as they came.
void write(std::string& out, const JsonNode& node) {
    switch (node.kind) {
        case JsonNode::Kind::null:
            out += "null";
            return;
        case JsonNode::Kind::boolean:
            out += node.boolean ? "true" : "false";
            return;
        case JsonNode::Kind::unsigned_integer:
            out += std::to_string(node.unsigned_value);
            return;
        case JsonNode::Kind::negative_integer:
            out += std::to_string(node.negative_value);
            return;
        case JsonNode::Kind::floating: {
            std::array<char, 32> digits{};
            const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), node.floating_value).ptr;
            const std::string_view number(digits.data(), static_cast<std::size_t>(end - digits.data()));
            out += number;
            if (number.find_first_of(".e") == std::string_view::npos) {
                out += ".0";
            }
            return;
        }
        case JsonNode::Kind::string:
            write_string(out, node.text);
            return;
        case JsonNode::Kind::array:
            out += '[';
            for (std::size_t i = 0; i < node.items.size(); ++i) {
                out += i == 0 ? "" : ",";
                write(out, node.items[i]);
            }
            out += ']';
            return;
        case JsonNode::Kind::object:
            out += '{';
            for (std::size_t i = 0; i < node.members.size(); ++i) {
                out += i == 0 ? "" : ",";
                write_string(out, node.members[i].key);
                out += ':';
                write(out, node.members[i].value);
            }
            out += '}';
            return;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const zanfer::api::JsonReading reading = zanfer::api::read_json(text);

    if (reading.syntax_error) {
        const auto position = position_of(*reading.syntax_error);
        FUZZ_CHECK(position && lies_inside(text, *position), *reading.syntax_error);
        FUZZ_CHECK(!reading.tree, *reading.syntax_error);
        return 0;
    }
    if (!reading.tree) {
        FUZZ_CHECK(has_number_at_range_edge(text), "no tree and no syntax error");
        return 0;
    }
    FUZZ_CHECK(depth_of(*reading.tree) < NESTING_LIMIT, "nested too deep");
    FUZZ_CHECK(nlohmann::json::accept(text), "nlohmann refuses it");

    std::string written;
    write(written, *reading.tree);
    const zanfer::api::JsonReading again = zanfer::api::read_json(written);
    if (!again.tree && has_number_at_range_edge(written)) {
        return 0;  // a double just below the largest, written out, may be judged out of range
    }
    FUZZ_CHECK(again.tree == reading.tree, again.syntax_error.value_or(written));
    return 0;
}
