/*
 * Exercises the test service from the outside: libcurl sends real requests over TLS, and the tests
 * compare what came back with what the service recorded or stored. Most requests go through
 * perform, which builds a fresh curl handle and returns the outcome as an Exchange; the proxy test
 * sets up its own handle because it needs proxy options. Where an answer is held back, the client
 * runs on a second thread while the test's own thread waits for the stall, then releases it or
 * destroys the service. The client is joined before its Exchange is read, since nothing else
 * guards that object.
 */
#include "test_service/test_service.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zanfer::test_support {
namespace {

using namespace std::chrono_literals;

// Keeps the transport's result apart from the HTTP one: a request that fails before any status
// line arrives has a code other than CURLE_OK and status 0, while a 401 or 413 still has CURLE_OK.
struct Exchange {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string body;
    std::string content_type;  // "" when the answer had none
    std::string location;
};

// The read position in a request body. The offset never passes data.size(), so the subtraction in
// supply cannot wrap around.
struct Upload {
    std::string data;
    std::size_t offset = 0;
};

// libcurl may deliver one answer in several calls, so the bytes are appended. Returning any other
// count than the one given would make libcurl abort the transfer.
size_t collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// Hands out the next part of the body and moves the offset on. With a 65536-byte buffer, 200000
// bytes would go as three full parts and one of 3392; after that n is 0, which libcurl takes as
// the end.
size_t supply(char* buffer, size_t size, size_t count, void* in) {
    auto* upload = static_cast<Upload*>(in);
    const size_t n = std::min(size * count, upload->data.size() - upload->offset);
    upload->data.copy(buffer, n, upload->offset);
    upload->offset += n;
    return n;
}

// One request with libcurl as the client under test would make it; a body is streamed with its length.
Exchange perform(const TestService& service, const std::string& method, const std::string& path,
                 const std::vector<std::string>& headers, const std::string* body = nullptr) {
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    curl_slist* list = nullptr;
    // The append copies the text but the handle only borrows the list, so it is freed after the
    // transfer, not before.
    for (const auto& h : headers) list = curl_slist_append(list, h.c_str());
    const std::string url = "https://" + service.domain() + path;
    const std::string ca = service.ca_path().string();
    Exchange result;
    Upload upload;
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_CAINFO, ca.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    // This changes only the method word in the request line. Whether a body is sent depends on the
    // options set below, so a POST without a body pointer sends none.
    curl_easy_setopt(curl.get(), CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &result.body);
    if (body != nullptr) {
        upload.data = *body;
        curl_easy_setopt(curl.get(), CURLOPT_POST, 1L);
        curl_easy_setopt(curl.get(), CURLOPT_READFUNCTION, supply);
        curl_easy_setopt(curl.get(), CURLOPT_READDATA, &upload);
        // With the length known, libcurl sends Content-Length; without it an HTTP/1.1 body from a
        // read callback would go out chunked.
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    }
    // The code is returned, not asserted here, because some tests expect the transfer to fail.
    result.code = curl_easy_perform(curl.get());
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &result.status);
    char* content_type = nullptr;
    curl_easy_getinfo(curl.get(), CURLINFO_CONTENT_TYPE, &content_type);
    // The string belongs to the curl handle, which is cleaned up on return, so it is copied. The
    // pointer is null when the answer had no such header.
    if (content_type != nullptr) result.content_type = content_type;
    curl_header* location = nullptr;
    // Index 0 is the first header of that name and -1 the last request made on the handle.
    // Redirects are not followed by default, so this is the Location of the answer itself.
    if (curl_easy_header(curl.get(), "Location", 0, CURLH_HEADER, -1, &location) == CURLHE_OK) {
        result.location = location->value;
    }
    curl_slist_free_all(list);
    return result;
}

