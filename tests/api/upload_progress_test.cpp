// An upload's progress against a service that takes its body in slowly, as one at the end of a poor line does: on
// libcurl's sockets the fraction told is what has left the machine, not what the system took in to send, and the
// upload can be cancelled until its last piece goes out. (WinHTTP tells nothing of what a connection holds: there
// the fraction is what was handed over, as before.)
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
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

// Some seconds at the slow service's mebibyte a second, past what the sockets of both ends take in at first.
constexpr std::uint64_t BODY = 4 * 1024 * 1024;
// What may lie between the bytes told to have left and those the service has read: its own end's receive buffer
// on loopback, and TLS's framing. The system's send buffer, which the fraction once counted, holds megabytes.
constexpr std::uint64_t BETWEEN = 512 * 1024;

TEST(UploadProgress, TellsWhatLeftTheMachineAndStaysCancellableUntilTheLastPiece) {
    test_support::TestService service;
    trust_services({&service});
    const std::string url_answer = R"({"url":"https://)" + service.domain() + R"(/f/slow"})";
    service.script("POST", "/upload/raw",
                   with_behaviour(test_support::answer(200, url_answer), AnswerBehaviour::read_slowly));
    const TempDir dir;
    const auto path = dir.write("slow.bin", std::string(BODY, 's'));
    const ApiClient client = ApiClient::from_settings({service.domain(), ""});

    // Told on the transport's thread; the service counts what it reads as it reads.
    std::atomic<std::uint64_t> most_ahead{0};
    std::atomic<double> last{0.0};
    const ProgressCallback progress = [&](double fraction) {
        const auto told = static_cast<std::uint64_t>(fraction * static_cast<double>(BODY));
        const std::uint64_t taken = service.body_bytes_taken();
        most_ahead = std::max(most_ahead.load(), told > taken ? told - taken : 0);
        last = fraction;
    };
    UploadCancel cancel;
    auto pending = std::async(std::launch::async, [&] { return client.upload_file(path, "", "", progress, &cancel); });

    // How much the service had read when a cancel first could no longer stop the upload.
    std::uint64_t taken_when_sealed = 0;
    const auto give_up = std::chrono::steady_clock::now() + HANG;
    while (cancel.open() && std::chrono::steady_clock::now() < give_up) {
        taken_when_sealed = service.body_bytes_taken();
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(pending.wait_for(HANG), std::future_status::ready) << "the upload hangs";
    const auto result = pending.get();
    ASSERT_TRUE(result.ok()) << result.error();

    EXPECT_LE(most_ahead.load(), BETWEEN) << "the fraction ran ahead of what the service had";
    EXPECT_GE(taken_when_sealed, BODY - BETWEEN) << "the cancel went while much of the body was still here";
    EXPECT_EQ(last.load(), 1.0);
}

}  // namespace
}  // namespace zanfer::api
