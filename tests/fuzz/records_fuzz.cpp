// The service's records from any answer body: a record or a failure, never a crash. A record that decodes is
// taken from well-formed JSON, and written back as JSON it decodes to the same record.
#include "api/json/records.h"
#include "fuzz/fuzz_check.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string_view>

namespace {

using Json = nlohmann::json;

// The keys here have to be the ones the decoder reads, since check() decodes this output again and
// compares the records.
Json to_json(const zanfer::api::QuotaInfo& quota) {
    return {{"username", quota.username},
            {"used_bytes", quota.used_bytes},
            {"max_mb", quota.max_mb},
            {"file_max_mb", quota.file_max_mb}};
}

Json to_json(const zanfer::api::ZanferFile& file) {
    return {{"id", file.id},
            {"filename", file.filename},
            {"size", file.size},
            {"uploaded_at", file.uploaded_at},
            {"expires_at", file.expires_at},
            {"remaining_days", file.remaining_days},
            {"expired", file.expired},
            {"download_count", file.download_count},
            {"comment", file.comment},
            {"has_password", file.has_password},
            {"ip_allowlist", file.ip_allowlist}};
}

Json to_json(const std::vector<zanfer::api::ZanferFile>& files) {
    // Starting from an explicit array makes an empty list come out as [] where a default Json
    // would be null.
    Json list = Json::array();
    for (const auto& file : files) {
        list.push_back(to_json(file));
    }
    return list;
}

Json to_json(const zanfer::api::UploadLimit& limit) { return {{"file_max_mb", limit.file_max_mb}}; }

// The type of the decoded record picks the to_json overload. Those overloads must stand above this
// template, because argument-dependent lookup does not search this unnamed namespace.
template <typename Decode>
void check(std::string_view text, Decode decode) {
    const auto record = decode(text);
    // A refusal ends the check, even when the text is valid JSON.
    if (!record) {
        return;
    }
    FUZZ_CHECK(Json::accept(text), text);
    // dump() throws on a string that is not valid UTF-8, so such a record would end the run here.
    const std::string written = to_json(*record).dump();
    FUZZ_CHECK(decode(written) == record, written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Each decoder gets the same bytes, so one input exercises all three record shapes.
    check(text, zanfer::api::decode_quota);
    check(text, zanfer::api::decode_file_list);
    check(text, zanfer::api::decode_upload_limit);
    return 0;
}
