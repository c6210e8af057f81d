/*
 * Turns JSON answers into typed records and writes the one JSON body sent back. Each decoder
 * parses the text into a tree, then hands an object or array node to decode_record with a table
 * that pairs field names with readers. A table entry calls the read_field overload chosen by the
 * member's C++ type, so that type alone decides which JSON kinds are accepted. Readers move
 * strings out of the nodes, so a tree can be decoded only once. A failure at any depth travels up
 * as false or an empty optional.
 */
#include "api/json/records.h"

#include "api/json/json_tree.h"

#include <nlohmann/json.hpp>

#include <array>
#include <limits>
#include <utility>

namespace zanfer::api {
namespace {

// Each field is read once from a tree that is thrown away after, so its text is moved rather than copied.
bool read_field(JsonNode& node, std::string& out) {
    if (node.kind != JsonNode::Kind::string) {
        return false;
    }
    out = std::move(node.text);
    return true;
}

// The kind is what counts, not the numeric value: 5 is accepted, while 5.0 and 5e0 arrive as
// floating and are refused, as is an integer beyond 64 bits.
bool read_field(JsonNode& node, std::uint64_t& out) {
    if (node.kind != JsonNode::Kind::unsigned_integer) {
        return false;
    }
    out = node.unsigned_value;
    return true;
}

// The tree stores integers by sign, so a signed field has two sources: -3 comes from
// negative_value and 3 from unsigned_value.
bool read_field(JsonNode& node, std::int64_t& out) {
    if (node.kind == JsonNode::Kind::negative_integer) {
        out = node.negative_value;
        return true;
    }
    // The upper bound must be tested before the cast: 9223372036854775807 passes, while
    // 9223372036854775808 fits the unsigned field but would turn negative as a signed one.
    if (node.kind != JsonNode::Kind::unsigned_integer ||
        node.unsigned_value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return false;
    }
    out = static_cast<std::int64_t>(node.unsigned_value);
    return true;
}

bool read_field(JsonNode& node, bool& out) {
    if (node.kind != JsonNode::Kind::boolean) {
        return false;
    }
    out = node.boolean;
    return true;
}

bool read_field(JsonNode& node, std::vector<std::string>& out) {
    if (node.kind != JsonNode::Kind::array) {
        return false;
    }
    // Entries gather in a local vector, so `out` stays as it was when a later entry is not a
    // string.
    std::vector<std::string> entries;
    entries.reserve(node.items.size());
    for (JsonNode& item : node.items) {
        if (!read_field(item, entries.emplace_back())) {
            return false;
        }
    }
    out = std::move(entries);
    return true;
}

// One row of a record's table. `read` is a plain function pointer, which is why the lambdas in the
// tables capture nothing.
template <typename Record>
struct Field {
    std::string_view name;
    bool (*read)(JsonNode&, Record&);
};

// A record is an object naming its fields, each exactly once, or an array of exactly
// its field values in declaration order. Keys that name no field are ignored so the
// service can grow its answers.
template <typename Record, std::size_t N>
std::optional<Record> decode_record(JsonNode& node, const std::array<Field<Record>, N>& fields) {
    Record record;
    if (node.kind == JsonNode::Kind::array) {
        // The array form has no names to go by, so the length must match exactly. For the quota
        // table, ["ann",5,100,20] gives username ann, used_bytes 5, max_mb 100 and file_max_mb 20;
        // a fifth value refuses the record.
        if (node.items.size() != N) {
            return std::nullopt;
        }
        for (std::size_t i = 0; i < N; ++i) {
            if (!fields[i].read(node.items[i], record)) {
                return std::nullopt;
            }
        }
        return record;
    }
    if (node.kind != JsonNode::Kind::object) {
        return std::nullopt;
    }

    // Runs parallel to `fields`: seen[i] is set once field i has been read, which serves both the
    // repeat check and the final check for missing fields.
    std::array<bool, N> seen{};
    for (JsonMember& member : node.members) {
        for (std::size_t i = 0; i < N; ++i) {
            if (member.key != fields[i].name) {
                continue;
            }
            // The repeat check comes first, so a second "size" refuses the record even when both
            // values are equal.
            if (seen[i] || !fields[i].read(member.value, record)) {
                return std::nullopt;
            }
            seen[i] = true;
            break;
        }
    }
    for (const bool present : seen) {
        if (!present) {
            return std::nullopt;
        }
    }
    return record;
}

// Row order is the array form's order, so it must follow the member order of ZanferFile. The count
// 11 must equal the number of rows: a larger one would leave a row with a null `read`, and it is
// also the length the array form must have.
const std::array<Field<ZanferFile>, 11> FILE_FIELDS = {{
    {"id", [](JsonNode& n, ZanferFile& r) { return read_field(n, r.id); }},
    {"filename", [](JsonNode& n, ZanferFile& r) { return read_field(n, r.filename); }},
    {"size", [](JsonNode& n, ZanferFile& r) { return read_field(n, r.size); }},
    {"uploaded_at", [](JsonNode& n, ZanferFile& r) { return read_field(n, r.uploaded_at); }},
    {"expires_at", [](JsonNode& n, ZanferFile& r) { return read_field(n, r.expires_at); }},
    {"remaining_days", [](JsonNode& n, ZanferFile& r) { return read_field(n, r.remaining_days); }},
    {"expired", [](JsonNode& n, ZanferFile& r) { return read_field(n, r.expired); }},
    {"download_count", [](JsonNode& n, ZanferFile& r) { return read_field(n, r.download_count); }},
    {"comment", [](JsonNode& n, ZanferFile& r) { return read_field(n, r.comment); }},
    {"has_password", [](JsonNode& n, ZanferFile& r) { return read_field(n, r.has_password); }},
    {"ip_allowlist", [](JsonNode& n, ZanferFile& r) { return read_field(n, r.ip_allowlist); }},
}};

const std::array<Field<QuotaInfo>, 4> QUOTA_FIELDS = {{
    {"username", [](JsonNode& n, QuotaInfo& r) { return read_field(n, r.username); }},
    {"used_bytes", [](JsonNode& n, QuotaInfo& r) { return read_field(n, r.used_bytes); }},
    {"max_mb", [](JsonNode& n, QuotaInfo& r) { return read_field(n, r.max_mb); }},
    {"file_max_mb", [](JsonNode& n, QuotaInfo& r) { return read_field(n, r.file_max_mb); }},
}};

// With a single row, both {"file_max_mb":20} and [20] decode to a limit of 20.
const std::array<Field<UploadLimit>, 1> UPLOAD_LIMIT_FIELDS = {{
    {"file_max_mb", [](JsonNode& n, UploadLimit& r) { return read_field(n, r.file_max_mb); }},
}};

}  // namespace

std::optional<QuotaInfo> decode_quota(std::string_view json) {
    std::optional<JsonNode> root = parse_json_tree(json);
    if (!root) {
        return std::nullopt;
    }
    return decode_record(*root, QUOTA_FIELDS);
}

std::optional<std::vector<ZanferFile>> decode_file_list(std::string_view json) {
    std::optional<JsonNode> root = parse_json_tree(json);
    // The outer array is the list itself, while each item may take either record form. An empty
    // array is a valid answer and gives an empty list, not a missing one.
    if (!root || root->kind != JsonNode::Kind::array) {
        return std::nullopt;
    }
    std::vector<ZanferFile> files;
    files.reserve(root->items.size());
    for (JsonNode& item : root->items) {
        // Each record's part of the tree goes as soon as it is decoded: the list and the tree are not both held
        // whole.
        JsonNode taken = std::exchange(item, JsonNode{});
        std::optional<ZanferFile> file = decode_record(taken, FILE_FIELDS);
        if (!file) {
            return std::nullopt;
        }
        files.push_back(std::move(*file));
    }
    return files;
}

std::optional<UploadLimit> decode_upload_limit(std::string_view json) {
    std::optional<JsonNode> root = parse_json_tree(json);
    if (!root) {
        return std::nullopt;
    }
    return decode_record(*root, UPLOAD_LIMIT_FIELDS);
}

std::string encode_update_body(const std::string& comment, const std::string& download_password,
                               const std::vector<std::string>& ip_allowlist) {
    // An ordered_json keeps its members as inserted, so the order written here is the order sent.
    // An empty allowlist is still written, as [].
    const nlohmann::ordered_json body = {
        {"comment", comment},
        {"download_password", download_password},
        {"ip_allowlist", ip_allowlist},
    };
    // Text that is not valid UTF-8 cannot be written as a JSON string; it is sent with
    // U+FFFD in place of the bad bytes rather than failing the request.
    return body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace zanfer::api
