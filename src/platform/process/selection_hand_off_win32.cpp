// The runs of one Explorer selection meet through a mutex and a pipe of the user's own. The run that holds the
// mutex gathers: it listens on the pipe until the selection has settled, closes the pipe and only then lets the
// mutex go, so a run that finds neither the mutex free nor the pipe there has only to try again. Each end makes
// sure the other runs as the same user before it trusts what it is told.
#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/process/selection_hand_off.h"
#include "platform/process/selection_message.h"
#include "platform/text/utf16.h"
#include "platform/win32/handle.h"
#include "platform/win32/owner_only.h"

namespace zanfer::platform {
namespace {

using Clock = std::chrono::steady_clock;

// A connected run writes its message at once and reads the answer at once: one that does neither in this time is
// let go, so that it holds up no other.
constexpr DWORD PEER_PATIENCE_MS = 2000;
// How long a run keeps trying to reach the gathering run (or to become it) before it uploads its files itself.
constexpr auto HAND_OFF_PATIENCE = std::chrono::seconds(20);
constexpr DWORD RETRY_PAUSE_MS = 20;
constexpr DWORD PIPE_BUFFER_BYTES = 64 * 1024;

struct SelectionNames {
    std::wstring user;   // the user's SID
    std::wstring pipe;   // per user and session: another session's selection is not this one
    std::wstring mutex;  // in the session's own namespace
};

std::optional<SelectionNames> selection_names() {
    auto user = process_user_sid(GetCurrentProcess());
    DWORD session = 0;
    if (!user || ProcessIdToSessionId(GetCurrentProcessId(), &session) == 0) {
        return std::nullopt;
    }
    SelectionNames names;
    names.pipe = L"\\\\.\\pipe\\ZanferUploader.Selection-" + *user + L"-" + std::to_wstring(session);
    names.mutex = L"Local\\ZanferUploader.Selection-" + *user;
    names.user = std::move(*user);
    return names;
}

bool runs_as(DWORD process_id, const std::wstring& user) {
    const Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id));
    return process.valid() && process_user_sid(process.get()) == user;
}

// Waits up to `patience` for an overlapped call on `handle` that `started` says was begun; a call still running
// then is cancelled. The bytes it moved, or nothing, with GetLastError() telling why.
std::optional<DWORD> finish_pipe_call(HANDLE handle, OVERLAPPED& overlapped, BOOL started, DWORD patience) {
    if (started == 0 && GetLastError() != ERROR_IO_PENDING) {
        return std::nullopt;
    }
    DWORD moved = 0;
    if (WaitForSingleObject(overlapped.hEvent, patience) != WAIT_OBJECT_0) {
        CancelIoEx(handle, &overlapped);
        GetOverlappedResult(handle, &overlapped, &moved, TRUE);
        SetLastError(ERROR_TIMEOUT);
        return std::nullopt;
    }
    if (GetOverlappedResult(handle, &overlapped, &moved, FALSE) == 0) {
        return std::nullopt;
    }
    return moved;
}

class Overlapped {
  public:
    Overlapped() : event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    bool valid() const { return event_.valid(); }
    // A fresh OVERLAPPED for the next call, on the same event.
    OVERLAPPED& next() {
        overlapped_ = OVERLAPPED{};
        overlapped_.hEvent = event_.get();
        ResetEvent(event_.get());
        return overlapped_;
    }

  private:
    Handle event_;
    OVERLAPPED overlapped_{};
};

std::optional<DWORD> read_message(HANDLE pipe, Overlapped& io, std::string& buffer, DWORD patience) {
    OVERLAPPED& overlapped = io.next();
    const BOOL started = ReadFile(pipe, buffer.data(), static_cast<DWORD>(buffer.size()), nullptr, &overlapped);
    return finish_pipe_call(pipe, overlapped, started, patience);
}

bool write_message(HANDLE pipe, Overlapped& io, std::string_view bytes, DWORD patience) {
    OVERLAPPED& overlapped = io.next();
    const BOOL started = WriteFile(pipe, bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, &overlapped);
    const auto written = finish_pipe_call(pipe, overlapped, started, patience);
    return written && *written == bytes.size();
}

// One connected run: its message, the answer, and its files taken once the answer is on its way. The pipe stays
// connected until the run has closed its end (or its time is up), since disconnecting drops what it has not read.
void serve_run(HANDLE pipe, SelectionGathering& gathering, const std::wstring& user, Overlapped& io,
               std::string& buffer) {
    ULONG client = 0;
    if (GetNamedPipeClientProcessId(pipe, &client) == 0 || !runs_as(client, user)) {
        return;
    }
    const auto received = read_message(pipe, io, buffer, PEER_PATIENCE_MS);
    SelectionGathering::Offer offer;
    if (received) {
        offer = gathering.examine(std::string_view(buffer.data(), *received));
    } else if (GetLastError() != ERROR_MORE_DATA) {
        return;
    }
    const char reply = static_cast<char>(offer.reply);
    if (!write_message(pipe, io, std::string_view(&reply, 1), PEER_PATIENCE_MS)) {
        return;
    }
    if (offer.reply == HandOffReply::taken) {
        gathering.accept(std::move(offer.paths), Clock::now());
    }
    read_message(pipe, io, buffer, PEER_PATIENCE_MS);
}

DWORD milliseconds_until(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<DWORD>(left);
}

