// The test service's records as JSON values, for the control channel that drives a service in another process.
// Messages travel as CBOR, so texts need not be UTF-8: bodies and header values go byte for byte.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

#include "test_service/recorded_request.h"
#include "test_service/scripted_answer.h"
#include "test_service/service_records.h"

namespace zanfer::testing {

// One message: four bytes of payload length, most significant first, then the payload.
inline constexpr std::size_t MESSAGE_HEADER_SIZE = 4;
std::string encode_message(const nlohmann::json& value);
std::size_t payload_length(std::string_view header);
// Throws nlohmann::json::exception when the payload is no message.
nlohmann::json decode_payload(std::string_view payload);

void to_json(nlohmann::json& out, const StoredFile& file);
void from_json(const nlohmann::json& in, StoredFile& file);
void to_json(nlohmann::json& out, const ScriptedAnswer& answer);
void from_json(const nlohmann::json& in, ScriptedAnswer& answer);
void to_json(nlohmann::json& out, const RecordedRequest& request);
void from_json(const nlohmann::json& in, RecordedRequest& request);

}  // namespace zanfer::testing
