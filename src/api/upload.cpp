// The upload: one POST that streams the file from disk and is judged by its answer.
#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <string_view>

#include "api/api_client.h"
#include "api/http/http_transport.h"
#include "api/http/percent_encode.h"
#include "api/json/json_tree.h"
#include "api/local_file.h"
#include "api/text/body_text.h"
#include "api/upload_body.h"
#include "api/upload_cancel.h"
#include "platform/files/file_reader.h"
#include "platform/files/file_status.h"
#include "platform/os_error.h"
#include "platform/process/web_url.h"

namespace zanfer::api {
namespace {

// The string an answer's object holds under `key`, or nothing. A key written twice counts with its last value, as
// in a general-purpose reader's document.
std::optional<std::string> string_member(JsonNode& answer, std::string_view key) {
    if (answer.kind != JsonNode::Kind::object) {
        return std::nullopt;
    }
    const auto last = std::find_if(answer.members.rbegin(), answer.members.rend(),
                                   [key](const JsonMember& member) { return member.key == key; });
    if (last == answer.members.rend() || last->value.kind != JsonNode::Kind::string) {
        return std::nullopt;
    }
    return std::move(last->value.text);
}

// A refusal's message: the "detail" string of a JSON object, or else the whole body as it came.
std::string refusal_message(const std::string& text) {
    if (auto answer = parse_json_tree(text)) {
        if (auto detail = string_member(*answer, "detail")) {
            return std::move(*detail);
        }
    }
    return text;
}

// Why the file could not be opened, in the system's words where the system refused it. Whether it is a folder is
// asked of the file system: the systems' codes differ (Linux says "is a directory", Windows "access denied").
Failure open_failure(const std::filesystem::path& path, int error) {
    const auto status = platform::file_status(path);
    const FailureCause cause = status && status->directory ? FailureCause::Folder : FailureCause::UnreadableFile;
    if (error == platform::NOT_A_REGULAR_FILE) {
        return {std::string(NOT_A_REGULAR_FILE_MESSAGE), cause};
    }
    return {platform::describe_os_error(error), cause};
}

ApiResult<std::string> accepted_url(const std::string& text) {
    JsonReading answer = read_json(text);
    if (answer.syntax_error) {
        return Failure{std::move(*answer.syntax_error)};
    }
    if (answer.tree) {
        if (auto link = string_member(*answer.tree, "url")) {
            // The link goes on to the clipboard, the console, a browser and a QR code as it is: it must be one.
            if (!platform::is_web_url(*link)) {
                return Failure{std::string(INVALID_URL_MESSAGE)};
            }
            return std::move(*link);
        }
    }
    return Failure{"URL not found in response"};
}

}  // namespace

ApiResult<std::string> ApiClient::upload_file(const std::filesystem::path& path, const std::string& comment,
                                              const std::string& download_password, const ProgressCallback& on_progress,
                                              UploadCancel* cancel) const {
    if (cancel != nullptr && cancel->cancelled()) {
        return Failure{std::string(UPLOAD_CANCELLED_MESSAGE)};
    }
    const std::string name = local_file_name(path);
    const std::uint64_t total = local_file_size(path);
    auto opened = platform::FileReader::open(path);
    if (const int* error = std::get_if<int>(&opened)) {
        return open_failure(path, *error);
    }
    auto file = std::make_shared<platform::FileReader>(std::get<platform::FileReader>(std::move(opened)));
    UploadBody body{name,
                    total,
                    [file](std::span<char> buffer) -> std::optional<std::size_t> {
                        const auto count = file->read(buffer);
                        if (std::holds_alternative<int>(count)) {
                            return std::nullopt;
                        }
                        return std::get<std::size_t>(count);
                    },
                    // The body is sent again only when its connection died before the service could have all of
                    // it; it then starts over from the file's first byte.
                    [file, path] {
                        auto reopened = platform::FileReader::open(path);
                        if (std::holds_alternative<int>(reopened)) {
                            return false;
                        }
                        *file = std::get<platform::FileReader>(std::move(reopened));
                        return true;
                    },
                    {}};
    return upload_body(std::move(body), comment, download_password, on_progress, cancel);
}

ApiResult<std::string> ApiClient::upload_body(UploadBody body, const std::string& comment,
                                              const std::string& download_password, const ProgressCallback& on_progress,
                                              UploadCancel* cancel) const {
    if (cancel != nullptr && cancel->cancelled()) {
        return Failure{std::string(UPLOAD_CANCELLED_MESSAGE)};
    }
    const std::uint64_t total = body.length;
    auto source = std::make_shared<UploadBody>(std::move(body));

    // Each piece goes straight from the source into the HTTP client's buffer. The callback hears of what has left
    // the machine, as the transport tells it.
    auto sent = std::make_shared<std::atomic<std::uint64_t>>(0);
    BodyStream stream{total,
                      [source, sent, total, cancel](std::span<char> buffer) -> std::optional<std::size_t> {
                          if (cancel != nullptr && cancel->cancelled()) {
                              return std::nullopt;
                          }
                          // Exactly the declared length: bytes past it (a file that grew since its size was taken)
                          // would be read by the service as the start of another request, and a body that ends short
                          // would leave both sides waiting for the rest.
                          const std::uint64_t remaining = total - sent->load();
                          const auto wanted = static_cast<std::size_t>(
                              std::min<std::uint64_t>({buffer.size(), UPLOAD_CHUNK_SIZE, remaining}));
                          if (wanted == 0) {
                              return 0;
                          }
                          const auto count = source->read(buffer.first(wanted));
                          if (!count) {
                              return std::nullopt;
                          }
                          const std::size_t n = *count;
                          if (n == 0) {
                              return std::nullopt;  // the file shrank since its size was taken
                          }
                          // Past the last piece a cancel would come too late: the service may have the whole file.
                          if (n == remaining && cancel != nullptr && !cancel->seal()) {
                              return std::nullopt;
                          }
                          sent->fetch_add(n);
                          return n;
                      },
                      {},
                      {},
                      {}};
    if (on_progress) {
        stream.delivered = [total, &on_progress](std::uint64_t left) {
            on_progress(static_cast<double>(left) / static_cast<double>(total));
        };
    }
    if (cancel != nullptr) {
        stream.abandoned = [cancel] { return cancel->cancelled(); };
        // An empty body is handed over whole as soon as the request goes out.
        if (total == 0 && !cancel->seal()) {
            return Failure{std::string(UPLOAD_CANCELLED_MESSAGE)};
        }
    }
    // A body sent again starts over from its first byte, and so does the progress.
    stream.restart = [source, sent] {
        if (!source->restart || !source->restart()) {
            return false;
        }
        sent->store(0);
        return true;
    };

    HttpRequest request{"POST", base_url() + "/upload/raw", {}, std::move(stream)};
    request.headers.emplace_back("X-Filename", percent_encode(source->name));
    request.headers.emplace_back("Content-Length", std::to_string(total));
    request.headers.emplace_back("Content-Type", "application/octet-stream");
    if (!comment.empty()) {
        request.headers.emplace_back("X-Comment", percent_encode(comment));
    }
    if (!download_password.empty()) {
        request.headers.emplace_back("X-Download-Password", download_password);
    }

    auto answer = exchange(std::move(request), false);
    if (!answer) {
        if (cancel != nullptr && cancel->cancelled()) {
            return Failure{std::string(UPLOAD_CANCELLED_MESSAGE)};
        }
        if (source->failure) {
            if (auto own = source->failure()) {
                return std::move(*own);
            }
        }
        return answer.failure();
    }
    const HttpResponse& response = answer.value();
    const std::string text =
        response.body_complete ? decode_body_text(response.body, response.header("Content-Type").value_or("")) : "";
    if (response.status < 200 || response.status > 299) {
        return Failure{without_key(refusal_message(text)), cause_of_status(response.status)};
    }
    return accepted_url(text);
}

}  // namespace zanfer::api