// Listens until the gathering's deadline, one pipe instance at a time, and returns every path gathered.
std::vector<PathUnits> gather_runs(const SelectionNames& names, std::vector<PathUnits> own) {
    SelectionGathering gathering(std::move(own), Clock::now());
    const LocalHolder descriptor = owner_only_descriptor(OwnerOnlyScope::object);
    Overlapped io;
    if (!descriptor || !io.valid()) {
        return gathering.paths();
    }
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), descriptor.get(), FALSE};
    std::string buffer(MAX_MESSAGE_BYTES, '\0');
    while (Clock::now() < gathering.deadline()) {
        const Handle pipe(
            CreateNamedPipeW(names.pipe.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                             PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                             PIPE_UNLIMITED_INSTANCES, PIPE_BUFFER_BYTES, PIPE_BUFFER_BYTES, 0, &attributes));
        if (!pipe.valid()) {
            break;
        }
        OVERLAPPED& overlapped = io.next();
        const BOOL started = ConnectNamedPipe(pipe.get(), &overlapped);
        // A run that connected between the pipe's making and the call is there already.
        const bool connected =
            (started == 0 && GetLastError() == ERROR_PIPE_CONNECTED) ||
            finish_pipe_call(pipe.get(), overlapped, started, milliseconds_until(gathering.deadline()));
        if (connected) {
            serve_run(pipe.get(), gathering, names.user, io, buffer);
            DisconnectNamedPipe(pipe.get());
        }
    }
    return gathering.paths();
}

bool take_mutex(HANDLE mutex) {
    // Abandoned: the run that gathered ended without letting go; the gathering is this run's now.
    const DWORD waited = WaitForSingleObject(mutex, 0);
    return waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

enum class HandOff { taken, gather_here, keep };

// Hands `message` to the gathering run, or finds the gathering is this run's to do.
HandOff hand_over(const SelectionNames& names, HANDLE mutex, const std::string& message) {
    const auto give_up = Clock::now() + HAND_OFF_PATIENCE;
    Overlapped io;
    if (!io.valid()) {
        return HandOff::keep;
    }
    std::string reply(1, '\0');
    for (; Clock::now() < give_up; Sleep(RETRY_PAUSE_MS)) {
        if (take_mutex(mutex)) {
            return HandOff::gather_here;
        }
        // Identification only: the other end may learn who this is, but not act as this user.
        const Handle pipe(CreateFileW(names.pipe.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
        if (!pipe.valid()) {
            // Busy with another run, or between two of its instances, or not listening yet: again in a moment.
            if (GetLastError() == ERROR_PIPE_BUSY) {
                WaitNamedPipeW(names.pipe.c_str(), PEER_PATIENCE_MS);
            }
            continue;
        }
        DWORD mode = PIPE_READMODE_MESSAGE;
        ULONG server = 0;
        if (SetNamedPipeHandleState(pipe.get(), &mode, nullptr, nullptr) == 0 ||
            GetNamedPipeServerProcessId(pipe.get(), &server) == 0) {
            continue;
        }
        // Someone else's pipe under this user's name: the files stay here.
        if (!runs_as(server, names.user)) {
            return HandOff::keep;
        }
        if (!write_message(pipe.get(), io, message, PEER_PATIENCE_MS)) {
            continue;
        }
        const auto answered = read_message(pipe.get(), io, reply, PEER_PATIENCE_MS);
        if (!answered || *answered != 1) {
            continue;
        }
        if (reply[0] == static_cast<char>(HandOffReply::taken)) {
            return HandOff::taken;
        }
        if (reply[0] != static_cast<char>(HandOffReply::full)) {
            return HandOff::keep;
        }
        // Full: that run is about to upload; the next to take the mutex gathers the rest.
    }
    return HandOff::keep;
}

PathUnits path_units(const std::filesystem::path& path) {
    const std::wstring& native = path.native();
    return {native.begin(), native.end()};
}

std::filesystem::path path_from_units(const PathUnits& units) { return std::wstring(units.begin(), units.end()); }

}  // namespace

GatheredSelection gather_selection(const std::vector<std::filesystem::path>& own_files) {
    GatheredSelection kept{false, own_files};
    const auto names = selection_names();
    if (!names) {
        return kept;
    }
    std::vector<PathUnits> own;
    own.reserve(own_files.size());
    for (const auto& file : own_files) {
        own.push_back(path_units(file));
    }
    const auto message = encode_selection(own);
    const Handle mutex(CreateMutexW(nullptr, FALSE, names->mutex.c_str()));
    if (!message || !mutex.valid()) {
        return kept;
    }
    if (!take_mutex(mutex.get())) {
        switch (hand_over(*names, mutex.get(), *message)) {
            case HandOff::taken:
                return {true, {}};
            case HandOff::keep:
                return kept;
            case HandOff::gather_here:
                break;
        }
    }
    const auto gathered = gather_runs(*names, std::move(own));
    ReleaseMutex(mutex.get());
    GatheredSelection selection;
    selection.files.reserve(gathered.size());
    for (const auto& units : gathered) {
        selection.files.push_back(path_from_units(units));
    }
    return selection;
}

std::string selection_pipe_name() {
    const auto names = selection_names();
    return names ? utf16_to_utf8(names->pipe) : std::string();
}

}  // namespace zanfer::platform
