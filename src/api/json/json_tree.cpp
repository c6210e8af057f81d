#include "api/json/json_tree.h"

#include "api/json/json_error.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace zanfer::api {
namespace {

using Json = nlohmann::json;

// Builds the tree from parser events. Open arrays and objects wait on a stack and are
// attached to their parent when they close, so no reference into a growing vector is held.
class TreeBuilder {
  public:
    std::optional<JsonNode> take_root() { return std::move(root_); }

    bool null() { return attach(JsonNode{}); }

    bool boolean(bool value) {
        JsonNode node;
        node.kind = JsonNode::Kind::boolean;
        node.boolean = value;
        return attach(std::move(node));
    }

    // The parser reports non-negative integers as unsigned; this sees only negatives
    // and "-0", which is zero.
    bool number_integer(Json::number_integer_t value) {
        JsonNode node;
        if (value < 0) {
            node.kind = JsonNode::Kind::negative_integer;
            node.negative_value = value;
        } else {
            node.kind = JsonNode::Kind::unsigned_integer;
            node.unsigned_value = static_cast<std::uint64_t>(value);
        }
        return attach(std::move(node));
    }

    bool number_unsigned(Json::number_unsigned_t value) {
        JsonNode node;
        node.kind = JsonNode::Kind::unsigned_integer;
        node.unsigned_value = value;
        return attach(std::move(node));
    }

    bool number_float(Json::number_float_t /*value*/, const Json::string_t& /*raw*/) {
        JsonNode node;
        node.kind = JsonNode::Kind::floating;
        return attach(std::move(node));
    }

    bool string(Json::string_t& value) {
        JsonNode node;
        node.kind = JsonNode::Kind::string;
        node.text = std::move(value);
        return attach(std::move(node));
    }

    // NOLINTNEXTLINE(readability-convert-member-functions-to-static): SAX interface
    bool binary(Json::binary_t& /*value*/) { return false; }

    bool start_object(std::size_t /*size*/) {
        open_.emplace_back();
        open_.back().kind = JsonNode::Kind::object;
        return true;
    }

    bool key(Json::string_t& value) {
        open_.back().members.push_back(JsonMember{std::move(value), JsonNode{}});
        return true;
    }

    bool end_object() { return close(); }

    bool start_array(std::size_t /*size*/) {
        open_.emplace_back();
        open_.back().kind = JsonNode::Kind::array;
        return true;
    }

    bool end_array() { return close(); }

    // NOLINTNEXTLINE(readability-convert-member-functions-to-static): SAX interface
    bool parse_error(std::size_t /*position*/, const std::string& /*token*/, const Json::exception& /*error*/) {
        return false;
    }

  private:
    bool close() {
        JsonNode done = std::move(open_.back());
        open_.pop_back();
        return attach(std::move(done));
    }

    bool attach(JsonNode node) {
        if (open_.empty()) {
            root_ = std::move(node);
        } else if (open_.back().kind == JsonNode::Kind::array) {
            open_.back().items.push_back(std::move(node));
        } else {
            // key() has already added the member this value belongs to.
            open_.back().members.back().value = std::move(node);
        }
        return true;
    }

    std::vector<JsonNode> open_;
    std::optional<JsonNode> root_;
};

}  // namespace

std::optional<JsonNode> parse_json_tree(std::string_view text) {
    // The upload's reader decides what is well-formed (nesting depth and number range
    // included); every answer is held to that same standard.
    if (json_syntax_error(text)) {
        return std::nullopt;
    }

    TreeBuilder builder;
    try {
        if (!Json::sax_parse(text.begin(), text.end(), &builder)) {
            return std::nullopt;
        }
    } catch (const Json::exception&) {
        return std::nullopt;
    }
    return builder.take_root();
}

}  // namespace zanfer::api
