// Sends each request to a scripted answer when the test queued one, else to the real endpoint.
#pragma once

#include <httplib.h>

#include "test_service/handler_support.h"
#include "test_service/in_flight.h"
#include "test_service/script_table.h"

namespace zanfer::test_support {

class Router {
  public:
    // `uploads` counts the uploads being served, scripted answers included.
    Router(HandlerContext context, ScriptTable& scripts, InFlight& uploads)
        : context_(std::move(context)), scripts_(scripts), uploads_(uploads) {}

    // Registers catch-all handlers for every method; routing is done here, not by httplib's patterns.
    void install(httplib::Server& server);

  private:
    void handle(const httplib::Request& req, httplib::Response& res, BodyReader reader);
    void route(const std::string& path, const httplib::Request& req, httplib::Response& res, BodyReader reader);

    HandlerContext context_;
    ScriptTable& scripts_;
    InFlight& uploads_;
};

}  // namespace zanfer::test_support
