#include "console/terminal_hand_off.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <utility>

#include "platform/files/file_status.h"
#include "platform/files/private_folder.h"
#include "platform/process/child_process.h"
#include "platform/process/environment.h"

namespace zanfer::console {
namespace {

constexpr char GRANTED = 'Y';
// The template of the folder's name (its Xs filled when it is made), and the socket's name in it: a claimant checks
// both.
constexpr std::string_view FOLDER_TEMPLATE = "zanfer-uploader-hand-off-XXXXXX";
constexpr std::string_view SOCKET_NAME = "hand-off";
// How often the terminal is looked at while no claim comes.
constexpr std::chrono::milliseconds TERMINAL_CHECK{50};

// The user's runtime folder (private, on a memory file system, cleared at logout) when it is usable and short
// enough for a socket's address, else the system's temporary folder.
std::string parent_folder() {
    std::string runtime = platform::environment_value("XDG_RUNTIME_DIR");
    if (runtime.starts_with('/') && runtime.size() < 64) {
        if (const auto status = platform::file_status(runtime); status && status->directory) {
            return runtime;
        }
    }
    return "/tmp";
}

// True for a folder the way HandOffListener::open makes them: named after the template, the user's own (no link
// to one), and no one else's to enter.
bool is_hand_off_folder(const std::filesystem::path& folder) {
    const std::string name = folder.filename().native();
    const std::string_view stem = FOLDER_TEMPLATE.substr(0, FOLDER_TEMPLATE.find('X'));
    if (name.size() != FOLDER_TEMPLATE.size() || !name.starts_with(stem)) {
        return false;
    }
    const auto status = platform::entry_status(folder.native());
    return status && status->kind == platform::EntryKind::folder && status->users_own && status->others_shut_out;
}

}  // namespace

HandOffListener::HandOffListener(platform::LocalSocket socket, std::string folder, std::string address)
    : socket_(std::move(socket)), folder_(std::move(folder)), address_(std::move(address)) {}

HandOffListener::HandOffListener(HandOffListener&& other) noexcept
    : socket_(std::move(other.socket_)),
      folder_(std::exchange(other.folder_, {})),
      address_(std::exchange(other.address_, {})),
      terminal_ended_(other.terminal_ended_) {}

HandOffListener::~HandOffListener() { close(false); }

std::optional<HandOffListener> HandOffListener::open() {
    // The folder is its owner's alone to read and enter, so no one else can claim.
    auto folder = platform::make_private_folder(parent_folder() + "/" + std::string(FOLDER_TEMPLATE));
    if (!folder) {
        return std::nullopt;
    }
    std::string path = *folder + "/" + std::string(SOCKET_NAME);
    auto socket = platform::LocalSocket::listen_at(path);
    if (!socket.is_open()) {
        platform::remove_socket_name(path);
        platform::remove_empty_folder(*folder);
        return std::nullopt;
    }
    return HandOffListener(std::move(socket), std::move(*folder), std::move(path));
}

void HandOffListener::close(bool mark_taken_back) {
    if (!socket_.is_open()) {
        return;
    }
    // Removing the socket refuses later claims, closing it those still queued on it. In this order a claimant
    // finds either a socket that refuses it or none in the mark, never a socket that no run listens on, which is
    // what a run that was killed leaves.
    platform::remove_socket_name(address_);
    socket_.close();
    if (!mark_taken_back) {
        platform::remove_empty_folder(folder_);
    }
}

bool HandOffListener::grant_pending_claim() {
    for (;;) {
        auto claimant = socket_.accept_waiting();
        if (!claimant.is_open()) {
            return false;  // none waiting (or none to be had)
        }
        // A claimant that went away before its answer (its terminal closed) takes nothing: the next may.
        if (claimant.send_byte(GRANTED)) {
            return true;
        }
    }
}

HandOffOutcome HandOffListener::wait(pid_t terminal, std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    HandOffOutcome outcome = HandOffOutcome::unclaimed;
    for (;;) {
        if (grant_pending_claim()) {
            outcome = HandOffOutcome::claimed;
            break;
        }
        if (!terminal_ended_) {
            const auto state = platform::child_state(terminal);
            if (state != platform::ChildState::running) {
                terminal_ended_ = true;
                if (state == platform::ChildState::failed) {
                    // A claim made just before the end still counts.
                    outcome = grant_pending_claim() ? HandOffOutcome::claimed : HandOffOutcome::terminal_failed;
                    break;
                }
            }
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left <= std::chrono::milliseconds::zero()) {
            break;
        }
        socket_.wait_readable(std::min(left, TERMINAL_CHECK));
    }
    // A terminal that failed runs nothing later; one that did not claim in time may still start the run.
    close(outcome == HandOffOutcome::unclaimed);
    return outcome;
}

ClaimOutcome claim_hand_off(const std::string& address, std::chrono::milliseconds patience) {
    const std::filesystem::path socket_path(address);
    const std::filesystem::path folder = socket_path.parent_path();
    if (!platform::fits_socket_address(address) || socket_path.filename() != SOCKET_NAME ||
        !is_hand_off_folder(folder)) {
        return ClaimOutcome::no_hand_off;
    }
    const auto status = platform::entry_status(address);
    if (!status) {
        return ClaimOutcome::no_hand_off;
    }
    if (status->kind == platform::EntryKind::missing) {
        // No socket: the mark of files taken back, consumed here so it counts once (and only when empty), or
        // nothing at all.
        return platform::remove_empty_folder(folder.native()) ? ClaimOutcome::taken_back : ClaimOutcome::no_hand_off;
    }
    if (status->kind != platform::EntryKind::socket || !status->users_own) {
        return ClaimOutcome::no_hand_off;
    }
    auto connection = platform::LocalSocket::connect_to(address);
    if (connection.outcome != platform::LocalConnection::Outcome::connected) {
        // A socket nobody listens on is a killed run's, which took nothing back; what it left goes.
        if (connection.outcome == platform::LocalConnection::Outcome::refused) {
            platform::remove_socket_name(address);
            platform::remove_empty_folder(folder.native());
        }
        return ClaimOutcome::no_hand_off;
    }
    // The answer comes when the other run decides: the grant, or the end of the connection when it took the
    // files back (or ended).
    if (!connection.socket.wait_readable(patience)) {
        return ClaimOutcome::no_hand_off;  // a listener that never answers is none of this program's
    }
    return connection.socket.read_byte() == GRANTED ? ClaimOutcome::granted : ClaimOutcome::taken_back;
}

}  // namespace zanfer::console
