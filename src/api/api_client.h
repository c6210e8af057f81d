// The one object through which the program talks to the service: domain and
// key from the settings, and an HTTP transport configured for this program.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "api/api_result.h"
#include "api/json/records.h"
#include "core/settings.h"

namespace zanfer::api {

class FolderArchive;
class HttpTransport;
class UploadCancel;
struct HttpRequest;
struct HttpResponse;
struct UploadBody;

// Called with the fraction of the file that has left the machine so far, each time it grows, possibly from another
// thread than the one that started the upload. Never called concurrently with itself. Where the system tells what
// a connection still holds (Linux), the bytes the service's end has acknowledged; elsewhere (WinHTTP) those handed
// to the HTTP client, once per piece. 1 once the answer came to the whole file.
using ProgressCallback = std::function<void(double)>;

inline constexpr std::size_t UPLOAD_CHUNK_SIZE = 65536;

// The most bytes of the file list's answer taken in: some hundred thousand files' records. Every other answer
// has ANSWER_BODY_LIMIT (http_transport.h).
inline constexpr std::size_t FILE_LIST_BODY_LIMIT = std::size_t{64} * 1024 * 1024;

// The upload's failure for an answer whose "url" is no link to hand on (platform::is_web_url): another scheme,
// a control character or a blank in it, or longer than a link can be.
inline constexpr std::string_view INVALID_URL_MESSAGE = "Invalid URL in response";

// The failure of a delete or an update for a file whose id cannot be put in a path (file_id_segment), before
// anything is sent.
inline constexpr std::string_view INVALID_FILE_ID_MESSAGE = "Invalid file id";

// The upload's failure for a path that names a named pipe, a socket or a device: such a thing is refused at once
// rather than waited on or read without end.
inline constexpr std::string_view NOT_A_REGULAR_FILE_MESSAGE = "Not a regular file";

// The failure of an upload that `cancel` stopped; the window tells it by the cancel itself, and never shows this.
inline constexpr std::string_view UPLOAD_CANCELLED_MESSAGE = "upload cancelled";

// What stands for the API key wherever a failure message would have shown it.
inline constexpr std::string_view HIDDEN_KEY = "***";

class ApiClient {
  public:
    static ApiClient from_settings(const Settings& settings);
    // For tests and other transports.
    ApiClient(std::string domain, std::string api_key, std::unique_ptr<HttpTransport> transport);
    ApiClient(const ApiClient&) = delete;
    ApiClient& operator=(const ApiClient&) = delete;
    ApiClient(ApiClient&& other) noexcept;
    ApiClient& operator=(ApiClient&& other) noexcept;
    ~ApiClient();

    const std::string& domain() const { return domain_; }
    const std::string& api_key() const { return api_key_; }

    // "https://" + domain, verbatim.
    std::string base_url() const;

    // Adds "X-API-Key" when a key is set; guest requests carry no key header at all.
    void authorize(HttpRequest& request) const;

    // Each call blocks its thread until the request is done; the faces run them as runtime jobs.
    // `cancel`, when given, stops the upload from another thread until its whole body has been handed over; a
    // stopped upload sends no more, closes its connection and fails with UPLOAD_CANCELLED_MESSAGE.
    ApiResult<std::string> upload_file(const std::filesystem::path& path, const std::string& comment,
                                       const std::string& download_password, const ProgressCallback& on_progress,
                                       UploadCancel* cancel = nullptr) const;
    // A folder as one ZIP archive made while it is sent, named and sized as `archive` says; otherwise as
    // upload_file. A file of the folder that cannot be read, or is no longer as it was listed, fails the upload
    // with its own message.
    ApiResult<std::string> upload_archive(const FolderArchive& archive, const std::string& comment,
                                          const std::string& download_password, const ProgressCallback& on_progress,
                                          UploadCancel* cancel = nullptr) const;
    ApiResult<QuotaInfo> fetch_quota() const;
    ApiResult<std::vector<ZanferFile>> list_files() const;
    ApiResult<UploadLimit> fetch_upload_limit() const;
    ApiResult<void> delete_file(const std::string& id) const;
    ApiResult<void> update_file_meta(const std::string& id, const std::string& comment,
                                     const std::string& download_password,
                                     const std::vector<std::string>& ip_allowlist) const;

  private:
    // The upload request proper, whatever its body is read from.
    ApiResult<std::string> upload_body(UploadBody body, const std::string& comment,
                                       const std::string& download_password, const ProgressCallback& on_progress,
                                       UploadCancel* cancel) const;
    // Sends the request after `authorize`; the reading and changing requests follow redirects, the upload does not.
    ApiResult<HttpResponse> exchange(HttpRequest request, bool follow_redirects) const;
    // `text` with every occurrence of the key masked. What the service sends back may quote the key (a validation
    // error echoing the header, a redirect to an address that carries it), and failure messages are printed,
    // shown and copied freely.
    std::string without_key(std::string text) const;

    std::string domain_;
    std::string api_key_;
    std::unique_ptr<HttpTransport> transport_;
};

}  // namespace zanfer::api
