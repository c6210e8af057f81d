#include "test_service/handler_support.h"

#include "test_service/tls_server.h"

namespace zanfer::test_support {

bool read_body(const httplib::Request& req, BodyReader reader, const std::function<bool(std::string_view)>& sink) {
    Connection* connection = TlsServer::current();
    if (reader == nullptr) {
        if (connection != nullptr && !req.body.empty()) connection->add_body(req.body);
        return req.body.empty() || sink(req.body);
    }
    // A sink's refusal also makes the reader return false; the flag tells it from a broken
    // transfer, so that only the latter marks the body incomplete.
    bool sink_refused = false;
    const bool whole = (*reader)([&](const char* data, size_t length) {
        std::string_view piece(data, length);
        if (connection != nullptr) connection->add_body(piece);
        if (!sink(piece)) sink_refused = true;
        return !sink_refused;
    });
    if (!whole && !sink_refused && connection != nullptr) connection->mark_body_incomplete();
    return whole;
}

std::optional<std::string> read_body_text(const httplib::Request& req, BodyReader reader) {
    std::string text;
    if (!read_body(req, reader, [&](std::string_view piece) {
            text.append(piece);
            return true;
        })) {
        return std::nullopt;
    }
    return text;
}

std::string api_key_of(const httplib::Request& req) { return req.get_header_value("X-API-Key"); }

void answer_json(httplib::Response& res, int status, const nlohmann::ordered_json& value) {
    res.status = status;
    // Bytes that are not valid UTF-8, as a client may send in a name, become replacement
    // characters; the default handler would throw.
    res.set_content(value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace), "application/json");
}

void answer_detail(httplib::Response& res, int status, const std::string& detail) {
    answer_json(res, status, {{"detail", detail}});
}

nlohmann::ordered_json file_json(const StoredFile& file) {
    return {
        {"id", file.id},
        {"filename", file.filename},
        {"size", file.size},
        {"uploaded_at", file.uploaded_at},
        {"expires_at", file.expires_at},
        {"remaining_days", file.remaining_days},
        {"expired", file.expired},
        {"download_count", file.download_count},
        {"comment", file.comment},
        {"has_password", !file.download_password.empty()},
        {"ip_allowlist", file.ip_allowlist},
    };
}

}  // namespace zanfer::test_support
