#include "test_service/scripted.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "test_service/tls_server.h"

namespace zanfer::testing {
namespace {

// How much of a body to take before dropping the connection: enough that the client is well into
// sending, never so much that a small upload completes.
constexpr std::uint64_t CLOSE_AFTER_AT_MOST = 64 * 1024;

// How fast a slow reader takes a body in: a client still sends a file of a few tens of mebibytes seconds after it
// started, past what the sockets' buffers of both ends hold. A client that gives up closes its end after what its
// system still holds of the body (a few mebibytes on loopback), so the record of the short body comes a few
// seconds after that.
constexpr double SLOW_READ_BYTES_PER_SECOND = 1024.0 * 1024.0;

// False when the body did not arrive whole (the client gave up), or the service stops meanwhile.
bool read_slowly(ScriptTable& scripts, const httplib::Request& req, BodyReader reader) {
    const auto start = std::chrono::steady_clock::now();
    std::uint64_t received = 0;
    return read_body(req, reader, [&](std::string_view piece) {
        received += piece.size();
        const std::chrono::duration<double> due(static_cast<double>(received) / SLOW_READ_BYTES_PER_SECOND);
        return scripts.pause(start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(due));
    });
}

void drop_connection(const httplib::Request& req, BodyReader reader) {
    Connection* connection = TlsServer::current();
    if (reader != nullptr) {
        const std::uint64_t declared = req.get_header_value<std::uint64_t>("Content-Length");
        const std::uint64_t threshold =
            declared == 0 ? CLOSE_AFTER_AT_MOST : std::clamp<std::uint64_t>(declared / 2, 1, CLOSE_AFTER_AT_MOST);
        std::uint64_t received = 0;
        const bool whole = read_body(req, reader, [&](std::string_view piece) {
            received += piece.size();
            return received < threshold;
        });
        if (!whole && connection != nullptr) connection->mark_body_incomplete();
    }
    if (connection != nullptr) connection->kill();
}

}  // namespace

void serve_scripted(const ScriptedAnswer& answer, ScriptTable& scripts, const httplib::Request& req,
                    httplib::Response& res, BodyReader reader) {
    if (answer.behaviour == AnswerBehaviour::close_connection) {
        drop_connection(req, reader);
        return;
    }
    if (answer.behaviour == AnswerBehaviour::answer_early) {
        // As a server refusing an oversized upload does: the answer goes out before the body is read, and the
        // connection is closed with the body unread, which resets it, so the client's writes fail.
        if (Connection* connection = TlsServer::current()) {
            connection->mark_body_incomplete();
            connection->reset_after_answer();
        }
        res.set_header("Connection", "close");
    } else if (answer.behaviour == AnswerBehaviour::read_slowly) {
        if (!read_slowly(scripts, req, reader)) return;
    } else {
        read_body(req, reader, [](std::string_view) { return true; });
    }
    if (answer.behaviour == AnswerBehaviour::stall) {
        Connection* connection = TlsServer::current();
        // Recorded now, so a test can see the request arrive while its answer is held back.
        if (connection != nullptr) connection->commit();
        if (!scripts.stall()) {
            if (connection != nullptr) connection->kill();
            return;
        }
    }
    res.status = answer.status;
    for (const auto& [name, value] : answer.headers) res.set_header(name, value);
    if (answer.content_type.empty()) {
        res.body = answer.body;
    } else {
        res.set_content(answer.body, answer.content_type);
    }
}

}  // namespace zanfer::testing
