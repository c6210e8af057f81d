// What the service saw of one request: the head exactly as sent and a digest of the body.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zanfer::test_support {

struct RecordedHeader {
    std::string name;  // as the client spelled it
    std::string value;
};

struct RecordedRequest {
    std::string method;
    std::string target;  // as sent, query included
    std::string version;
    std::vector<RecordedHeader> headers;  // in the order received
    bool chunked = false;                 // Transfer-Encoding named "chunked"
    bool expect_header = false;           // an "Expect" header was sent

    std::uint64_t body_size = 0;   // decoded body bytes received
    std::string body_sha256;       // lower-case hex of the decoded body
    std::string body;              // the body itself, kept only up to MAX_KEPT_BODY bytes
    bool body_complete = true;     // false when the connection ended inside the body
    std::uint64_t connection = 0;  // which connection carried it: accepted connections count from 1

    static constexpr std::uint64_t MAX_KEPT_BODY = 1024 * 1024;

    // The target without its query.
    std::string path() const;
    // First header of that name, compared without regard to case.
    std::optional<std::string> header(std::string_view name) const;
    std::size_t header_count(std::string_view name) const;
    std::vector<std::string> header_names() const;
};

// Parses a request line and header block ("\r\n\r\n" may be included); false when malformed.
bool parse_request_head(std::string_view head, RecordedRequest& out);

bool equals_ignoring_case(std::string_view a, std::string_view b);

}  // namespace zanfer::test_support
