// Sends each request to a scripted answer when the test queued one, else to the real endpoint.
#pragma once

#include <httplib.h>

#include "test_service/handler_support.h"
#include "test_service/script_table.h"

namespace zanfer::testing {

class Router {
  public:
    Router(HandlerContext context, ScriptTable& scripts) : context_(std::move(context)), scripts_(scripts) {}

    // Registers catch-all handlers for every method; routing is done here, not by httplib's patterns.
    void install(httplib::Server& server);

  private:
    void handle(const httplib::Request& req, httplib::Response& res, BodyReader reader);
    void route(const std::string& path, const httplib::Request& req, httplib::Response& res, BodyReader reader);

    HandlerContext context_;
    ScriptTable& scripts_;
};

}  // namespace zanfer::testing
