// The JSON syntax reporter against nlohmann's strict parser: for any text it reports an error exactly when
// nlohmann refuses the text, and the line and column it reports lie inside the text. Where the two differ on
// purpose, the difference is named below and checked for what it is:
//   - nesting limit: the reporter refuses a 128th level of arrays and objects, nlohmann has no limit;
//   - byte-order mark: nlohmann skips a leading UTF-8 mark, the reporter sees a byte that starts no value;
//   - NUL byte: nlohmann takes a NUL outside a string for the end of the input, the reporter reads on;
//   - range edge: a number within rounding of the largest double may be judged either way.
#include "api/json/json_error.h"
#include "fuzz/fuzz_check.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Nesting the reporter refuses: its 128th level of arrays and objects. nlohmann has no limit.
constexpr int NESTING_LIMIT = 128;

// Only applied to text one side accepts, so it is well-formed JSON: a quotation mark that is not escaped opens
// or closes a string, and brackets outside strings nest.
int deepest_nesting(std::string_view text) {
    int depth = 0;
    int deepest = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// True when some number of the (well-formed) text lies within a few rounding steps of the largest double. The
// reporter judges the range as the upload's reader does, by scaling the significand with a rounded power of
// ten; nlohmann rounds correctly, so the two may disagree right at the edge, and only there.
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::string> error = zanfer::api::json_syntax_error(text);
    const bool nlohmann_accepts = nlohmann::json::accept(text);
    const std::string detail = error.value_or("accepted") + (nlohmann_accepts ? " / nlohmann accepts" : "");

    if (error) {
        const auto position = position_of(*error);
        FUZZ_CHECK(position && lies_inside(text, *position), detail);
    }
    if (error.has_value() != nlohmann_accepts) {
        return 0;
    }

    // The verdicts differ: only the named differences may explain it.
    const bool nesting =
        error && error->starts_with("recursion limit exceeded") && deepest_nesting(text) >= NESTING_LIMIT;
    // nlohmann skips a UTF-8 byte-order mark; the upload's body text has lost it before the JSON is read.
    const bool byte_order_mark = error && text.starts_with("\xEF\xBB\xBF") &&
                                 *error == "expected value at line 1 column 1" &&
                                 nlohmann::json::accept(text.substr(3));
    const bool range_edge = (!error || error->starts_with("number out of range")) && has_number_at_range_edge(text);
    // nlohmann takes a NUL byte outside a string for the end of the input; the reporter reads on and finds
    // trailing characters. On the text before the NUL the two agree.
    const std::size_t nul = text.find('\0');
    const bool nul_ends_input =
        error && nul != std::string_view::npos && !zanfer::api::json_syntax_error(text.substr(0, nul));
    FUZZ_CHECK(nesting || byte_order_mark || range_edge || nul_ends_input, detail);
    return 0;
}
