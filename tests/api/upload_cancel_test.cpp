// An upload stopped from another thread through its UploadCancel, on the platform's transport (libcurl on Linux,
// WinHTTP under Wine) against the loopback service: before it starts, half-way through a body the service takes in
// slowly, and too late, once the whole body is out and the answer is pending.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <ostream>
#include <string>
#include <thread>

#include "api/api_client.h"
#include "api/upload_cancel.h"
#include "support/service_trust.h"
#include "support/temp_dir.h"
#include "support/waits.h"
#include "test_service/test_service.h"

namespace zanfer::api {
namespace {

using test_support::AnswerBehaviour;
using namespace std::chrono_literals;

// Well past what the loopback sockets' buffers of both ends hold, so that a body the service takes in slowly is
// still going out seconds after it started.
constexpr std::size_t SLOW_BODY = 24 * 1024 * 1024;

enum class Moment {
    before_start,    // asked before the upload starts
    mid_body,        // while the body goes out, a little at a time
    answer_pending,  // once the whole body is out
};

struct CancelCase {
    const char* name;
    Moment moment;
    bool stops;
};

void PrintTo(const CancelCase& c, std::ostream* out) { *out << c.name; }

class UploadCancelled : public ::testing::TestWithParam<CancelCase> {
  protected:
    void SetUp() override { trust_services({&service}); }

    test_support::TestService service;
    TempDir dir;
};

TEST_P(UploadCancelled, StopsOnlyWhileTheBodyIsStillGoingOut) {
    const CancelCase& c = GetParam();
    const std::string url_answer = R"({"url":"https://)" + service.domain() + R"(/f/answered"})";
    std::size_t size = 200'000;
    if (c.moment == Moment::mid_body) {
        service.script("POST", "/upload/raw",
                       with_behaviour(test_support::answer(200, url_answer), AnswerBehaviour::read_slowly));
        size = SLOW_BODY;
    } else if (c.moment == Moment::answer_pending) {
        service.script("POST", "/upload/raw",
                       with_behaviour(test_support::answer(200, url_answer), AnswerBehaviour::stall));
    }
    const auto path = dir.write("cancelled.bin", std::string(size, 'c'));
    const ApiClient client = ApiClient::from_settings({service.domain(), ""});

    UploadCancel cancel;
    if (c.moment == Moment::before_start) {
        EXPECT_TRUE(cancel.request());
    }
    std::atomic<int> pieces{0};
    auto pending = std::async(std::launch::async, [&] {
        return client.upload_file(
            path, "", "", [&](double) { ++pieces; }, &cancel);
    });
    if (c.moment == Moment::mid_body) {
        const auto give_up = std::chrono::steady_clock::now() + HANG;
        while (pieces.load() == 0 && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(10ms);
        }
        // Long enough for the transport to fill the connection and wait on it.
        std::this_thread::sleep_for(1s);
        EXPECT_TRUE(cancel.request());
    } else if (c.moment == Moment::answer_pending) {
        ASSERT_TRUE(service.wait_for_stalled(1, HANG));
        EXPECT_FALSE(cancel.request()) << "the service may hold the file already";
        service.release_stalled();
    }
    ASSERT_EQ(pending.wait_for(HANG), std::future_status::ready) << "the upload hangs";
    const auto result = pending.get();

    EXPECT_EQ(cancel.cancelled(), c.stops);
    if (!c.stops) {
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_EQ(result.value(), "https://" + service.domain() + "/f/answered");
        return;
    }
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), UPLOAD_CANCELLED_MESSAGE);
    if (c.moment == Moment::before_start) {
        EXPECT_TRUE(service.requests().empty());
        EXPECT_EQ(service.connections_accepted(), 0U) << "no connection for an upload cancelled before it started";
        return;
    }
    // The service saw the body end short with its connection, and the client's next request needs a new one.
    ASSERT_TRUE(service.wait_for_requests(1, HANG));
    const auto cut = service.requests().at(0);
    EXPECT_FALSE(cut.body_complete);
    EXPECT_LT(cut.body_size, size);
    EXPECT_GT(pieces.load(), 0);
    const auto next = client.upload_file(dir.write("next.bin", "next"), "", "", {});
    ASSERT_TRUE(next.ok()) << next.error();
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_NE(requests[1].connection, cut.connection);
}

INSTANTIATE_TEST_SUITE_P(Moments, UploadCancelled,
                         ::testing::Values(CancelCase{"before_start", Moment::before_start, true},
                                           CancelCase{"mid_body", Moment::mid_body, true},
                                           CancelCase{"answer_pending", Moment::answer_pending, false}),
                         [](const ::testing::TestParamInfo<CancelCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace zanfer::api
