#include "test_service/scripted.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "test_service/tls_server.h"

namespace zanfer::test_support {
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

// The Content-Length of an endless body: a tebibyte, which no client takes in.
constexpr std::size_t ENDLESS_LENGTH = std::size_t{1} << 40U;
// What an endless body repeats in each write: a fast one writes as much as a socket takes at a time, a trickle a
// small chunk and then pauses, some 2 MiB a second.
constexpr std::size_t ENDLESS_PIECE = 64 * 1024;
constexpr std::size_t TRICKLE_PIECE = 4 * 1024;
constexpr std::chrono::milliseconds TRICKLE_PAUSE{2};

std::string body_repeated_to(const std::string& body, std::size_t size) {
    const std::string unit = body.empty() ? std::string(" ") : body;
    std::string piece;
    piece.reserve(size + unit.size());
    while (piece.size() < size) piece += unit;
    return piece;
}

// The answer's head, then its body over and over until the client goes away or the service stops.
void answer_without_end(const ScriptedAnswer& answer, ScriptTable& scripts, httplib::Response& res) {
    Connection* connection = TlsServer::current();
    // Recorded now: the answer never ends, and the request is recorded only once it has.
    if (connection != nullptr) connection->commit();
    res.status = answer.status;
    for (const auto& [name, value] : answer.headers) res.set_header(name, value);
    const std::string type = answer.content_type.empty() ? "application/octet-stream" : answer.content_type;
    if (answer.behaviour == AnswerBehaviour::endless_body) {
        std::string piece = body_repeated_to(answer.body, ENDLESS_PIECE);
        res.set_content_provider(ENDLESS_LENGTH, type, [piece](size_t, size_t, httplib::DataSink& sink) {
            return sink.write(piece.data(), piece.size());
        });
        return;
    }
    std::string piece = body_repeated_to(answer.body, TRICKLE_PIECE);
    res.set_chunked_content_provider(type, [piece, &scripts, connection](size_t, httplib::DataSink& sink) {
        // Each chunk leaves at once rather than gathered with the next ones into one large write.
        return sink.write(piece.data(), piece.size()) && (connection == nullptr || connection->flush()) &&
               scripts.pause(std::chrono::steady_clock::now() + TRICKLE_PAUSE);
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
    if (answer.behaviour == AnswerBehaviour::endless_body || answer.behaviour == AnswerBehaviour::endless_trickle) {
        answer_without_end(answer, scripts, res);
        return;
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

}  // namespace zanfer::test_support
