// The claim is a mutex in the session's own namespace, which the run that opens the window creates, and a
// message-only window of its own class that it listens on. A later run that finds the mutex there finds that
// window, lets its run take the foreground (the system gives it only to the program the user just started) and asks
// it for the window; the window's own shell then puts itself in front.
#include <windows.h>

#include <chrono>
#include <future>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/process/window_claim.h"
#include "platform/win32/owner_only.h"

namespace zanfer::platform {
namespace {

constexpr const wchar_t* CLAIM_MUTEX = L"Local\\ZanferUploader.Window";
constexpr const wchar_t* LISTENER_CLASS = L"ZanferUploader.WindowClaim";
// How long a later run keeps looking for the holder's listener, which may still be starting, before it opens its own
// window.
constexpr auto CLAIM_HOLDER_PATIENCE = std::chrono::seconds(5);
constexpr DWORD CLAIM_RETRY_MS = 20;
constexpr UINT LISTENER_PATIENCE_MS = 2000;
constexpr LRESULT RAISED = 1;

UINT raise_message() {
    static const UINT message = RegisterWindowMessageW(L"ZanferUploader.Raise");
    return message;
}

// The listener's requests: only its own thread touches the window, so a plain pointer suffices.
RaiseRequests* listener_requests = nullptr;

LRESULT CALLBACK listener_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == raise_message() && message != 0 && listener_requests != nullptr) {
        listener_requests->request();
        return RAISED;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// Makes the listener and serves its messages until the process ends; `ready` is told whether it exists.
void listen_for_requests(std::shared_ptr<RaiseRequests> requests, std::promise<bool> ready) {
    listener_requests = requests.get();
    WNDCLASSEXW listener_class{};
    listener_class.cbSize = sizeof(listener_class);
    listener_class.lpfnWndProc = listener_procedure;
    listener_class.hInstance = GetModuleHandleW(nullptr);
    listener_class.lpszClassName = LISTENER_CLASS;
    const bool made = RegisterClassExW(&listener_class) != 0 &&
                      CreateWindowExW(0, LISTENER_CLASS, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      listener_class.hInstance, nullptr) != nullptr;
    ready.set_value(made);
    if (!made) {
        return;
    }
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        DispatchMessageW(&message);
    }
}

bool runs_as_this_user(HWND window) {
    DWORD process_id = 0;
    GetWindowThreadProcessId(window, &process_id);
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id);
    if (process == nullptr) {
        return false;
    }
    const auto theirs = process_user_sid(process);
    CloseHandle(process);
    const auto ours = process_user_sid(GetCurrentProcess());
    return theirs && ours && *theirs == *ours;
}

// Asks the holder's listener for its window; false when it could not be reached in time.
bool ask_holder() {
    const auto give_up = std::chrono::steady_clock::now() + CLAIM_HOLDER_PATIENCE;
    for (; std::chrono::steady_clock::now() < give_up; Sleep(CLAIM_RETRY_MS)) {
        const HWND listener = FindWindowExW(HWND_MESSAGE, nullptr, LISTENER_CLASS, nullptr);
        if (listener == nullptr) {
            continue;  // still starting
        }
        if (!runs_as_this_user(listener) || raise_message() == 0) {
            return false;
        }
        DWORD process_id = 0;
        GetWindowThreadProcessId(listener, &process_id);
        // This run was just started by the user and may take the foreground: it lets the holder take it instead.
        AllowSetForegroundWindow(process_id);
        DWORD_PTR answer = 0;
        return SendMessageTimeoutW(listener, raise_message(), 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, LISTENER_PATIENCE_MS,
                                   &answer) != 0 &&
               answer == RAISED;
    }
    return false;
}

}  // namespace

WindowStart claim_window() {
    WindowStart start;
    // Never closed: the claim is this run's until it ends.
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, CLAIM_MUTEX);
    if (mutex == nullptr) {
        return start;
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        start.forwarded = ask_holder();
        return start;
    }
    auto requests = std::make_shared<RaiseRequests>();
    std::promise<bool> ready;
    auto listening = ready.get_future();
    try {
        std::thread(listen_for_requests, requests, std::move(ready)).detach();
    } catch (const std::system_error&) {
        CloseHandle(mutex);
        return start;
    }
    if (!listening.get()) {
        CloseHandle(mutex);
        return start;
    }
    start.requests = std::move(requests);
    return start;
}

}  // namespace zanfer::platform
