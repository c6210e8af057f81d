// Kept-alive connections: which connection the loopback service saw each request arrive on, and what happens when
// a kept connection is closed or dies under a request.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "api/api_client.h"
#include "support/service_trust.h"
#include "support/temp_dir.h"
#include "test_service/test_service.h"

namespace zanfer::api {
namespace {

using test_support::AnswerBehaviour;
using test_support::TestService;

// The failure message, or empty for a success.
template <typename T>
std::string message(const ApiResult<T>& result) {
    // The value of a success is dropped, so calls with different result types can share one
    // string-returning signature in the tables below.
    return result.ok() ? "" : result.error();
}

// googletest builds a new fixture for each test, so request lists and connection counts start
// fresh. The clients are locals of the test bodies and are gone before the service is destroyed.
class ConnectionReuseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Trust and both accounts are in place before a test body makes its first client.
        trust_services({&service});
        service.add_account("key-a", "alice", 1000, 100);
        service.add_account("key-b", "bob", 1000, 100);
    }

    ApiClient client(const std::string& key) const { return ApiClient::from_settings({service.domain(), key}); }
    std::string failure_to_send(const std::string& path) const {
        return "error sending request for url (https://" + service.domain() + path + ")";
    }
    // Counts uploads that arrived, whether or not a file was stored from them. The list of
    // requests grows over a whole test, so callers compare a count taken before with one taken
    // after.
    std::size_t uploads_received() const {
        std::size_t count = 0;
        for (const auto& request : service.requests()) {
            count += request.target == "/upload/raw" ? 1U : 0U;
        }
        return count;
    }

    TestService service;
    TempDir dir;
};

// Every kind of request, in the order a console run or a file-list job makes them.
std::string run_every_request(const ApiClient& client, const std::filesystem::path& small,
                              const std::filesystem::path& large) {
    // An array keeps the steps in the order written. The lambdas capture by reference, which holds
    // because they run before this function returns.
    const std::pair<const char*, std::function<std::string()>> steps[] = {
        {"upload", [&] { return message(client.upload_file(small, "", "", {})); }},
        {"quota", [&] { return message(client.fetch_quota()); }},
        {"list", [&] { return message(client.list_files()); }},
        {"limit", [&] { return message(client.fetch_upload_limit()); }},
        {"large upload", [&] { return message(client.upload_file(large, "memo", "pw", {})); }},
        {"update", [&] { return message(client.update_file_meta("nope", "", "", {})); }},
        {"delete", [&] { return message(client.delete_file("nope")); }},
    };
    std::string failures;
    for (const auto& [name, step] : steps) {
        // A failing step is noted and the next one still runs, so the result has one line per
        // failure and every run sends all seven requests.
        if (auto error = step(); !error.empty()) failures += std::string(name) + ": " + error + "\n";
    }
    return failures;
}

TEST_F(ConnectionReuseTest, EachClientKeepsOneConnectionOfItsOwn) {
    const auto small = dir.write("small.txt", std::string(1024, 's'));
    const auto large = dir.write("large.bin", std::string(3 * 1024 * 1024 + 17, 'L'));
    const ApiClient alice = client("key-a");
    const ApiClient bob = client("key-b");

    // Update and delete of an unknown id fail with a status; the rest succeed.
    EXPECT_EQ(run_every_request(alice, small, large),
              "update: Update failed: 404 Not Found\ndelete: Delete failed: 404 Not Found\n");
    // Alice's second run comes after her first connection has been used and left open, so it also
    // shows that the connection lasts beyond one run. The two runs may be evaluated in either
    // order without changing the checks.
    EXPECT_EQ(run_every_request(bob, small, large), run_every_request(alice, small, large));

    // Collects the distinct connection ids seen for each key; a set of size one means that every
    // request with that key came over the same connection. A request without the header would land
    // under "" and make a third entry, which the size check catches.
    std::map<std::string, std::set<std::uint64_t>> connections_by_key;
    for (const auto& request : service.requests()) {
        connections_by_key[request.header("X-API-Key").value_or("")].insert(request.connection);
    }
    ASSERT_EQ(connections_by_key.size(), 2U);
    EXPECT_EQ(connections_by_key["key-a"].size(), 1U);
    EXPECT_EQ(connections_by_key["key-b"].size(), 1U);
    EXPECT_NE(connections_by_key["key-a"], connections_by_key["key-b"]);
    // Connections accepted are counted apart from requests, so this also rules out one that was
    // opened and never used.
    EXPECT_EQ(service.connections_accepted(), 2U);
    // Three runs of seven requests, 21 in all; a request sent twice would raise the number.
    EXPECT_EQ(service.requests().size(), 21U);
}

// The kernel's timer on an established connection to `port` on loopback, as /proc/net/tcp shows it: its kind
// ("tr": 2 is the keep-alive timer, 0 none) and when it fires, in clock ticks (100 a second).
struct SocketTimer {
    int kind = 0;
    unsigned long ticks = 0;
};
std::optional<SocketTimer> timer_of_connection_to(int port) {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);  // the column titles
    char remote[32];
    std::snprintf(remote, sizeof(remote), "0100007F:%04X", port);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, peer, state, queues, timer;
        fields >> slot >> local >> peer >> state >> queues >> timer;
        // Both ends of a loopback connection are in the table. Matching the peer column picks the
        // client's end, and state 01 means established.
        if (peer == remote && state == "01") {
            const auto colon = timer.find(':');
            // Both halves are hexadecimal: "02:00001770" gives kind 2 and 6000 ticks, which is one
            // minute.
            return SocketTimer{std::stoi(timer.substr(0, colon), nullptr, 16),
                               std::stoul(timer.substr(colon + 1), nullptr, 16)};
        }
    }
    return std::nullopt;
}

