// The account's quota, its file list, the upload limit, and deleting or changing one file.
#include <utility>
#include <vector>

#include "test_service/endpoints.h"

namespace zanfer::test_support {
namespace {

const char* const UNKNOWN_KEY = "Invalid or missing API key";

// Answers the refusal and returns false unless the request's key may touch the file.
bool check_access(HandlerContext& ctx, const httplib::Request& req, httplib::Response& res, const std::string& id) {
    // Only the two refusals write to the response; on allowed it is left untouched for the caller
    // to fill, so a caller that gets false must return at once.
    switch (ctx.data.access(id, api_key_of(req))) {
        case FileAccess::allowed:
            return true;
        case FileAccess::not_found:
            answer_detail(res, 404, "File not found");
            return false;
        case FileAccess::forbidden:
            answer_detail(res, 403, "Not allowed to change this file");
            return false;
    }
    return false;
}

}  // namespace

void handle_quota(HandlerContext& ctx, const httplib::Request& req, httplib::Response& res) {
    const std::string key = api_key_of(req);
    auto account = ctx.data.account(key);
    if (key.empty() || !account) {
        answer_detail(res, 401, UNKNOWN_KEY);
        return;
    }
    answer_json(res, 200,
                {{"username", account->username},
                 {"used_bytes", ctx.data.used_bytes(key)},
                 {"max_mb", account->max_mb},
                 {"file_max_mb", account->file_max_mb}});
}

void handle_my_files(HandlerContext& ctx, const httplib::Request& req, httplib::Response& res) {
    const std::string key = api_key_of(req);
    if (key.empty() || !ctx.data.account(key)) {
        answer_detail(res, 401, UNKNOWN_KEY);
        return;
    }
    // Starts as an explicit array so that an account without files answers [] and not null.
    auto list = nlohmann::ordered_json::array();
    for (const auto& file : ctx.data.files_of(key)) list.push_back(file_json(file));
    answer_json(res, 200, list);
}

// No key is required here: a missing or unknown one gets the service-wide limit where the other
// account requests answer 401.
void handle_upload_limit(HandlerContext& ctx, const httplib::Request& req, httplib::Response& res) {
    auto account = ctx.data.account(api_key_of(req));
    const std::uint64_t limit = account ? account->file_max_mb : ctx.data.upload_limit_mb();
    answer_json(res, 200, {{"file_max_mb", limit}});
}

void handle_delete(HandlerContext& ctx, const httplib::Request& req, httplib::Response& res, const std::string& id) {
    if (!check_access(ctx, req, res, id)) return;
    ctx.data.remove(id);
    std::error_code ignored;
    // The error_code overload keeps a file already gone from disk, or one that cannot be removed,
    // from throwing; the answer is still 204.
    std::filesystem::remove(ctx.storage / id, ignored);
    res.status = 204;
}

void handle_update_meta(HandlerContext& ctx, const httplib::Request& req, httplib::Response& res, BodyReader reader,
                        const std::string& id) {
    // Read before the access check, so the body is recorded for the request log even when the
    // change is then refused.
    auto text = read_body_text(req, reader);
    if (!text) return;
    if (!check_access(ctx, req, res, id)) return;
    // With exceptions off, malformed JSON gives a discarded value, which is no object either, so
    // it takes the same 422 as a valid [] or 5.
    const auto body = nlohmann::json::parse(*text, nullptr, false);
    if (!body.is_object()) {
        answer_detail(res, 422, "Body must be a JSON object");
        return;
    }
    // Each stays unset when its field is absent or of the wrong type, while an empty string sets
    // it: {"comment": "", "download_password": 7} passes on an empty comment and no password.
    std::optional<std::string> comment;
    std::optional<std::string> password;
    std::optional<std::vector<std::string>> allowlist;
    if (auto it = body.find("comment"); it != body.end() && it->is_string()) comment = it->get<std::string>();
    if (auto it = body.find("download_password"); it != body.end() && it->is_string()) {
        password = it->get<std::string>();
    }
    if (auto it = body.find("ip_allowlist"); it != body.end() && it->is_array()) {
        // Set before the loop, so that [] is passed on as an empty list, distinct from an absent
        // field. A wrong entry refuses the whole request: {"comment": "x", "ip_allowlist": ["a",
        // 5]} answers 422 and leaves the comment unchanged too, since update_meta comes after the
        // loop.
        allowlist.emplace();
        for (const auto& entry : *it) {
            if (!entry.is_string()) {
                answer_detail(res, 422, "ip_allowlist must hold strings");
                return;
            }
            allowlist->push_back(entry.get<std::string>());
        }
    }
    ctx.data.update_meta(id, std::move(comment), std::move(password), std::move(allowlist));
    answer_json(res, 200, file_json(*ctx.data.file(id)));
}

}  // namespace zanfer::test_support
