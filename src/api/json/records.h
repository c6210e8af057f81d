// The service's records (file, quota, upload limit), decoded strictly from its JSON
// answers, and the JSON body of the file-update request.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zanfer::api {

// One file uploaded under the user's API key. Field order is also the order of the
// record's array form.
struct ZanferFile {
    std::string id;
    std::string filename;
    std::uint64_t size = 0;
    std::string uploaded_at;  // as the service writes it, never parsed
    std::string expires_at;   // as the service writes it, never parsed
    std::int64_t remaining_days = 0;
    bool expired = false;
    std::int64_t download_count = 0;
    std::string comment;
    bool has_password = false;
    std::vector<std::string> ip_allowlist;

    bool operator==(const ZanferFile&) const = default;
};

struct QuotaInfo {
    std::string username;
    std::uint64_t used_bytes = 0;
    std::uint64_t max_mb = 0;
    std::uint64_t file_max_mb = 0;

    bool operator==(const QuotaInfo&) const = default;
};

struct UploadLimit {
    std::uint64_t file_max_mb = 0;

    bool operator==(const UploadLimit&) const = default;
};

// Each yields nothing unless the whole body decodes: unknown keys are skipped, but a
// missing or repeated field, a value of the wrong type or range, or malformed JSON
// refuses the answer. No partial record or list is ever produced.
std::optional<QuotaInfo> decode_quota(std::string_view json);
std::optional<std::vector<ZanferFile>> decode_file_list(std::string_view json);
std::optional<UploadLimit> decode_upload_limit(std::string_view json);

// Compact {"comment":...,"download_password":...,"ip_allowlist":[...]}, always all three
// members in that order; non-ASCII text goes out as raw UTF-8, not as \u escapes.
std::string encode_update_body(const std::string& comment, const std::string& download_password,
                               const std::vector<std::string>& ip_allowlist);

}  // namespace zanfer::api
