// The test service's records as JSON values, for the control channel that drives a service in another process.
// Messages travel as CBOR, so texts need not be UTF-8: bodies and header values go byte for byte.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

#include "test_service/proxy_records.h"
#include "test_service/recorded_request.h"
#include "test_service/scripted_answer.h"
#include "test_service/service_records.h"

namespace zanfer::test_support {

// One message: four bytes of payload length, most significant first, then the payload.
inline constexpr std::size_t MESSAGE_HEADER_SIZE = 4;
std::string encode_message(const nlohmann::json& value);
std::size_t payload_length(std::string_view header);
// Throws nlohmann::json::exception when the payload is no message.
nlohmann::json decode_payload(std::string_view payload);

// Every member by its own name: both ends of the channel are built from these lines.
NLOHMANN_JSON_SERIALIZE_ENUM(AnswerBehaviour, {{AnswerBehaviour::normal, "normal"},
                                               {AnswerBehaviour::stall, "stall"},
                                               {AnswerBehaviour::close_connection, "close_connection"},
                                               {AnswerBehaviour::answer_early, "answer_early"},
                                               {AnswerBehaviour::read_slowly, "read_slowly"},
                                               {AnswerBehaviour::endless_body, "endless_body"},
                                               {AnswerBehaviour::endless_trickle, "endless_trickle"}})
NLOHMANN_JSON_SERIALIZE_ENUM(AnswerRepeat, {{AnswerRepeat::once, "once"}, {AnswerRepeat::always, "always"}})
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(StoredFile, id, owner_key, filename, size, uploaded_at, expires_at, remaining_days,
                                   expired, download_count, comment, download_password, ip_allowlist)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(ScriptedAnswer, status, body, content_type, headers, behaviour, repeat)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(RecordedHeader, name, value)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(RecordedRequest, method, target, version, headers, chunked, expect_header, body_size,
                                   body_sha256, body, body_complete, connection)
NLOHMANN_JSON_SERIALIZE_ENUM(ProxyLogon, {{ProxyLogon::two_step, "two_step"}, {ProxyLogon::basic, "basic"}})
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(ProxyExchange, request, status)

}  // namespace zanfer::test_support
