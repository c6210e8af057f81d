// What every handler of the test service shares: its data, the request body and JSON answers.
#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "test_service/service_data.h"

namespace zanfer::test_support {

struct HandlerContext {
    ServiceData& data;
    std::filesystem::path storage;
    std::string domain;
};

// Content reader of the request, null when httplib already holds the (empty or small) body.
using BodyReader = const httplib::ContentReader*;

// Streams the body to `sink` piece by piece, recording it for the request log; a sink returning
// false stops reading. False when the body did not arrive whole.
bool read_body(const httplib::Request& req, BodyReader reader, const std::function<bool(std::string_view)>& sink);
std::optional<std::string> read_body_text(const httplib::Request& req, BodyReader reader);

// The key the request authenticates with; empty when it sends none.
std::string api_key_of(const httplib::Request& req);

void answer_json(httplib::Response& res, int status, const nlohmann::ordered_json& value);
void answer_detail(httplib::Response& res, int status, const std::string& detail);

nlohmann::ordered_json file_json(const StoredFile& file);

}  // namespace zanfer::test_support
