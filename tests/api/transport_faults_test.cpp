// The platform's transport (libcurl on Linux, WinHTTP under Wine) between an upload and the loopback service when
// the way there goes wrong or goes through a proxy: the message a user reads, its cause, and that nothing hangs.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "api/api_client.h"
#include "api/http/http_transport.h"
#include "support/scoped_env.h"
#include "support/service_trust.h"
#include "support/temp_dir.h"
#include "support/under_wine.h"
#include "support/waits.h"
#include "test_service/test_service.h"

namespace zanfer::api {
namespace {

using test_support::AnswerBehaviour;
using test_support::TestService;
using namespace std::chrono_literals;

const std::string TRANSPORT_KEY = "zf_transport_key";

// Short enough that a test of the set-up limit takes a second; long enough for Wine's TLS set-up on a busy machine.
constexpr auto SHORT_SET_UP_LIMIT = 2s;

// Larger than what the loopback socket buffers of both ends hold, so a service that stops reading after the head
// makes the client's writes fail rather than vanish into buffers.
constexpr std::size_t BODY_BEYOND_BUFFERS = 24 * 1024 * 1024;

struct Scene {
    std::string domain;
    std::size_t file_size = 100'000;
    std::string proxy{};  // the system's proxy for this row, if any
};

struct TransportFault {
    const char* name;
    std::function<Scene(TestService&, std::optional<TestService>&)> arrange;
    std::string expected;  // "{url}" stands for the upload's URL
    FailureCause cause;
    bool stalls_tls = false;
};

void PrintTo(const TransportFault& fault, std::ostream* out) { *out << fault.name; }

test_support::ScriptedAnswer early(int status, const std::string& detail) {
    return with_behaviour(test_support::answer(status, R"({"detail":")" + detail + R"("})"),
                          AnswerBehaviour::answer_early);
}

// A loopback address where nothing listens: a service's, just stopped.
std::string address_of_a_stopped_service() {
    const TestService gone;
    return gone.domain();
}

// The same as a proxy's address, by number: the services of the Windows tests go by "localhost", and WinHTTP tells
// a proxy from the service by the name it looks up.
std::string proxy_of_a_stopped_service() {
    const TestService gone;
    return "http://127.0.0.1:" + std::to_string(gone.port());
}

// Another service beside `first`, showing `certificate`, whose CA the client trusts.
Scene another_showing(TestService& first, std::optional<TestService>& other,
                      test_support::ServerCertificate certificate) {
    test_support::TestServiceOptions options;
    options.certificate = certificate;
    other.emplace(options);
    trust_services({&first, &*other});
    return Scene{other->domain()};
}

class TransportFaults : public ::testing::TestWithParam<TransportFault> {
  protected:
    void SetUp() override { trust_services({&service}); }

