// TestService for programs that cannot run the service themselves (the Windows test programs under Wine): each
// instance is a fresh service in the native zanfer-test-service started with --control, whose control address
// the launcher puts in ZANFER_TEST_SERVICE_CONTROL.
#include <cstdlib>
#include <mutex>
#include <stdexcept>

#include "test_service/control_channel.h"
#include "test_service/remote_codec.h"
#include "test_service/test_service.h"

namespace zanfer::test_support {
namespace {

using nlohmann::json;

std::string control_address() {
    const char* address = std::getenv("ZANFER_TEST_SERVICE_CONTROL");  // NOLINT(concurrency-mt-unsafe)
    // An empty value is treated like an unset one, so a wrong start fails here with a hint instead
    // of at the connection.
    if (address == nullptr || *address == '\0') {
        throw std::runtime_error(
            "ZANFER_TEST_SERVICE_CONTROL is not set: run this program through scripts/with-test-service");
    }
    return address;
}

}  // namespace

// One control channel and what the service reported at its start. The channel is built together
// with this object, so a missing control address already throws out of the TestService
// constructor.
struct TestService::Impl {
    // Tests call a service from several threads at times; the channel carries one request at a time.
    mutable std::mutex mutex;
    // Mutable because const queries such as files() also have to send a request.
    mutable ControlChannel channel{control_address()};
    // The reply to "start". The constructor fills it once and the getters below only read it, so
    // they need neither the lock nor another request.
    json facts;

    // Takes the arguments by value to add the operation's name to them. The lock is held until the
    // reply is in, so replies cannot be mixed up between threads; a call that waits long, such as
    // wait_for_requests, makes other threads' calls queue behind it.
    json call(const std::string& op, json arguments = json::object()) const {
        arguments["op"] = op;
        const std::lock_guard lock(mutex);
        return channel.call(arguments);
    }
};

TestService::TestService() : TestService(TestServiceOptions{}) {}

TestService::TestService(TestServiceOptions options) : impl_(std::make_unique<Impl>()) {
    // Refused before "start" is sent, so no service is started with an option that would be
    // ignored.
    if (!options.storage_dir.empty()) {
        throw std::runtime_error("a test service in another process keeps its files on its own side");
    }
    // The certificate choice travels as its integer value, so both ends must agree on the order of
    // that enum.
    impl_->facts = impl_->call("start", {{"upload_limit_mb", options.upload_limit_mb},
                                         {"unknown_ca", options.unknown_ca},
                                         {"silent", options.silent},
                                         {"certificate", static_cast<int>(options.certificate)}});
}

// Closing the channel stops the service on the other side.
TestService::~TestService() = default;

// at() throws when the reply had no such key; the JSON value then converts implicitly to the
// return type, as in most methods below.
std::string TestService::domain() const { return impl_->facts.at("domain"); }

int TestService::port() const { return impl_->facts.at("port"); }

std::filesystem::path TestService::ca_path() const { return impl_->facts.at("ca").get<std::string>(); }

std::filesystem::path TestService::storage_dir() const { return impl_->facts.at("storage").get<std::string>(); }

void TestService::add_account(const std::string& key, const std::string& username, std::uint64_t max_mb,
                              std::uint64_t file_max_mb) {
    impl_->call("add_account",
                {{"key", key}, {"username", username}, {"max_mb", max_mb}, {"file_max_mb", file_max_mb}});
}

void TestService::set_upload_limit_mb(std::uint64_t mb) { impl_->call("set_upload_limit_mb", {{"mb", mb}}); }

std::string TestService::add_file(const std::string& key, StoredFile file) {
    return impl_->call("add_file", {{"key", key}, {"file", file}});
}

// The JSON array becomes a vector through the mappings in remote_codec.h; an element lacking one
// of the mapped members throws.
std::vector<StoredFile> TestService::files() const { return impl_->call("files"); }

void TestService::script(const std::string& method, const std::string& path, ScriptedAnswer answer) {
    impl_->call("script", {{"method", method}, {"path", path}, {"answer", answer}});
}

void TestService::clear_scripts() { impl_->call("clear_scripts"); }

void TestService::release_stalled() { impl_->call("release_stalled"); }

std::size_t TestService::stalled_count() const { return impl_->call("stalled_count"); }

bool TestService::wait_for_stalled(std::size_t n, std::chrono::milliseconds timeout) const {
    // The timeout goes as a bare count of milliseconds: two seconds are sent as 2000.
    return impl_->call("wait_for_stalled", {{"n", n}, {"timeout_ms", timeout.count()}});
}

std::vector<RecordedRequest> TestService::requests() const { return impl_->call("requests"); }

bool TestService::wait_for_requests(std::size_t n, std::chrono::milliseconds timeout) const {
    return impl_->call("wait_for_requests", {{"n", n}, {"timeout_ms", timeout.count()}});
}

int TestService::start_proxy() { return impl_->call("start_proxy"); }

std::size_t TestService::proxy_tunnels() const { return impl_->call("proxy_tunnels"); }

int TestService::start_logon_proxy(ProxyLogon scheme, const std::string& basic_credentials) {
    // The scheme is sent by its name, such as "two_step". An enumerator left out of the mapping in
    // remote_codec.h would be sent as the first one listed there, so new ones must be added to it.
    return impl_->call("start_logon_proxy", {{"scheme", scheme}, {"basic_credentials", basic_credentials}});
}

std::vector<ProxyExchange> TestService::logon_proxy_exchanges() const { return impl_->call("logon_proxy_exchanges"); }

std::uint64_t TestService::connections_accepted() const { return impl_->call("connections_accepted"); }

std::uint64_t TestService::body_bytes_taken() const { return impl_->call("body_bytes_taken"); }

bool TestService::close_idle_connections() { return impl_->call("close_idle_connections"); }

}  // namespace zanfer::test_support
