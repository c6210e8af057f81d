#include "test_service/router.h"

#include <cctype>
#include <cstddef>
#include <string>

#include "test_service/endpoints.h"
#include "test_service/scripted.h"
#include "test_service/tls_server.h"

namespace zanfer::test_support {
namespace {

const std::string FILE_PREFIX = "/f/";
const std::string META_SUFFIX = "/meta";

bool starts_with(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// The size test comes first because the subtraction would wrap around for an s shorter than the
// suffix.
bool ends_with(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A server must take a target in absolute form ("https://host/path") as well as the usual "/path" (RFC 9112,
// 3.2.2); some clients send it inside a proxy's tunnel.
std::string origin_form(const std::string& target) {
    // The search for '/' starts behind the scheme, past its own two slashes. After the scheme,
    // "host/quota?a=1" gives "/quota?a=1", and a bare "host" gives "/".
    for (const std::string scheme : {"https://", "http://"}) {
        if (starts_with(target, scheme)) {
            const auto path = target.find('/', scheme.size());
            return path == std::string::npos ? "/" : target.substr(path);
        }
    }
    return target;
}

// A file id as the client put it into its path segment: every "%XX" stands for the byte it names, as a web
// framework's path parameter reads it.
std::string decoded_id(const std::string& segment) {
    std::string id;
    for (std::size_t at = 0; at < segment.size(); ++at) {
        const auto hex = [&](std::size_t i) { return std::isxdigit(static_cast<unsigned char>(segment[i])) != 0; };
        if (segment[at] == '%' && at + 2 < segment.size() && hex(at + 1) && hex(at + 2)) {
            id += static_cast<char>(std::stoi(segment.substr(at + 1, 2), nullptr, 16));
            at += 2;
        } else {
            id += segment[at];
        }
    }
    return id;
}

}  // namespace

void Router::install(httplib::Server& server) {
    const auto plain = [this](const httplib::Request& req, httplib::Response& res) { handle(req, res, nullptr); };
    const auto streamed = [this](const httplib::Request& req, httplib::Response& res,
                                 const httplib::ContentReader& reader) { handle(req, res, &reader); };
    // httplib matches the decoded path, where an id's "%0A" is a line feed that "." does not match.
    const std::string any = "[\\s\\S]*";
    server.Get(any, plain);
    server.Options(any, plain);
    server.Post(any, httplib::Server::HandlerWithContentReader(streamed));
    server.Post(any, httplib::Server::Handler(plain));
    server.Put(any, httplib::Server::HandlerWithContentReader(streamed));
    server.Put(any, httplib::Server::Handler(plain));
    server.Patch(any, httplib::Server::HandlerWithContentReader(streamed));
    server.Patch(any, httplib::Server::Handler(plain));
    server.Delete(any, httplib::Server::HandlerWithContentReader(streamed));
    server.Delete(any, httplib::Server::Handler(plain));
    // Runs just before any answer, httplib's own error answers included, is written.
    server.set_post_routing_handler([](const httplib::Request& req, httplib::Response&) {
        Connection* connection = TlsServer::current();
        if (connection == nullptr) return;
        if (!connection->body_added() && !req.body.empty()) connection->add_body(req.body);
        connection->commit();
    });
}

void Router::handle(const httplib::Request& req, httplib::Response& res, BodyReader reader) {
    const std::string target = origin_form(req.target);
    const std::string path = target.substr(0, target.find('?'));
    // Lives until handle returns, so it also spans an upload held up by a scripted answer.
    const InFlight::Scope counted(req.method == "POST" && path == "/upload/raw" ? &uploads_ : nullptr);
    // Scripts are matched without host or query, so one for "/quota" also takes "/quota?a=1", and
    // they go ahead of the built-in endpoints.
    if (auto answer = scripts_.take(req.method, path)) {
        serve_scripted(*answer, scripts_, req, res, reader);
        return;
    }
    route(path, req, res, reader);
}

void Router::route(const std::string& path, const httplib::Request& req, httplib::Response& res, BodyReader reader) {
    const std::string& method = req.method;
    if (method == "POST" && path == "/upload/raw") return handle_upload(context_, req, res, reader);
    if (method == "PATCH" && starts_with(path, FILE_PREFIX) && ends_with(path, META_SUFFIX) &&
        path.size() > FILE_PREFIX.size() + META_SUFFIX.size()) {
        const std::string id = path.substr(FILE_PREFIX.size(), path.size() - FILE_PREFIX.size() - META_SUFFIX.size());
        if (id.find('/') == std::string::npos) return handle_update_meta(context_, req, res, reader, decoded_id(id));
    }
    // Whatever else comes is read whole, so the connection stays usable and the log complete.
    if (!read_body(req, reader, [](std::string_view) { return true; })) return;
    if (method == "GET" && path == "/quota") return handle_quota(context_, req, res);
    if (method == "GET" && path == "/myfiles") return handle_my_files(context_, req, res);
    if (method == "GET" && path == "/upload_limit") return handle_upload_limit(context_, req, res);
    if (method == "DELETE" && starts_with(path, FILE_PREFIX) && path.size() > FILE_PREFIX.size() &&
        path.find('/', FILE_PREFIX.size()) == std::string::npos) {
        return handle_delete(context_, req, res, decoded_id(path.substr(FILE_PREFIX.size())));
    }
    answer_detail(res, 404, "Not Found");
}

}  // namespace zanfer::test_support
