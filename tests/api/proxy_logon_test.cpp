// A proxy that asks who is connecting (407), staged by the test service's logon proxy: what the client offers it,
// and that the API key is offered to no proxy as credentials, whatever the scheme; and a service that asks it
// itself, which is offered nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "api/api_client.h"
#include "support/scoped_env.h"
#include "support/service_trust.h"
#include "support/temp_dir.h"
#include "support/under_wine.h"
#include "support/waits.h"
#include "test_service/scripted_answer.h"
#include "test_service/test_service.h"

namespace zanfer::api {
namespace {

using test_support::AnswerRepeat;
using test_support::ProxyExchange;
using test_support::ProxyLogon;
using test_support::TestService;
using namespace std::chrono_literals;

const std::string LOGON_KEY = "zf_proxy_logon_key";
// What the Basic proxy lets through, and the same as the Authorization value of that scheme.
const std::string PROXY_CREDENTIALS = "proxy-user:proxy-pass";
const std::string PROXY_BASIC = "Basic cHJveHktdXNlcjpwcm94eS1wYXNz";

// The system's proxy for this test's requests: https_proxy for libcurl, http_proxy for Wine's WinHTTP; nothing:
// no proxy at all.
class SystemProxyFor {
  public:
    explicit SystemProxyFor(const std::optional<std::string>& url)
        : https_("https_proxy", url),
          http_("http_proxy", url),
          no_("no_proxy", std::nullopt),
          no_upper_("NO_PROXY", std::nullopt) {}

  private:
    ScopedEnv https_;
    ScopedEnv http_;
    ScopedEnv no_;
    ScopedEnv no_upper_;
};

class ProxyLogonTest : public ::testing::Test {
  protected:
    void SetUp() override {
        trust_services({&service});
        service.add_account(LOGON_KEY, "alice", 100, 10);
    }

    // The upload's outcome; nothing when it hangs.
    std::optional<ApiResult<std::string>> upload() {
        const auto path = dir.write("through.txt", "via the proxy");
        auto pending = std::async(std::launch::async, [&] {
            return ApiClient::from_settings({service.domain(), LOGON_KEY}).upload_file(path, "", "", {});
        });
        if (pending.wait_for(HANG) != std::future_status::ready) {
            return std::nullopt;
        }
        return pending.get();
    }

    // No proxy was offered the key. Wine's WinHTTP copies every header of the request into its CONNECT, the key's
    // too (Windows sends a CONNECT its own headers alone): there only the credentials are checked.
    void expect_key_never_offered(const std::vector<ProxyExchange>& exchanges) const {
        for (const auto& exchange : exchanges) {
            for (const auto& header : exchange.request.headers) {
                if (under_wine() && header.name != "Proxy-Authorization") {
                    continue;
                }
                EXPECT_EQ(header.value.find(LOGON_KEY), std::string::npos) << header.name;
            }
        }
    }

