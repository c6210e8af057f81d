// Loopback HTTPS stand-in for the file-sharing service: real uploads and listings, scripted
// answers, and a record of every request exactly as the client sent it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "test_service/certificates.h"
#include "test_service/proxy_records.h"
#include "test_service/recorded_request.h"
#include "test_service/scripted_answer.h"
#include "test_service/service_records.h"

namespace zanfer::test_support {

struct TestServiceOptions {
    // Where uploaded files are written; empty: a temporary directory removed with the service.
    std::filesystem::path storage_dir;
    // Per-file limit for guests and the /upload_limit answer to them; 0: none.
    std::uint64_t upload_limit_mb = 100;
    // Nagle's algorithm on and each of httplib's writes sent apart, as plain sockets behave; only for comparing.
    bool plain_writes = false;
    // The certificate the service shows; its CA (ca_path()) is a fresh one unless `ca_dir` names a kept one.
    ServerCertificate certificate = ServerCertificate::valid;
    // Folder of a CA kept across runs (see write_test_certificates); empty: a fresh CA for this service alone.
    // A service driven from another process through the control channel gets its driver's kept CA.
    std::filesystem::path ca_dir;
    // A fresh CA for this service whatever `ca_dir` says: a CA that no client trusts.
    bool unknown_ca = false;
    // The name clients reach the service by, in domain() and in the URLs it hands out. The certificate names both;
    // Wine's WinHTTP matches only host names, so a service driven from Wine goes by "localhost".
    std::string host_name = "127.0.0.1";
    // Accepts connections and never speaks on them, not even to set up TLS: a host whose service has hung.
    bool silent = false;
};

class TestService {
  public:
    // Listens on 127.0.0.1 at an ephemeral port once constructed. Throws std::runtime_error when
    // certificates, storage or the socket cannot be set up.
    TestService();
    explicit TestService(TestServiceOptions options);
    // Wakes stalled answers (their connections are dropped), then stops and joins every thread.
    ~TestService();
    TestService(const TestService&) = delete;
    TestService& operator=(const TestService&) = delete;

    // "127.0.0.1:<port>" (or the host name of the options), what a client puts after "https://".
    std::string domain() const;
    int port() const;
    // CA certificate (PEM) that signed the service's certificate; point SSL_CERT_FILE at it.
    std::filesystem::path ca_path() const;
    std::filesystem::path storage_dir() const;

    void add_account(const std::string& key, const std::string& username, std::uint64_t max_mb,
                     std::uint64_t file_max_mb);
    void set_upload_limit_mb(std::uint64_t mb);
    // Puts a file into the account of `key` (empty: guest) as if uploaded; returns its id.
    std::string add_file(const std::string& key, StoredFile file);
    // Every stored file, guests' included, in upload order.
    std::vector<StoredFile> files() const;

    // The next request(s) to `path` (matched without query) with `method` get this answer
    // instead of the service's own; several scripts for one path are used in turn.
    void script(const std::string& method, const std::string& path, ScriptedAnswer answer);
    void clear_scripts();
    // Lets every answer stalled so far go out.
    void release_stalled();
    std::size_t stalled_count() const;
    bool wait_for_stalled(std::size_t n, std::chrono::milliseconds timeout) const;

    std::vector<RecordedRequest> requests() const;
    bool wait_for_requests(std::size_t n, std::chrono::milliseconds timeout) const;

    // The most uploads (POST /upload/raw, scripted or not) that were being served at one moment: from the arrival
    // of a request's head to the end of its handler.
    std::size_t peak_simultaneous_uploads() const;

    // TCP connections accepted so far; RecordedRequest::connection tells which one carried a request.
    std::uint64_t connections_accepted() const;
    // Bytes of request bodies the service has taken in so far, all requests together, counted as they arrive: an
    // upload's progress can be held against it while its body still comes in.
    std::uint64_t body_bytes_taken() const;
    // Closes every connection as soon as it waits for its next request, as servers do with kept-alive connections
    // after an idle time, and returns once they are closed (false if that takes longer than 10 s).
    bool close_idle_connections();

    // Starts an HTTP proxy (tinyproxy) on loopback beside the service, for clients to reach it through a CONNECT
    // tunnel, and returns the proxy's port. Throws std::runtime_error when the proxy cannot be started.
    int start_proxy();
    // CONNECT requests the proxy was asked for this service's address so far.
    std::size_t proxy_tunnels() const;

    // Starts a proxy on loopback that opens tunnels to the service only for a client that logged on to it by
    // `scheme` (logon_proxy.h), in place of one started before, and returns its port. `basic_credentials`
    // ("user:password") are what the Basic scheme lets through.
    int start_logon_proxy(ProxyLogon scheme, const std::string& basic_credentials = {});
    // Every CONNECT that proxy was sent, with its answer, in arrival order.
    std::vector<ProxyExchange> logon_proxy_exchanges() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zanfer::test_support
