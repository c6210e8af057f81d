// The service's real behaviour, one function per request of its API.
#pragma once

#include <httplib.h>

#include <string>

#include "test_service/handler_support.h"

namespace zanfer::test_support {

void handle_upload(HandlerContext& ctx, const httplib::Request& req, httplib::Response& res, BodyReader reader);
void handle_quota(HandlerContext& ctx, const httplib::Request& req, httplib::Response& res);
void handle_my_files(HandlerContext& ctx, const httplib::Request& req, httplib::Response& res);
void handle_upload_limit(HandlerContext& ctx, const httplib::Request& req, httplib::Response& res);
void handle_delete(HandlerContext& ctx, const httplib::Request& req, httplib::Response& res, const std::string& id);
void handle_update_meta(HandlerContext& ctx, const httplib::Request& req, httplib::Response& res, BodyReader reader,
                        const std::string& id);

// Percent-decoding of header values; malformed escapes are kept as they are.
std::string percent_decode(std::string_view text);

}  // namespace zanfer::test_support