    TestService service;
    std::optional<TestService> other;
    TempDir dir;
};

TEST_P(TransportFaults, EndWithTheirMessageAndNeverHang) {
    const TransportFault& fault = GetParam();
    if (fault.stalls_tls && under_wine()) {
        // Wine 8's WinHTTP reads the TLS handshake with no time limit at all, whatever the request's limits say.
        GTEST_SKIP() << "Wine's WinHTTP does not time the TLS handshake";
    }
    const Scene scene = fault.arrange(service, other);
    // The system's proxy as the environment names it (libcurl reads https_proxy; Wine's WinHTTP, http_proxy), read
    // when the transport is made.
    const std::optional<std::string> proxy =
        scene.proxy.empty() ? std::nullopt : std::optional<std::string>(scene.proxy);
    const ScopedEnv https_proxy("https_proxy", proxy);
    const ScopedEnv http_proxy("http_proxy", proxy);
    const auto path = dir.write("sample.bin", std::string(scene.file_size, 's'));
    const ApiClient client(scene.domain, TRANSPORT_KEY, make_default_transport(SHORT_SET_UP_LIMIT));

    auto pending = std::async(std::launch::async, [&] { return client.upload_file(path, "", "", {}); });
    ASSERT_EQ(pending.wait_for(HANG), std::future_status::ready) << "the upload hangs";
    const auto result = pending.get();
    ASSERT_FALSE(result.ok()) << result.value();
    std::string expected = fault.expected;
    if (const auto at = expected.find("{url}"); at != std::string::npos) {
        expected.replace(at, 5, "https://" + scene.domain + "/upload/raw");
    }
    EXPECT_EQ(result.error(), expected);
    EXPECT_EQ(result.cause(), fault.cause);
    // A refusal came before the body did: the service never had the whole file.
    for (const auto& request : service.requests()) {
        EXPECT_LT(request.body_size, scene.file_size);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TransportFaults,
    ::testing::Values(
        // The service refuses the upload as soon as it has read the head and resets the connection under the
        // body: its answer is what the user reads, not the failed write.
        TransportFault{"early_413",
                       [](TestService& s, auto&) {
                           s.script("POST", "/upload/raw", early(413, "File too large (max 1 MB)"));
                           return Scene{s.domain(), BODY_BEYOND_BUFFERS};
                       },
                       "File too large (max 1 MB)", FailureCause::None},
        TransportFault{"early_401",
                       [](TestService& s, auto&) {
                           s.script("POST", "/upload/raw", early(401, "Invalid API key"));
                           return Scene{s.domain(), BODY_BEYOND_BUFFERS};
                       },
                       "Invalid API key", FailureCause::ApiKeyRejected},
        TransportFault{"early_503",
                       [](TestService& s, auto&) {
                           s.script("POST", "/upload/raw", early(503, "Service is under maintenance"));
                           return Scene{s.domain(), BODY_BEYOND_BUFFERS};
                       },
                       "Service is under maintenance", FailureCause::None},
        // A host that accepts the connection and never says a word: TLS never gets set up, and the set-up limit
        // ends the wait.
        TransportFault{"stalled_handshake",
                       [](TestService&, std::optional<TestService>& other) {
                           test_support::TestServiceOptions options;
                           options.silent = true;
                           other.emplace(options);
                           return Scene{other->domain()};
                       },
                       "error sending request for url ({url})", FailureCause::ConnectTimeout, true},
        TransportFault{"connection_refused", [](TestService&, auto&) { return Scene{address_of_a_stopped_service()}; },
                       "error sending request for url ({url})", FailureCause::CannotConnect},
        // A DNS label holds at most 63 bytes, so no resolver is asked about this name: the lookup fails on this
        // machine, without a packet sent.
        TransportFault{"name_that_cannot_be_looked_up",
                       [](TestService&, auto&) { return Scene{std::string(70, 'n') + ".invalid"}; },
                       "error sending request for url ({url})", FailureCause::NameNotResolved},
        TransportFault{"certificate_from_an_unknown_ca",
                       [](TestService&, std::optional<TestService>& other) {
                           test_support::TestServiceOptions options;
                           options.unknown_ca = true;
                           other.emplace(options);
                           return Scene{other->domain()};
                       },
                       "error sending request for url ({url})", FailureCause::Certificate},
        TransportFault{"expired_certificate",
                       [](TestService& s, std::optional<TestService>& other) {
                           return another_showing(s, other, test_support::ServerCertificate::expired);
                       },
                       "error sending request for url ({url})", FailureCause::Certificate},
        TransportFault{"certificate_for_another_host",
                       [](TestService& s, std::optional<TestService>& other) {
                           return another_showing(s, other, test_support::ServerCertificate::other_host);
                       },
                       "error sending request for url ({url})", FailureCause::Certificate},
        TransportFault{"proxy_that_cannot_be_reached",
                       [](TestService& s, auto&) {
                           return Scene{s.domain(), 100'000, proxy_of_a_stopped_service()};
                       },
                       "error sending request for url ({url})", FailureCause::Proxy},
        // The proxy is there but cannot open the tunnel: the service behind it is gone.
        TransportFault{"proxy_that_refuses_the_tunnel",
                       [](TestService& s, auto&) {
                           return Scene{address_of_a_stopped_service(), 100'000,
                                        "http://127.0.0.1:" + std::to_string(s.start_proxy())};
                       },
                       "error sending request for url ({url})", FailureCause::Proxy}),
    [](const auto& row) { return std::string(row.param.name); });

// The set-up limit is not a limit on the exchange: a service that takes longer than it to answer is waited for.
TEST(SetUpLimit, DoesNotBoundARunningExchange) {
    TestService service;
    trust_services({&service});
    const TempDir dir;
    const auto path = dir.write("a.bin", std::string(300'000, 'a'));
    service.script("POST", "/upload/raw",
                   with_behaviour(test_support::answer(200, R"({"url":"https://x/f/late"})"), AnswerBehaviour::stall));
    const ApiClient client(service.domain(), TRANSPORT_KEY, make_default_transport(SHORT_SET_UP_LIMIT));
    auto pending = std::async(std::launch::async, [&] { return client.upload_file(path, "", "", {}); });
    ASSERT_TRUE(service.wait_for_stalled(1, HANG));
    std::this_thread::sleep_for(SHORT_SET_UP_LIMIT + 1s);
    service.release_stalled();
    ASSERT_EQ(pending.wait_for(HANG), std::future_status::ready) << "the upload hangs";
    const auto result = pending.get();
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value(), "https://x/f/late");
}

// The system's proxy, as the environment names it (libcurl reads https_proxy; Wine's WinHTTP, http_proxy), and
// the service's certificate still checked end to end through the proxy's CONNECT tunnel.
class SystemProxy : public ::testing::Test {
  protected:
    void SetUp() override {
        trust_services({&service});
        service.add_account(TRANSPORT_KEY, "alice", 100, 10);
        proxy = "http://127.0.0.1:" + std::to_string(service.start_proxy());
    }

    TestService service;
    TempDir dir;
    std::string proxy;
};

TEST_F(SystemProxy, UploadAndFileListGoThroughItsTunnel) {
    const ScopedEnv https_proxy("https_proxy", proxy);
    const ScopedEnv http_proxy("http_proxy", proxy);
    const ScopedEnv no_proxy("no_proxy", std::nullopt);
    const ScopedEnv no_proxy_upper("NO_PROXY", std::nullopt);
    const ApiClient client = ApiClient::from_settings({service.domain(), TRANSPORT_KEY});

    const auto uploaded = client.upload_file(dir.write("through.txt", "via the proxy"), "", "", {});
    ASSERT_TRUE(uploaded.ok()) << uploaded.error();
    const auto files = client.list_files();
    ASSERT_TRUE(files.ok()) << files.error();
    ASSERT_EQ(files.value().size(), 1U);
    EXPECT_EQ(files.value()[0].filename, "through.txt");
    EXPECT_GE(service.proxy_tunnels(), 1U);
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_EQ(requests[0].body, "via the proxy");
}

#ifndef _WIN32
// no_proxy is libcurl's (Wine's WinHTTP does not read it; Windows keeps its exceptions with the proxy setting).
TEST_F(SystemProxy, HostsInNoProxyAreReachedDirectly) {
    const ScopedEnv https_proxy("https_proxy", proxy);
    const ScopedEnv no_proxy("no_proxy", "127.0.0.1");
    const auto uploaded = ApiClient::from_settings({service.domain(), TRANSPORT_KEY})
                              .upload_file(dir.write("direct.txt", "d"), "", "", {});
    ASSERT_TRUE(uploaded.ok()) << uploaded.error();
    EXPECT_EQ(service.proxy_tunnels(), 0U);
}
#endif

}  // namespace
}  // namespace zanfer::api
