/*
 * Assembles the test service from its parts and passes the public calls on to them. Construction
 * prepares certificates and storage, binds a port, installs the routes and then runs the server on
 * its own thread. Handler threads and the test meet in the shared data, scripts and request log.
 * Destruction first releases whatever may block a handler, then stops the server and joins its
 * thread. The two proxies are optional and start only on request.
 */
#include "test_service/test_service.h"

#include <csignal>
#include <optional>
#include <stdexcept>
#include <thread>

#include "test_service/certificates.h"
#include "test_service/logon_proxy.h"
#include "test_service/loopback_proxy.h"
#include "test_service/request_log.h"
#include "test_service/router.h"
#include "test_service/script_table.h"
#include "test_service/service_data.h"
#include "test_service/temp_directory.h"
#include "test_service/tls_server.h"

namespace zanfer::test_support {
namespace {

// Each open connection holds a worker for its whole life; clients under test open a few at most.
constexpr std::size_t WORKER_THREADS = 32;

}  // namespace

// Members are destroyed in reverse order, so the server goes before the scripts, data and log its
// handlers use, and the work directory goes last, after everything that may keep files in it.
struct TestService::Impl {
    TempDirectory work{"zanfer-test-service"};
    CertificateFiles certificates;
    std::filesystem::path storage;
    RequestLog log;
    ServiceData data;
    ScriptTable scripts;
    InFlight uploads;
    std::unique_ptr<TlsServer> server;
    std::optional<Router> router;
    std::thread thread;
    int port = 0;
    std::string domain;
    std::optional<LoopbackProxy> proxy;
    std::optional<LogonProxy> logon_proxy;

    explicit Impl(TestServiceOptions options) {
        // OpenSSL writes to sockets with plain write(); a client gone mid-answer must not kill the process.
        std::signal(SIGPIPE, SIG_IGN);
        certificates = write_test_certificates(work.path(), options.certificate,
                                               options.unknown_ca ? std::filesystem::path() : options.ca_dir);
        if (options.storage_dir.empty()) {
            storage = work.path() / "storage";
        } else {
            storage = options.storage_dir;
        }
        std::filesystem::create_directories(storage);
        data.set_upload_limit_mb(options.upload_limit_mb);

        server = std::make_unique<TlsServer>(certificates, log, options.plain_writes, options.silent);
        // httplib takes ownership of the returned pool and deletes it when listening ends.
        server->new_task_queue = [] { return new httplib::ThreadPool(WORKER_THREADS); };
        // Binding apart from listening makes the port known before any request is served; domain,
        // and through it the router, need it.
        port = server->bind_to_any_port("127.0.0.1");
        if (port <= 0) throw std::runtime_error("cannot bind the test service to 127.0.0.1");
        domain = options.host_name + ":" + std::to_string(port);
        router.emplace(HandlerContext{data, storage, domain}, scripts, uploads);
        router->install(*server);
        // Started last, once the steps that throw above are past: an exception after this would
        // destroy a joinable thread and terminate the process.
        thread = std::thread([this] { server->listen_after_bind(); });
        // stop() does nothing until the server runs, so the destructor must not come earlier.
        while (!server->is_running()) std::this_thread::yield();
    }

    ~Impl() {
        proxy.reset();
        logon_proxy.reset();
        // The order matters, because join() waits for listening to end, which in turn waits for
        // the workers. Stalled and pausing handlers are woken first, then the sockets are shut
        // down so that blocked reads and writes return, and only then is the listener stopped.
        scripts.stop();
        server->shut_down_connections();
        server->stop();
        thread.join();
    }
};

TestService::TestService() : TestService(TestServiceOptions{}) {}

TestService::TestService(TestServiceOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
TestService::~TestService() = default;

std::string TestService::domain() const { return impl_->domain; }

int TestService::port() const { return impl_->port; }

std::filesystem::path TestService::ca_path() const { return impl_->certificates.ca; }

std::filesystem::path TestService::storage_dir() const { return impl_->storage; }

void TestService::add_account(const std::string& key, const std::string& username, std::uint64_t max_mb,
                              std::uint64_t file_max_mb) {
    impl_->data.add_account(key, Account{username, max_mb, file_max_mb});
}

void TestService::set_upload_limit_mb(std::uint64_t mb) { impl_->data.set_upload_limit_mb(mb); }

std::string TestService::add_file(const std::string& key, StoredFile file) {
    // Replaces any owner already set in the record, so the key argument decides.
    file.owner_key = key;
    return impl_->data.add_file(std::move(file));
}

std::vector<StoredFile> TestService::files() const { return impl_->data.files(); }

void TestService::script(const std::string& method, const std::string& path, ScriptedAnswer answer) {
    impl_->scripts.add(method, path, std::move(answer));
}

void TestService::clear_scripts() { impl_->scripts.clear(); }

void TestService::release_stalled() { impl_->scripts.release_stalled(); }

std::size_t TestService::stalled_count() const { return impl_->scripts.stalled_count(); }

bool TestService::wait_for_stalled(std::size_t n, std::chrono::milliseconds timeout) const {
    return impl_->scripts.wait_for_stalled(n, timeout);
}

// A request is normally logged once its handler has returned; stalled and endless answers log
// theirs before they block or start sending. One whose body is still arriving is therefore missing
// here although body_bytes_taken() already counts its bytes.
std::vector<RecordedRequest> TestService::requests() const { return impl_->log.snapshot(); }

bool TestService::wait_for_requests(std::size_t n, std::chrono::milliseconds timeout) const {
    return impl_->log.wait_for(n, timeout);
}

std::size_t TestService::peak_simultaneous_uploads() const { return impl_->uploads.peak(); }

std::uint64_t TestService::connections_accepted() const { return impl_->server->connections_accepted(); }

std::uint64_t TestService::body_bytes_taken() const { return impl_->log.body_bytes(); }

bool TestService::close_idle_connections() { return impl_->server->close_idle_connections(std::chrono::seconds(10)); }

}  // namespace zanfer::test_support

namespace zanfer::test_support {

int TestService::start_proxy() {
    // A second call keeps the running proxy and returns the same port.
    if (!impl_->proxy) impl_->proxy.emplace(impl_->work.path() / "proxy");
    return impl_->proxy->port();
}

// Counts only tunnels to this service's port, and gives 0 when no proxy was started.
std::size_t TestService::proxy_tunnels() const { return impl_->proxy ? impl_->proxy->tunnels_to(impl_->port) : 0; }

int TestService::start_logon_proxy(ProxyLogon scheme, const std::string& basic_credentials) {
    // The former proxy is gone before the new one starts, so logon_proxy_exchanges() then asks
    // only the new one.
    impl_->logon_proxy.reset();
    impl_->logon_proxy.emplace(scheme, basic_credentials);
    return impl_->logon_proxy->port();
}

std::vector<ProxyExchange> TestService::logon_proxy_exchanges() const {
    return impl_->logon_proxy ? impl_->logon_proxy->exchanges() : std::vector<ProxyExchange>{};
}

}  // namespace zanfer::test_support
