/*
 * Accepts connections on a loopback port and gives each a thread that reads one JSON request,
 * carries it out on the session's own TestService and answers before reading the next. The accept
 * thread adds to the session list while the destructor may be shutting it down, so mutex_ guards
 * both that list and the stopping flag. Session threads touch neither: they work on their own
 * socket and service, and share only the operation table and the CA directory, which do not change
 * while they run.
 */
#include "test_service/control_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "test_service/loopback_socket.h"
#include "test_service/remote_codec.h"
#include "test_service/test_service.h"

namespace zanfer::test_support {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// False when the connection ends or fails before `size` bytes have arrived; a short recv just goes
// round again for the rest.
bool read_exactly(int socket, std::string& out, std::size_t size) {
    out.assign(size, '\0');
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::recv(socket, out.data() + done, size - done, 0);
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Gives nullopt both when the peer closes between messages and when a message is cut off halfway;
// serve ends the session either way.
std::optional<json> receive(int socket) {
    std::string header;
    std::string payload;
    if (!read_exactly(socket, header, MESSAGE_HEADER_SIZE) || !read_exactly(socket, payload, payload_length(header))) {
        return std::nullopt;
    }
    return decode_payload(payload);
}

bool send_message(int socket, const json& value) { return send_all(socket, encode_message(value)); }

// A request without "timeout_ms" throws here, which its sender sees as an error reply, rather than
// waiting for some default time.
std::chrono::milliseconds timeout_of(const json& request) {
    return std::chrono::milliseconds(request.at("timeout_ms"));
}

// Each operation of TestService, by name: the arguments come as members of the request, the result goes back as
// the member "result".
using Operation = std::function<json(TestService&, const json&)>;
const std::map<std::string, Operation, std::less<>>& operations() {
    // Built once, by the first thread that gets here, and only read afterwards, so sessions share
    // it without a lock. An operation with nothing to return gives json(), which is null: the
    // reply is then {"result": null}, and ControlChannel::call still finds the member it requires.
    static const std::map<std::string, Operation, std::less<>> table = {
        {"add_account",
         [](TestService& s, const json& r) {
             s.add_account(r.at("key"), r.at("username"), r.at("max_mb"), r.at("file_max_mb"));
             return json();
         }},
        {"set_upload_limit_mb",
         [](TestService& s, const json& r) {
             s.set_upload_limit_mb(r.at("mb"));
             return json();
         }},
        {"add_file", [](TestService& s, const json& r) { return json(s.add_file(r.at("key"), r.at("file"))); }},
        {"files", [](TestService& s, const json&) { return json(s.files()); }},
        {"script",
         [](TestService& s, const json& r) {
             s.script(r.at("method"), r.at("path"), r.at("answer"));
             return json();
         }},
        {"clear_scripts",
         [](TestService& s, const json&) {
             s.clear_scripts();
             return json();
         }},
        {"release_stalled",
         [](TestService& s, const json&) {
             s.release_stalled();
             return json();
         }},
        {"stalled_count", [](TestService& s, const json&) { return json(s.stalled_count()); }},
        {"wait_for_stalled",
         [](TestService& s, const json& r) { return json(s.wait_for_stalled(r.at("n"), timeout_of(r))); }},
        {"requests", [](TestService& s, const json&) { return json(s.requests()); }},
        {"wait_for_requests",
         [](TestService& s, const json& r) { return json(s.wait_for_requests(r.at("n"), timeout_of(r))); }},
        {"start_proxy", [](TestService& s, const json&) { return json(s.start_proxy()); }},
        {"proxy_tunnels", [](TestService& s, const json&) { return json(s.proxy_tunnels()); }},
        {"start_logon_proxy",
         [](TestService& s, const json& r) {
             return json(s.start_logon_proxy(r.at("scheme"), r.at("basic_credentials")));
         }},
        {"logon_proxy_exchanges", [](TestService& s, const json&) { return json(s.logon_proxy_exchanges()); }},
        {"connections_accepted", [](TestService& s, const json&) { return json(s.connections_accepted()); }},
        {"body_bytes_taken", [](TestService& s, const json&) { return json(s.body_bytes_taken()); }},
        {"close_idle_connections", [](TestService& s, const json&) { return json(s.close_idle_connections()); }},
    };
    return table;
}

// Turns an exception from `work` into an error reply, so a failed operation or a missing argument
// (at() throws) costs the driver that one request and not its session.
json answer(const std::function<json()>& work) {
    try {
        return {{"result", work()}};
    } catch (const std::exception& e) {
        return {{"error", e.what()}};
    }
}

}  // namespace

ControlServer::ControlServer(std::filesystem::path ca_dir) : ca_dir_(std::move(ca_dir)) {
    const LoopbackListener listener = listen_on_loopback("the control port");
    listener_ = listener.socket;
    port_ = listener.port;
    // Started last, because the new thread reads listener_ straight away.
    acceptor_ = std::thread([this] { accept_loop(); });
}

ControlServer::~ControlServer() {
    {
        // The lock must be released again before the join below: accept_loop takes the same mutex
        // after accept4 returns, and would otherwise never finish.
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        // Shutting a socket down wakes a thread blocked in recv on it but leaves the descriptor
        // open, so its number cannot be reused while that thread still holds it. An operation
        // already running is not interrupted; the join waits for it.
        for (auto& session : sessions_) ::shutdown(session.socket, SHUT_RDWR);
    }
    ::shutdown(listener_, SHUT_RDWR);
    // Once the acceptor is gone nobody adds sessions, so the list can be walked without the lock.
    acceptor_.join();
    ::close(listener_);
    for (auto& session : sessions_) {
        session.thread.join();
        ::close(session.socket);
    }
}

void ControlServer::accept_loop() {
    for (;;) {
        const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        const std::lock_guard lock(mutex_);
        // Checked under the lock: a connection accepted just as the destructor set stopping_ has
        // missed its round of shutdowns, and a thread started for it could block the join for
        // good.
        if (socket < 0 || stopping_) {
            if (socket >= 0) ::close(socket);
            return;
        }
        // An entry stays in the list after its session has ended; the destructor joins the thread
        // and closes the socket.
        auto& session = sessions_.emplace_back();
        session.socket = socket;
        session.thread = std::thread([this, socket] { serve(socket); });
    }
}

// First message {"op":"start", "upload_limit_mb":..., "unknown_ca":..., "silent":..., "certificate":...} makes the
// service and is answered with its facts; every later one is an operation of the table. The service lives until the
// connection ends.
void ControlServer::serve(int socket) const {
    try {
        const auto start = receive(socket);
        // Any other first message ends the session without an answer.
        if (!start || start->value("op", "") != "start") {
            return;
        }
        TestServiceOptions options;
        options.upload_limit_mb = start->value("upload_limit_mb", options.upload_limit_mb);
        options.unknown_ca = start->value("unknown_ca", false);
        options.silent = start->value("silent", false);
        // Sent as the enumerator's number: 0 is valid, 1 expired, 2 other_host; without the member
        // the certificate is a valid one.
        options.certificate = static_cast<ServerCertificate>(start->value("certificate", 0));
        options.ca_dir = ca_dir_;
        options.host_name = "localhost";
        // Empty until the options are known and the service is built inside answer, so that a
        // failing constructor is reported to the driver. Being local, the service is destroyed on
        // every way out of this block, exceptions included.
        std::optional<TestService> service;
        const json started = answer([&] {
            service.emplace(options);
            return json{{"domain", service->domain()},
                        {"port", service->port()},
                        {"ca", service->ca_path().string()},
                        {"storage", service->storage_dir().string()}};
        });
        // When the service could not be made, the driver still gets the error text before the
        // session ends.
        if (!send_message(socket, started) || !service) {
            return;
        }
        while (const auto request = receive(socket)) {
            const auto found = operations().find(request->value("op", ""));
            // An unknown name gets an error reply and the session goes on.
            const json reply = found == operations().end() ? json{{"error", "unknown operation"}}
                                                           : answer([&] { return found->second(*service, *request); });
            if (!send_message(socket, reply)) {
                return;
            }
        }
    } catch (const std::exception&) {
        // A malformed message ends the session like a closed connection.
    }
}

}  // namespace zanfer::test_support
