#include "test_service/remote_codec.h"

namespace zanfer::testing {

NLOHMANN_JSON_SERIALIZE_ENUM(AnswerBehaviour, {{AnswerBehaviour::normal, "normal"},
                                               {AnswerBehaviour::stall, "stall"},
                                               {AnswerBehaviour::close_connection, "close_connection"}})
NLOHMANN_JSON_SERIALIZE_ENUM(AnswerRepeat, {{AnswerRepeat::once, "once"}, {AnswerRepeat::always, "always"}})

std::string encode_message(const nlohmann::json& value) {
    std::string message(MESSAGE_HEADER_SIZE, '\0');
    nlohmann::json::to_cbor(value, message);
    const std::size_t length = message.size() - MESSAGE_HEADER_SIZE;
    for (std::size_t i = 0; i < MESSAGE_HEADER_SIZE; ++i) {
        message[i] = static_cast<char>((length >> (8 * (MESSAGE_HEADER_SIZE - 1 - i))) & 0xFFU);
    }
    return message;
}

std::size_t payload_length(std::string_view header) {
    std::size_t length = 0;
    for (const char byte : header.substr(0, MESSAGE_HEADER_SIZE)) {
        length = (length << 8) | static_cast<unsigned char>(byte);
    }
    return length;
}

nlohmann::json decode_payload(std::string_view payload) { return nlohmann::json::from_cbor(payload); }

void to_json(nlohmann::json& out, const StoredFile& file) {
    out = {{"id", file.id},
           {"owner_key", file.owner_key},
           {"filename", file.filename},
           {"size", file.size},
           {"uploaded_at", file.uploaded_at},
           {"expires_at", file.expires_at},
           {"remaining_days", file.remaining_days},
           {"expired", file.expired},
           {"download_count", file.download_count},
           {"comment", file.comment},
           {"download_password", file.download_password},
           {"ip_allowlist", file.ip_allowlist}};
}

void from_json(const nlohmann::json& in, StoredFile& file) {
    in.at("id").get_to(file.id);
    in.at("owner_key").get_to(file.owner_key);
    in.at("filename").get_to(file.filename);
    in.at("size").get_to(file.size);
    in.at("uploaded_at").get_to(file.uploaded_at);
    in.at("expires_at").get_to(file.expires_at);
    in.at("remaining_days").get_to(file.remaining_days);
    in.at("expired").get_to(file.expired);
    in.at("download_count").get_to(file.download_count);
    in.at("comment").get_to(file.comment);
    in.at("download_password").get_to(file.download_password);
    in.at("ip_allowlist").get_to(file.ip_allowlist);
}

void to_json(nlohmann::json& out, const ScriptedAnswer& answer) {
    out = {{"status", answer.status},         {"body", answer.body},
           {"content_type", answer.content_type}, {"headers", answer.headers},
           {"behaviour", answer.behaviour},   {"repeat", answer.repeat}};
}

void from_json(const nlohmann::json& in, ScriptedAnswer& answer) {
    in.at("status").get_to(answer.status);
    in.at("body").get_to(answer.body);
    in.at("content_type").get_to(answer.content_type);
    in.at("headers").get_to(answer.headers);
    in.at("behaviour").get_to(answer.behaviour);
    in.at("repeat").get_to(answer.repeat);
}

void to_json(nlohmann::json& out, const RecordedRequest& request) {
    nlohmann::json headers = nlohmann::json::array();
    for (const auto& header : request.headers) {
        headers.push_back({header.name, header.value});
    }
    out = {{"method", request.method},
           {"target", request.target},
           {"version", request.version},
           {"headers", std::move(headers)},
           {"chunked", request.chunked},
           {"expect_header", request.expect_header},
           {"body_size", request.body_size},
           {"body_sha256", request.body_sha256},
           {"body", request.body},
           {"body_complete", request.body_complete},
           {"connection", request.connection}};
}

void from_json(const nlohmann::json& in, RecordedRequest& request) {
    in.at("method").get_to(request.method);
    in.at("target").get_to(request.target);
    in.at("version").get_to(request.version);
    for (const auto& header : in.at("headers")) {
        request.headers.push_back({header.at(0).get<std::string>(), header.at(1).get<std::string>()});
    }
    in.at("chunked").get_to(request.chunked);
    in.at("expect_header").get_to(request.expect_header);
    in.at("body_size").get_to(request.body_size);
    in.at("body_sha256").get_to(request.body_sha256);
    in.at("body").get_to(request.body);
    in.at("body_complete").get_to(request.body_complete);
    in.at("connection").get_to(request.connection);
}

}  // namespace zanfer::testing