// Binary mode keeps the bytes unchanged on Windows too. A file that cannot be opened reads as an
// empty string.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The logon proxy's two-step scheme carries a real NTLM client (libcurl's) through: the negotiate message is
// challenged, and the authenticate message on that connection opens the tunnel to the service.
TEST(LogonProxy, CarriesARealNtlmClientThroughOnOneConnection) {
    TestService service;
    const std::string proxy = "http://127.0.0.1:" + std::to_string(service.start_logon_proxy(ProxyLogon::two_step));
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    const std::string url = "https://" + service.domain() + "/upload_limit";
    const std::string ca = service.ca_path().string();
    std::string body;
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_CAINFO, ca.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_PROXY, proxy.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_PROXYAUTH, CURLAUTH_NTLM);
    curl_easy_setopt(curl.get(), CURLOPT_PROXYUSERPWD, "DOMAIN\\someone:secret");
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
    ASSERT_EQ(curl_easy_perform(curl.get()), CURLE_OK);
    long status = 0;
    // This is the status of the service's answer inside the tunnel; libcurl reports the proxy's
    // answer to CONNECT separately.
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    EXPECT_EQ(status, 200);

    const auto exchanges = service.logon_proxy_exchanges();
    // NTLM is the only scheme allowed, so libcurl sends the negotiate message at once, with no
    // first try without credentials. That leaves exactly two exchanges.
    ASSERT_EQ(exchanges.size(), 2U);
    EXPECT_TRUE(exchanges[0].request.header("Proxy-Authorization").value_or("").starts_with("NTLM "));
    EXPECT_EQ(exchanges[0].status, 407);
    EXPECT_TRUE(exchanges[1].request.header("Proxy-Authorization").value_or("").starts_with("NTLM "));
    EXPECT_EQ(exchanges[1].request.connection, exchanges[0].request.connection);
    EXPECT_EQ(exchanges[1].status, 200);
}