// The quota request opens the connection, and alice must stay alive to keep it open while the
// table is read. The timer has only just started, so it should be near 6000 ticks; the lower bound
// of 3000 leaves room for a slow run and still rejects an idle time of half a minute or less.
TEST_F(ConnectionReuseTest, AKeptConnectionIsProbedOnceItHasBeenIdleForAMinute) {
    const ApiClient alice = client("key-a");
    ASSERT_TRUE(alice.fetch_quota().ok());
    const auto timer = timer_of_connection_to(service.port());
    ASSERT_TRUE(timer) << "no connection to the service";
    EXPECT_EQ(timer->kind, 2) << "no keep-alive timer";
    EXPECT_LE(timer->ticks, 60U * 100U);
    EXPECT_GT(timer->ticks, 30U * 100U);
}

TEST_F(ConnectionReuseTest, AConnectionTheServiceClosedWhileIdleIsReplacedQuietly) {
    const auto small = dir.write("small.txt", "abc");
    const auto large = dir.write("large.bin", std::string(1024 * 1024, 'L'));
    const struct {
        const char* name;
        std::function<std::string(const ApiClient&)> request;
        std::string expected;
    } cases[] = {
        {"small upload", [&](const ApiClient& c) { return message(c.upload_file(small, "", "", {})); }, ""},
        {"large upload", [&](const ApiClient& c) { return message(c.upload_file(large, "", "", {})); }, ""},
        {"quota", [&](const ApiClient& c) { return message(c.fetch_quota()); }, ""},
        {"update", [&](const ApiClient& c) { return message(c.update_file_meta("x", "", "", {})); },
         "Update failed: 404 Not Found"},
    };
    for (const auto& c : cases) {
        const ApiClient alice = client("key-a");
        // Opens the connection that the service then closes, and guarantees that requests[before -
        // 1] exists for the comparison below.
        ASSERT_TRUE(alice.fetch_upload_limit().ok()) << c.name;
        ASSERT_TRUE(service.close_idle_connections()) << c.name;
        const std::size_t before = service.requests().size();

        // The same request is made twice: the first has to move to a new connection, the second
        // has to reuse that one. For the update, a 404 shows that the service's own answer came
        // through and not a connection error.
        EXPECT_EQ(c.request(alice), c.expected) << c.name;
        EXPECT_EQ(c.request(alice), c.expected) << c.name;

        const auto requests = service.requests();
        // Exactly two more requests means the replacement caused no duplicate. It is an ASSERT
        // because the lines below index the list up to before + 1.
        ASSERT_EQ(requests.size(), before + 2) << c.name << ": each sent once";
        EXPECT_NE(requests[before].connection, requests[before - 1].connection) << c.name;
        EXPECT_EQ(requests[before + 1].connection, requests[before].connection) << c.name;
    }
}

TEST_F(ConnectionReuseTest, AConnectionDyingUnderAnUploadIsRetriedOnlyIfTheServiceCannotHaveTheWholeFile) {
    const struct {
        std::size_t size;
        std::size_t uploads_sent;
        bool succeeds;
    } cases[] = {
        // Handed over whole before the service dropped it: it might have been stored, so it is not sent again.
        {1000, 1, false},
        // Far larger than every buffer on the way, so most of it was still unread when the service dropped it.
        {24 * 1024 * 1024, 2, true},
    };
    for (const auto& c : cases) {
        const auto path = dir.write("file.bin", std::string(c.size, 'f'));
        const ApiClient alice = client("key-a");
        // Leaves a kept connection behind, so the upload starts on a reused one, where a retry has
        // to be weighed.
        ASSERT_TRUE(alice.fetch_upload_limit().ok());
        const std::size_t uploads_before = uploads_received();
        const std::size_t files_before = service.files().size();
        // Makes the service drop the connection on an upload. The large row can succeed only
        // because its second attempt is answered normally.
        service.script("POST", "/upload/raw",
                       with_behaviour(test_support::answer(200, ""), AnswerBehaviour::close_connection));

        // Progress is recorded across both attempts; after a retry the last value still has to be
        // 1.0.
        std::vector<double> fractions;
        const auto result = alice.upload_file(path, "", "", [&](double f) { fractions.push_back(f); });

        // Service and counts carry over from row to row, so only the difference belongs to this
        // one: 1 for the small file, 2 for the large.
        EXPECT_EQ(uploads_received() - uploads_before, c.uploads_sent) << c.size;
        if (c.succeeds) {
            ASSERT_TRUE(result.ok()) << c.size << ": " << result.error();
            ASSERT_EQ(service.files().size(), files_before + 1);
            EXPECT_EQ(service.files().back().size, c.size);
            EXPECT_EQ(fractions.back(), 1.0);
        } else {
            EXPECT_EQ(message(result), failure_to_send("/upload/raw")) << c.size;
            EXPECT_EQ(service.files().size(), files_before);
        }
        // The client goes on with a working connection.
        EXPECT_TRUE(alice.fetch_quota().ok()) << c.size;
    }
}

}  // namespace
}  // namespace zanfer::api
