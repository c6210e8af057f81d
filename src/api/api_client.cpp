#include "api/api_client.h"

#include <cstdio>
#include <cstdlib>

#include "api/failure_cause.h"
#include "api/http/client_error.h"
#include "api/http/http_transport.h"
#include "api/http/url.h"

namespace zanfer::api {
namespace {

constexpr int MAX_REDIRECTS = 10;
constexpr std::string_view API_KEY_HEADER = "X-API-Key";

bool is_redirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Names compare exactly, case included; the key header is found because `authorize` writes it with
// the same constant.
void remove_header(HttpRequest& request, std::string_view name) {
    std::erase_if(request.headers, [&](const HttpHeader& header) { return header.first == name; });
}

// The request that follows a redirect answer, as browsers do it: 303 (and 301/302 after a POST) turn into a GET
// without body; 307 and 308 repeat the request as it was.
void follow_method(HttpRequest& request, long status) {
    // 303 changes any method, so a DELETE answered that way ends with the status of the GET. A
    // PATCH answered 301 or 302 goes out again with its body.
    if (status == 303 || ((status == 301 || status == 302) && request.method == "POST")) {
        request.method = "GET";
        request.body = std::monostate{};
        std::erase_if(request.headers, [](const HttpHeader& header) {
            return header.first == "Content-Type" || header.first == "Content-Length";
        });
    }
}

}  // namespace

ApiClient ApiClient::from_settings(const Settings& settings) {
    auto transport = make_default_transport();
    // `exchange` uses the transport without a null check, so the program ends here if there is
    // none.
    if (!transport) {
        std::fputs("zanfer-uploader: the HTTP client cannot be set up\n", stderr);
        std::abort();
    }
    return {settings.domain, settings.api_key, std::move(transport)};
}

ApiClient::ApiClient(std::string domain, std::string api_key, std::unique_ptr<HttpTransport> transport)
    : domain_(std::move(domain)), api_key_(std::move(api_key)), transport_(std::move(transport)) {}

// Defaulted here because the header only forward-declares HttpTransport, and destroying the
// unique_ptr needs the complete type.
ApiClient::ApiClient(ApiClient&&) noexcept = default;
ApiClient& ApiClient::operator=(ApiClient&&) noexcept = default;
ApiClient::~ApiClient() = default;

std::string ApiClient::base_url() const { return "https://" + domain_; }

void ApiClient::authorize(HttpRequest& request) const {
    if (!api_key_.empty()) {
        request.headers.emplace_back(API_KEY_HEADER, api_key_);
    }
}

std::string ApiClient::without_key(std::string text) const {
    // An empty key would match at every position, and the loop below would insert masks without
    // end.
    if (api_key_.empty()) {
        return text;
    }
    // The search resumes behind the mask, so a key made of asterisks cannot match it again. With
    // key "abc", "x=abc&y=abc" is masked at 2, searched on from 5 and masked at 8.
    for (auto at = text.find(api_key_); at != std::string::npos; at = text.find(api_key_, at + HIDDEN_KEY.size())) {
        text.replace(at, api_key_.size(), HIDDEN_KEY);
    }
    return text;
}

ApiResult<HttpResponse> ApiClient::exchange(HttpRequest request, bool follow_redirects) const {
    // An empty domain would leave "https:///path", which URL parsers read as a host named after the path's first
    // segment; nothing, the key least of all, may go there.
    if (domain_.empty()) {
        return Failure{describe_client_error(ClientErrorKind::Builder)};
    }
    authorize(request);
    const auto origin = parse_url(base_url());
    for (int redirects = 0;; ++redirects) {
        auto result = transport_->send(request);
        if (const auto* failure = std::get_if<TransportError>(&result)) {
            if (failure->kind == TransportFailure::Builder) {
                return Failure{describe_client_error(ClientErrorKind::Builder), failure->cause};
            }
            return Failure{describe_client_error(ClientErrorKind::Send, without_key(request.url)), failure->cause};
        }
        auto& response = std::get<HttpResponse>(result);
        // A body past its limit fails the request whatever the status: a redirect or a refusal that large is no
        // answer either.
        if (response.body_over_limit) {
            return Failure{describe_client_error(ClientErrorKind::TooLarge, without_key(request.url)),
                           cause_of_status(response.status)};
        }
        const auto location = response.header("Location");
        if (!follow_redirects || !is_redirect(response.status) || !location) {
            return std::move(response);
        }
        const auto next = resolve_url(request.url, *location);
        const auto next_parts = next ? parse_url(*next) : std::nullopt;
        if (redirects == MAX_REDIRECTS || !next_parts || next_parts->scheme != "https") {
            return Failure{describe_client_error(ClientErrorKind::Redirect, without_key(request.url))};
        }
        // The key belongs to the configured service and never travels to another host.
        if (!origin || next_parts->authority != origin->authority) {
            remove_header(request, API_KEY_HEADER);
        }
        follow_method(request, response.status);
        request.url = *next;
    }
}

}  // namespace zanfer::api