TEST(TestService, StoresAnUploadAndListsIt) {
    TestService service;
    service.add_account("key-1", "alice", 500, 10);
    const std::string content(200'000, 'z');
    // The empty "Expect:" entry stops libcurl from adding an Expect: 100-continue header of its
    // own.
    const auto upload = perform(
        service, "POST", "/upload/raw",
        {"X-Filename: a%20b%2Bc.txt", "X-Comment: %E6%97%A5", "X-Download-Password: pw", "X-API-Key: key-1", "Expect:"},
        &content);
    ASSERT_EQ(upload.code, CURLE_OK);
    ASSERT_EQ(upload.status, 200);
    const auto files = service.files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(upload.body, R"({"url":"https://)" + service.domain() + "/f/" + files[0].id + R"("})");
    EXPECT_EQ(read_file(service.storage_dir() / files[0].id), content);

    const auto list = perform(service, "GET", "/myfiles", {"X-API-Key: key-1"});
    EXPECT_EQ(list.status, 200);
    // The name was sent percent-encoded, so %20 and %2B must come back as a space and a plus sign.
    EXPECT_NE(list.body.find(R"("filename":"a b+c.txt","size":200000,)"), std::string::npos) << list.body;
    EXPECT_NE(list.body.find("\"comment\":\"\xE6\x97\xA5\",\"has_password\":true,\"ip_allowlist\":[]}]"),
              std::string::npos)
        << list.body;
    const auto quota = perform(service, "GET", "/quota", {"X-API-Key: key-1"});
    EXPECT_EQ(quota.body, R"({"username":"alice","used_bytes":200000,"max_mb":500,"file_max_mb":10})");
    EXPECT_EQ(perform(service, "GET", "/quota", {}).status, 401);

    // One byte over the account's 10 MB file limit, counted as 10 * 1024 * 1024: 10485761 bytes.
    // The 500 MB total is far from reached, so the file limit alone explains the refusal.
    const std::string too_big(10 * 1024 * 1024 + 1, 'x');
    const auto refused = perform(service, "POST", "/upload/raw", {"X-API-Key: key-1", "Expect:"}, &too_big);
    EXPECT_EQ(refused.status, 413);
    EXPECT_NE(refused.body.find("\"detail\""), std::string::npos);
    EXPECT_EQ(service.files().size(), 1u);
}

TEST(TestService, RecordsHeadersInTheOrderSent) {
    TestService service;
    const std::string body = "hello";
    perform(service, "POST", "/upload/raw?x=1", {"X-Second: 2", "x-first:  1 ", "X-Second: again", "Expect:"}, &body);
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& r = requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/upload/raw?x=1");
    const auto names = r.header_names();
    std::vector<std::string> custom;
    // libcurl adds headers of its own, such as Host, so only the test's X- names are compared.
    // They must keep their order, their case and the repeat.
    std::copy_if(names.begin(), names.end(), std::back_inserter(custom),
                 [](const std::string& name) { return name[0] == 'X' || name[0] == 'x'; });
    EXPECT_EQ(custom, (std::vector<std::string>{"X-Second", "x-first", "X-Second"}));
    EXPECT_EQ(names.front(), "Host");
    // Lookup ignores case, and the spaces around the value sent as "  1 " are gone.
    EXPECT_EQ(r.header("X-FIRST"), "1");
    EXPECT_EQ(r.header_count("x-second"), 2u);
    EXPECT_FALSE(r.chunked);
    EXPECT_FALSE(r.expect_header);
    EXPECT_EQ(r.body, "hello");
    EXPECT_EQ(r.body_size, 5u);
    EXPECT_EQ(r.body_sha256, "2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824");
}

TEST(TestService, ServesAScriptedAnswerOnce) {
    TestService service;
    auto redirect = answer(302, "<p>moved</p>", "text/html; charset=Shift_JIS");
    redirect.headers = {{"Location", "/elsewhere"}};
    service.script("GET", "/quota", redirect);
    service.script("DELETE", "/f/abc", answer(599, "", ""));
    // The script was set for /quota, so this also shows that the query is left out when a request
    // is matched to its script.
    const auto scripted = perform(service, "GET", "/quota?x", {});
    EXPECT_EQ(scripted.status, 302);
    EXPECT_EQ(scripted.body, "<p>moved</p>");
    EXPECT_EQ(scripted.content_type, "text/html; charset=Shift_JIS");
    EXPECT_EQ(scripted.location, "/elsewhere");
    const auto bare = perform(service, "DELETE", "/f/abc", {});
    EXPECT_EQ(bare.status, 599);
    EXPECT_EQ(bare.content_type, "");
    // The script was used up by the first request, so the normal handler answers, and it refuses a
    // request without a key.
    EXPECT_EQ(perform(service, "GET", "/quota", {}).status, 401);
}

TEST(TestService, StalledAnswerEndsWhenTheServiceStops) {
    auto service = std::make_unique<TestService>();
    service->script("GET", "/myfiles", with_behaviour(answer(200, "[]"), AnswerBehaviour::stall));
    Exchange stalled;
    // The thread captures a reference to the service itself, not to the unique_ptr, because
    // reset() below changes the pointer while the thread may still be running.
    std::thread client([&, &s = *service] { stalled = perform(s, "GET", "/myfiles", {}); });
    // Without this wait the service could stop before the request reached it, and the test would
    // show a failed connection, not a stalled answer ended.
    ASSERT_TRUE(service->wait_for_stalled(1, 30s));
    EXPECT_EQ(service->requests().size(), 1u);
    service.reset();
    client.join();
    EXPECT_NE(stalled.code, CURLE_OK);
    EXPECT_EQ(stalled.status, 0);
}

TEST(TestService, ReleasedStallAnswersAndClosedConnectionCutsAnUpload) {
    TestService service;
    service.script("GET", "/upload_limit", with_behaviour(answer(200, "{}"), AnswerBehaviour::stall));
    Exchange released;
    std::thread client([&] { released = perform(service, "GET", "/upload_limit", {}); });
    ASSERT_TRUE(service.wait_for_stalled(1, 30s));
    service.release_stalled();
    client.join();
    EXPECT_EQ(released.status, 200);
    EXPECT_EQ(released.body, "{}");

    service.script("POST", "/upload/raw", with_behaviour({}, AnswerBehaviour::close_connection));
    const std::string content(4 * 1024 * 1024, 'q');
    // No "Expect:" entry this time, so libcurl adds the header to this 4 MiB body, which
    // expect_header checks below.
    const auto cut = perform(service, "POST", "/upload/raw", {}, &content);
    EXPECT_NE(cut.code, CURLE_OK);
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[1].expect_header);
    EXPECT_FALSE(requests[1].body_complete);
    EXPECT_GT(requests[1].body_size, 0u);
    // Together with the check above, this shows the cut fell inside the body: some of it was read,
    // but not all.
    EXPECT_LT(requests[1].body_size, content.size());
    EXPECT_TRUE(service.files().empty());
}

TEST(TestService, ASlowReaderAnswersOnceTheBodyIsInAndEndsWhenTheServiceStops) {
    auto service = std::make_unique<TestService>();
    const std::string url = R"({"url":"https://x/f/slow"})";
    service->script("POST", "/upload/raw", with_behaviour(answer(200, url), AnswerBehaviour::read_slowly));
    const std::string small(300 * 1024, 's');
    const auto read = perform(*service, "POST", "/upload/raw", {}, &small);
    EXPECT_EQ(read.status, 200);
    EXPECT_EQ(read.body, url);
    ASSERT_EQ(service->requests().size(), 1u);
    EXPECT_TRUE(service->requests()[0].body_complete);
    EXPECT_EQ(service->requests()[0].body_size, small.size());

    // A body the reader would take a minute over: the service's end cuts it.
    service->script("POST", "/upload/raw", with_behaviour(answer(200, url), AnswerBehaviour::read_slowly));
    const std::string large(64 * 1024 * 1024, 'l');
    Exchange cut;
    std::thread client([&, &s = *service] { cut = perform(s, "POST", "/upload/raw", {}, &large); });
    // Gives the upload time to get under way, so that the stop meets a transfer in progress.
    std::this_thread::sleep_for(500ms);
    service.reset();
    client.join();
    // Only the status is checked, as the cut may show itself to the client in more than one way.
    EXPECT_NE(cut.status, 200);
}

TEST(TestService, CountsTheUploadsItServesAtOnce) {
    TestService service;
    EXPECT_EQ(service.peak_simultaneous_uploads(), 0u);
    auto held = with_behaviour(answer(200, R"({"url":"https://x/f/1"})"), AnswerBehaviour::stall);
    // A script normally serves one request; repeated, it holds all three uploads at once.
    held.repeat = AnswerRepeat::always;
    service.script("POST", "/upload/raw", held);
    service.script("GET", "/quota", with_behaviour(answer(200, "{}"), AnswerBehaviour::stall));
    const std::string content = "abc";
    std::vector<std::thread> clients;
    for (int i = 0; i < 3; ++i) {
        clients.emplace_back([&] { perform(service, "POST", "/upload/raw", {}, &content); });
    }
    clients.emplace_back([&] { perform(service, "GET", "/quota", {}); });
    // Three uploads held at once, and a request of another kind that does not count.
    ASSERT_TRUE(service.wait_for_stalled(4, 30s));
    EXPECT_EQ(service.peak_simultaneous_uploads(), 3u);
    service.release_stalled();
    for (auto& client : clients) client.join();

    // The repeating script would stall the next uploads too; without it the normal handler answers
    // them.
    service.clear_scripts();
    EXPECT_EQ(perform(service, "POST", "/upload/raw", {}, &content).status, 200);
    EXPECT_EQ(perform(service, "POST", "/upload/raw", {}, &content).status, 200);
    // The peak is a high-water mark: two uploads one after the other neither raise nor lower it.
    EXPECT_EQ(service.peak_simultaneous_uploads(), 3u);
}

}  // namespace
}  // namespace zanfer::test_support
