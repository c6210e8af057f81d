// Serving a canned answer: at once, after a stall, or by dropping the connection.
#pragma once

#include <httplib.h>

#include "test_service/handler_support.h"
#include "test_service/script_table.h"
#include "test_service/scripted_answer.h"

namespace zanfer::test_support {

void serve_scripted(const ScriptedAnswer& answer, ScriptTable& scripts, const httplib::Request& req,
                    httplib::Response& res, BodyReader reader);

}  // namespace zanfer::test_support
