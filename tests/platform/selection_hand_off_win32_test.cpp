// The runs of one Explorer selection meeting over the user's pipe, here as threads of one process (the mutex that
// makes one of them the gathering run is a thread's): a later run's files join the first's, and a peer that speaks
// anything but the message, or more of it than a run may send, is refused and changes nothing.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "platform/process/selection_hand_off.h"
#include "platform/process/selection_message.h"
#include "platform/text/utf16.h"

namespace zanfer::platform {
namespace {

namespace fs = std::filesystem;

// A peer of our own making: connects when the pipe is there, sends `message` and returns the one-byte answer, or
// nothing when there was none.
std::optional<char> send_raw(const std::string& message) {
    const std::wstring name = utf8_to_utf16(selection_pipe_name());
    HANDLE pipe = INVALID_HANDLE_VALUE;
    for (int tries = 0; tries < 2000 && pipe == INVALID_HANDLE_VALUE; ++tries) {
        pipe = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (pipe == INVALID_HANDLE_VALUE) {
            WaitNamedPipeW(name.c_str(), 10);
            Sleep(5);
        }
    }
    if (pipe == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    DWORD mode = PIPE_READMODE_MESSAGE;
    SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr);
    DWORD moved = 0;
    char reply = 0;
    const bool answered = WriteFile(pipe, message.data(), static_cast<DWORD>(message.size()), &moved, nullptr) != 0 &&
                          ReadFile(pipe, &reply, 1, &moved, nullptr) != 0 && moved == 1;
    CloseHandle(pipe);
    return answered ? std::optional(reply) : std::nullopt;
}

TEST(SelectionHandOffWin32, ALaterRunsFilesJoinTheFirstsAndStrangersAreRefused) {
    ASSERT_FALSE(selection_pipe_name().empty());
    EXPECT_TRUE(selection_pipe_name().starts_with("\\\\.\\pipe\\ZanferUploader.Selection-S-1-"))
        << selection_pipe_name();
    const fs::path first = L"C:\\selection\\最初.txt";
    const fs::path later = L"C:\\selection\\later one.txt";

    auto gathering = std::async(std::launch::async, [&] { return gather_selection({first}); });
    // All of these come within moments of the gathering's start, far inside the time it listens.
    EXPECT_EQ(send_raw("GET / HTTP/1.1\r\n\r\n"), static_cast<char>(HandOffReply::refused));
    EXPECT_EQ(send_raw("ZUS1" + std::string(MAX_MESSAGE_BYTES, '\x01')), static_cast<char>(HandOffReply::refused));
    auto other_run = std::async(std::launch::async, [&] { return gather_selection({later}); });
    const GatheredSelection handed = other_run.get();
    EXPECT_TRUE(handed.handed_over);
    EXPECT_TRUE(handed.files.empty());

    const GatheredSelection gathered = gathering.get();
    EXPECT_FALSE(gathered.handed_over);
    EXPECT_EQ(gathered.files, (std::vector<fs::path>{first, later}));

    // Once the gathering has ended, the next run gathers on its own.
    const GatheredSelection alone = gather_selection({later});
    EXPECT_FALSE(alone.handed_over);
    EXPECT_EQ(alone.files, std::vector<fs::path>{later});
}

}  // namespace
}  // namespace zanfer::platform
