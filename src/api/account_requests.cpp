// The requests that read the account (quota, file list, upload limit) and change a file (delete, update).
#include "api/api_client.h"
#include "api/http/client_error.h"
#include "api/http/http_transport.h"
#include "api/http/percent_encode.h"
#include "api/json/records.h"
#include "api/text/describe_status.h"

namespace zanfer::api {
namespace {

// Redirects are followed before this is asked, so a 3xx seen here is one that came without a
// Location header, and it counts as a failure.
bool is_success(long status) { return status >= 200 && status <= 299; }

// Reading requests ignore the status: an answer that decodes is the value, anything else a decoding failure. The
// status still tells the failure's cause (a refused key answers 401 with an error object where a record belongs).
template <typename Record, typename Decode>
ApiResult<Record> read_record(ApiResult<HttpResponse> answer, const std::string& url, Decode decode) {
    if (!answer) {
        return answer.failure();
    }
    // Worked out before the body is looked at, so that both failures below carry it.
    const FailureCause cause = cause_of_status(answer.value().status);
    // Checked ahead of decoding, so a body that was cut off is reported as such and not as a
    // malformed record. The message names the address the caller built, even when a redirect led
    // to another one.
    if (!answer.value().body_complete) {
        return Failure{describe_client_error(ClientErrorKind::Body, url), cause};
    }
    auto record = decode(answer.value().body);
    if (!record) {
        return Failure{describe_client_error(ClientErrorKind::Decode), cause};
    }
    return std::move(*record);
}

}  // namespace

ApiResult<QuotaInfo> ApiClient::fetch_quota() const {
    const std::string url = base_url() + "/quota";
    return read_record<QuotaInfo>(exchange({"GET", url, {}, {}}, true), url, decode_quota);
}

ApiResult<std::vector<ZanferFile>> ApiClient::list_files() const {
    const std::string url = base_url() + "/myfiles";
    // An answer past this limit already fails inside exchange as too large and never reaches the
    // decoder.
    return read_record<std::vector<ZanferFile>>(exchange({"GET", url, {}, {}, FILE_LIST_BODY_LIMIT}, true), url,
                                                decode_file_list);
}

ApiResult<UploadLimit> ApiClient::fetch_upload_limit() const {
    const std::string url = base_url() + "/upload_limit";
    return read_record<UploadLimit>(exchange({"GET", url, {}, {}}, true), url, decode_upload_limit);
}

ApiResult<void> ApiClient::delete_file(const std::string& id) const {
    // The path is built from the returned segment, never from the raw id.
    const auto segment = file_id_segment(id);
    if (!segment) {
        return Failure{std::string(INVALID_FILE_ID_MESSAGE)};
    }
    // A 301, 302, 307 or 308 repeats the DELETE at the new address; a 303 turns it into a GET, and
    // the status judged below is then that of the GET.
    auto answer = exchange({"DELETE", base_url() + "/f/" + *segment, {}, {}}, true);
    if (!answer) {
        return answer.failure();
    }
    // The status alone decides: 204 succeeds and 404 fails, and the body is not examined, not even
    // for being complete.
    if (const long status = answer.value().status; !is_success(status)) {
        return Failure{"Delete failed: " + describe_status(status), cause_of_status(status)};
    }
    return {};
}

ApiResult<void> ApiClient::update_file_meta(const std::string& id, const std::string& comment,
                                            const std::string& download_password,
                                            const std::vector<std::string>& ip_allowlist) const {
    const auto segment = file_id_segment(id);
    if (!segment) {
        return Failure{std::string(INVALID_FILE_ID_MESSAGE)};
    }
    // The content type describes the JSON body; if a 303 turns the request into a GET, exchange
    // drops both together.
    HttpRequest request{"PATCH",
                        base_url() + "/f/" + *segment + "/meta",
                        {{"Content-Type", "application/json"}},
                        encode_update_body(comment, download_password, ip_allowlist)};
    // The request can be moved away because no message below needs its URL.
    auto answer = exchange(std::move(request), true);
    if (!answer) {
        return answer.failure();
    }
    if (const long status = answer.value().status; !is_success(status)) {
        return Failure{"Update failed: " + describe_status(status), cause_of_status(status)};
    }
    return {};
}

}  // namespace zanfer::api