    TestService service;
    TempDir dir;
};

// NTLM (or Negotiate) with the system's logon: refused once, asked again with the negotiate message, challenged,
// answered with the authenticate message on the challenged connection, and through.
TEST_F(ProxyLogonTest, TwoStepSchemeGoesOnPastTheFirst407OnOneConnection) {
#ifndef _WIN32
    GTEST_SKIP() << "no system logon on Linux: libcurl takes a proxy's credentials from https_proxy alone";
#endif
    if (under_wine()) {
        GTEST_SKIP() << "Wine's WinHTTP goes on with TLS through a proxy whatever it answered the CONNECT, and has no "
                        "logon of its own to give";
    }
    const SystemProxyFor proxy("http://127.0.0.1:" + std::to_string(service.start_logon_proxy(ProxyLogon::two_step)));
    const auto uploaded = upload();
    ASSERT_TRUE(uploaded) << "the upload hangs";
    ASSERT_TRUE(uploaded->ok()) << uploaded->error();

    const auto exchanges = service.logon_proxy_exchanges();
    ASSERT_EQ(exchanges.size(), 3U);
    EXPECT_EQ(exchanges[0].request.header("Proxy-Authorization"), std::nullopt);
    EXPECT_EQ(exchanges[0].status, 407);
    EXPECT_TRUE(exchanges[1].request.header("Proxy-Authorization").value_or("").starts_with("NTLM "));
    EXPECT_EQ(exchanges[1].status, 407);
    EXPECT_TRUE(exchanges[2].request.header("Proxy-Authorization").value_or("").starts_with("NTLM "));
    EXPECT_EQ(exchanges[2].request.connection, exchanges[1].request.connection);
    EXPECT_EQ(exchanges[2].status, 200);
    ASSERT_EQ(service.requests().size(), 1U);
    EXPECT_EQ(service.requests()[0].header("Authorization"), std::nullopt);
    expect_key_never_offered(exchanges);
}

// Where the system has no logon to give, the proxy's refusal ends the request, with nothing offered in its place.
TEST_F(ProxyLogonTest, WithNoLogonToGiveTheRefusalEndsTheRequest) {
#ifdef _WIN32
    if (!under_wine()) {
        GTEST_SKIP() << "Windows gives the user's logon";
    }
#endif
    const SystemProxyFor proxy("http://127.0.0.1:" + std::to_string(service.start_logon_proxy(ProxyLogon::two_step)));
    const auto uploaded = upload();
    ASSERT_TRUE(uploaded) << "the upload hangs";
    EXPECT_FALSE(uploaded->ok());
    const auto exchanges = service.logon_proxy_exchanges();
    ASSERT_FALSE(exchanges.empty());
    for (const auto& exchange : exchanges) {
        EXPECT_EQ(exchange.status, 407);
        EXPECT_EQ(exchange.request.header("Proxy-Authorization"), std::nullopt);
    }
    EXPECT_TRUE(service.requests().empty());
    expect_key_never_offered(exchanges);
}

// Basic takes a user name and password from the system alone: on Linux those in https_proxy; WinHTTP has none
// and asks for none, so the refusal ends the request. Never the API key.
TEST_F(ProxyLogonTest, BasicGetsOnlyTheSystemsCredentialsAndNeverTheKey) {
    const int port = service.start_logon_proxy(ProxyLogon::basic, PROXY_CREDENTIALS);
#ifdef _WIN32
    const SystemProxyFor proxy("http://127.0.0.1:" + std::to_string(port));
    const auto uploaded = upload();
    ASSERT_TRUE(uploaded) << "the upload hangs";
    EXPECT_FALSE(uploaded->ok());
    EXPECT_TRUE(service.requests().empty());
    for (const auto& exchange : service.logon_proxy_exchanges()) {
        EXPECT_EQ(exchange.request.header("Proxy-Authorization"), std::nullopt);
        EXPECT_EQ(exchange.status, 407);
    }
#else
    const SystemProxyFor proxy("http://" + PROXY_CREDENTIALS + "@127.0.0.1:" + std::to_string(port));
    const auto uploaded = upload();
    ASSERT_TRUE(uploaded) << "the upload hangs";
    ASSERT_TRUE(uploaded->ok()) << uploaded->error();
    const auto exchanges = service.logon_proxy_exchanges();
    ASSERT_FALSE(exchanges.empty());
    EXPECT_EQ(exchanges.back().request.header("Proxy-Authorization"), PROXY_BASIC);
    EXPECT_EQ(exchanges.back().status, 200);
    ASSERT_EQ(service.requests().size(), 1U);
    EXPECT_EQ(service.requests()[0].body, "via the proxy");
#endif
    expect_key_never_offered(service.logon_proxy_exchanges());
}

// A 407 that the service sends itself, inside its own TLS session, is its refusal like any other: whatever scheme
// it names and whether or not a proxy carried the tunnel, the service is offered no logon (an NTLM exchange it
// could crack offline, a proxy's password), the upload is not sent again, and it fails with the service's words.
TEST_F(ProxyLogonTest, TheServicesOwn407GetsNoLogonAndIsItsRefusal) {
    enum class Way { direct, plain_proxy, logon_proxy };
    const struct {
        const char* challenge;
        Way way;
        const char* name;
    } rows[] = {
        {"NTLM", Way::direct, "direct"},
        {"Negotiate", Way::direct, "direct"},
        {"Basic realm=\"zanfer\"", Way::direct, "direct"},
        {"NTLM", Way::plain_proxy, "through tinyproxy"},
        {"Negotiate", Way::plain_proxy, "through tinyproxy"},
        {"Basic realm=\"zanfer\"", Way::plain_proxy, "through tinyproxy"},
        // Through a proxy that took a logon first: the NTLM one on Windows, the password of https_proxy on Linux.
        {"NTLM", Way::logon_proxy, "through the logon proxy"},
        {"Basic realm=\"zanfer\"", Way::logon_proxy, "through the logon proxy"},
    };
    const std::string refusal = "Sign in to the proxy first";
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.challenge) + ", " + row.name);
        std::optional<std::string> proxy;
        if (row.way == Way::plain_proxy) {
            proxy = "http://127.0.0.1:" + std::to_string(service.start_proxy());
        } else if (row.way == Way::logon_proxy) {
#ifdef _WIN32
            if (under_wine()) {
                continue;  // Wine has no logon to give (TwoStepSchemeGoesOnPastTheFirst407OnOneConnection)
            }
            proxy = "http://127.0.0.1:" + std::to_string(service.start_logon_proxy(ProxyLogon::two_step));
#else
            const int port = service.start_logon_proxy(ProxyLogon::basic, PROXY_CREDENTIALS);
            proxy = "http://" + PROXY_CREDENTIALS + "@127.0.0.1:" + std::to_string(port);
#endif
        }
        const SystemProxyFor system_proxy(proxy);
        auto refused = test_support::answer(407, R"({"detail":")" + refusal + R"("})");
        refused.headers = {{"Proxy-Authenticate", row.challenge}};
        refused.repeat = AnswerRepeat::always;
        service.clear_scripts();
        service.script("POST", "/upload/raw", refused);
        // Wine's WinHTTP keeps connections across sessions: each row sets its own up.
        ASSERT_TRUE(service.close_idle_connections());
        const std::size_t requests_before = service.requests().size();
        const std::size_t tunnels_before = service.proxy_tunnels();

        const auto uploaded = upload();
        ASSERT_TRUE(uploaded) << "the upload hangs";
        ASSERT_FALSE(uploaded->ok());
        EXPECT_EQ(uploaded->error(), refusal);
        const auto requests = service.requests();
        ASSERT_EQ(requests.size(), requests_before + 1) << "the upload was sent again";
        EXPECT_EQ(requests.back().header("Proxy-Authorization"), std::nullopt);
        EXPECT_EQ(requests.back().body, "via the proxy");
        if (row.way == Way::plain_proxy) {
            EXPECT_EQ(service.proxy_tunnels(), tunnels_before + 1);
        } else if (row.way == Way::logon_proxy) {
            const auto exchanges = service.logon_proxy_exchanges();
            ASSERT_FALSE(exchanges.empty());
            EXPECT_EQ(exchanges.back().status, 200);
            expect_key_never_offered(exchanges);
        }
    }
}

}  // namespace
}  // namespace zanfer::api
