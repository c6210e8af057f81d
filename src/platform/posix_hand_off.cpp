#include "platform/posix_hand_off.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

namespace zanfer::platform {
namespace {

constexpr char GRANTED = 'Y';
// mkdtemp's template for the folder, and the socket's name in it: a claimant checks both.
constexpr std::string_view FOLDER_TEMPLATE = "zanfer-uploader-hand-off-XXXXXX";
constexpr std::string_view SOCKET_NAME = "hand-off";
// How often the terminal is looked at while no claim comes.
constexpr std::chrono::milliseconds TERMINAL_CHECK{50};

std::optional<sockaddr_un> socket_address(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        return std::nullopt;
    }
    std::memcpy(static_cast<char*>(address.sun_path), path.c_str(), path.size() + 1);
    return address;
}

// The user's runtime folder (private, on a memory file system, cleared at logout) when it is usable and short
// enough for a socket's address, else the system's temporary folder.
std::string parent_folder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");  // NOLINT(concurrency-mt-unsafe): nothing sets variables
    struct stat status {};
    if (runtime != nullptr && runtime[0] == '/' && std::strlen(runtime) < 64 && ::stat(runtime, &status) == 0 &&
        S_ISDIR(status.st_mode)) {
        return runtime;
    }
    return "/tmp";
}

// True for a folder the way HandOffListener::open makes them: named after the template, the user's own (no link
// to one), and no one else's to enter.
bool is_hand_off_folder(const std::filesystem::path& folder) {
    const std::string name = folder.filename().native();
    const std::string_view stem = FOLDER_TEMPLATE.substr(0, FOLDER_TEMPLATE.find('X'));
    struct stat status {};
    return name.size() == FOLDER_TEMPLATE.size() && name.starts_with(stem) && ::lstat(folder.c_str(), &status) == 0 &&
           S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

}  // namespace

HandOffListener::HandOffListener(Descriptor socket, std::string folder, std::string address)
    : socket_(std::move(socket)), folder_(std::move(folder)), address_(std::move(address)) {}

HandOffListener::HandOffListener(HandOffListener&& other) noexcept
    : socket_(std::move(other.socket_)),
      folder_(std::exchange(other.folder_, {})),
      address_(std::exchange(other.address_, {})),
      terminal_ended_(other.terminal_ended_) {}

HandOffListener::~HandOffListener() { close(false); }

std::optional<HandOffListener> HandOffListener::open() {
    // mkdtemp makes the folder readable and enterable by its owner alone, so no one else can claim.
    std::string folder = parent_folder() + "/" + std::string(FOLDER_TEMPLATE);
    std::vector<char> pattern(folder.begin(), folder.end());
    pattern.push_back('\0');
    if (::mkdtemp(pattern.data()) == nullptr) {
        return std::nullopt;
    }
    folder = pattern.data();
    std::string path = folder + "/" + std::string(SOCKET_NAME);
    Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    const auto address = socket_address(path);
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the socket interface's own cast
    const auto* generic = reinterpret_cast<const sockaddr*>(address ? &*address : nullptr);
    if (socket.get() < 0 || !address || ::bind(socket.get(), generic, sizeof *address) != 0 ||
        ::listen(socket.get(), 4) != 0) {
        ::unlink(path.c_str());
        ::rmdir(folder.c_str());
        return std::nullopt;
    }
    return HandOffListener(std::move(socket), std::move(folder), std::move(path));
}

void HandOffListener::close(bool mark_taken_back) {
    if (socket_.get() < 0) {
        return;
    }
    // Removing the socket refuses later claims, closing it those still queued on it. In this order a claimant
    // finds either a socket that refuses it or none in the mark, never a socket that no run listens on, which is
    // what a run that was killed leaves.
    ::unlink(address_.c_str());
    socket_.close();
    if (!mark_taken_back) {
        ::rmdir(folder_.c_str());
    }
}

bool HandOffListener::grant_pending_claim() {
    for (;;) {
        Descriptor claimant(::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (claimant.get() < 0) {
            return false;  // none waiting (or none to be had)
        }
        // A claimant that went away before its answer (its terminal closed) takes nothing: the next may.
        if (::send(claimant.get(), &GRANTED, 1, MSG_NOSIGNAL) == 1) {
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
            int status = 0;
            pid_t ended = -1;
            do {
                ended = ::waitpid(terminal, &status, WNOHANG);
            } while (ended < 0 && errno == EINTR);
            if (ended == terminal || ended < 0) {
                terminal_ended_ = true;
                if (ended < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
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
        pollfd incoming{socket_.get(), POLLIN, 0};
        ::poll(&incoming, 1, static_cast<int>(std::min(left, TERMINAL_CHECK).count()));
    }
    // A terminal that failed runs nothing later; one that did not claim in time may still start the run.
    close(outcome == HandOffOutcome::unclaimed);
    return outcome;
}

ClaimOutcome claim_hand_off(const std::string& address, std::chrono::milliseconds patience) {
    const auto where = socket_address(address);
    const std::filesystem::path socket_path(address);
    const std::filesystem::path folder = socket_path.parent_path();
    if (!where || socket_path.filename() != SOCKET_NAME || !is_hand_off_folder(folder)) {
        return ClaimOutcome::no_hand_off;
    }
    struct stat status {};
    if (::lstat(address.c_str(), &status) != 0) {
        // No socket: the mark of files taken back, consumed here so it counts once (and only when empty), or
        // nothing at all.
        return errno == ENOENT && ::rmdir(folder.c_str()) == 0 ? ClaimOutcome::taken_back : ClaimOutcome::no_hand_off;
    }
    const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!S_ISSOCK(status.st_mode) || status.st_uid != ::geteuid() || socket.get() < 0) {
        return ClaimOutcome::no_hand_off;
    }
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the socket interface's own cast
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&*where), sizeof *where) != 0) {
        // A socket nobody listens on is a killed run's, which took nothing back; what it left goes.
        if (errno == ECONNREFUSED) {
            ::unlink(address.c_str());
            ::rmdir(folder.c_str());
        }
        return ClaimOutcome::no_hand_off;
    }
    // The answer comes when the other run decides: the grant, or the end of the connection when it took the
    // files back (or ended).
    pollfd answered{socket.get(), POLLIN, 0};
    int ready = -1;
    do {
        ready = ::poll(&answered, 1, static_cast<int>(patience.count()));
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) {
        return ClaimOutcome::no_hand_off;  // a listener that never answers is none of this program's
    }
    char answer = 0;
    ssize_t got = -1;
    do {
        got = ::read(socket.get(), &answer, 1);
    } while (got < 0 && errno == EINTR);
    return got == 1 && answer == GRANTED ? ClaimOutcome::granted : ClaimOutcome::taken_back;
}

}  // namespace zanfer::platform
