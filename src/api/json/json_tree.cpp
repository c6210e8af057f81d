/*
 * Runs one scanner over the text and turns its outcome into a tree, a worded syntax error, or
 * neither, when a well-formed number is too large for a double.
 */
#include "api/json/json_tree.h"

#include <utility>

#include "api/json/json_scanner.h"

namespace zanfer::api {

JsonReading read_json(std::string_view text) {
    json_scan::Scanner scanner(text);
    JsonNode root;
    if (const json_scan::Outcome error = scanner.scan_document(root)) {
        return {std::nullopt, json_scan::describe_syntax_error(text, *error)};
    }
    if (scanner.number_beyond_double()) {
        return {};
    }
    return {std::move(root), std::nullopt};
}

std::optional<JsonNode> parse_json_tree(std::string_view text) { return read_json(text).tree; }

}  // namespace zanfer::api
