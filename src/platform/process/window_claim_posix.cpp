// The claim is a lock file and a socket beside it, named for the display, in XDG_RUNTIME_DIR (the user's own
// folder, which no one else may enter). The run that holds the lock (flock, let go by the system when the run
// ends, however it ends) listens on the socket; a later run that finds the lock taken connects and asks for the
// window. A socket left by a run that ended is removed by the next one to take the lock.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/net/local_socket.h"
#include "platform/process/environment.h"
#include "platform/process/window_claim.h"

namespace zanfer::platform {
namespace {

using namespace std::chrono_literals;

// What a later run sends, and the holder's answer once it has passed the request on.
constexpr char RAISE = 'r';
constexpr char RAISED = 'k';
// How long a later run keeps trying to reach the holder, which may still be starting, before it opens its own.
constexpr auto CLAIM_HOLDER_PATIENCE = std::chrono::seconds(5);
constexpr auto CLAIM_RETRY = 20ms;
// A connected run writes its byte at once and reads the answer at once.
constexpr auto LISTENER_PATIENCE = 2000ms;

// XDG_RUNTIME_DIR when it is what a desktop session makes it: an absolute path to a folder of this user's that
// no one else may enter.
std::optional<std::string> runtime_folder() {
    std::string folder = environment_value("XDG_RUNTIME_DIR");
    struct stat status {};
    if (folder.empty() || folder.front() != '/' || ::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        status.st_uid != ::geteuid() || (status.st_mode & 077U) != 0) {
        return std::nullopt;
    }
    return folder;
}

// Passes each request on until the process ends; the socket and the requests stay with the thread.
void listen_for_requests(LocalSocket listening, const std::shared_ptr<RaiseRequests>& requests) {
    for (;;) {
        if (!listening.wait_readable(std::chrono::hours(1))) {
            continue;
        }
        const LocalSocket peer = listening.accept_waiting();
        if (!peer.is_open() || !peer.wait_readable(LISTENER_PATIENCE) || peer.read_byte() != RAISE) {
            continue;
        }
        requests->request();
        static_cast<void>(peer.send_byte(RAISED));
    }
}

// Asks the holder listening at `socket_path` for its window; false when it could not be reached in time.
bool ask_holder(const std::string& socket_path) {
    const auto give_up = std::chrono::steady_clock::now() + CLAIM_HOLDER_PATIENCE;
    for (; std::chrono::steady_clock::now() < give_up; std::this_thread::sleep_for(CLAIM_RETRY)) {
        // Not there yet, or not listening yet: the holder takes the lock before it makes the socket.
        auto connection = LocalSocket::connect_to(socket_path);
        if (connection.outcome != LocalConnection::Outcome::connected) {
            continue;
        }
        const LocalSocket& holder = connection.socket;
        return holder.send_byte(RAISE) && holder.wait_readable(LISTENER_PATIENCE) && holder.read_byte() == RAISED;
    }
    return false;
}

}  // namespace

WindowStart claim_window() {
    WindowStart start;
    const auto folder = runtime_folder();
    const auto name = window_claim_name(environment_value("DISPLAY"), environment_value("WAYLAND_DISPLAY"));
    if (!folder || !name) {
        return start;
    }
    const std::string base = *folder + "/zanfer-uploader-" + *name;
    const std::string socket_path = base + ".socket";
    if (!fits_socket_address(socket_path)) {
        return start;
    }
    // Never closed: the lock is this run's until it ends.
    const int lock = ::open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock < 0) {
        return start;
    }
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(lock);
        start.forwarded = held && ask_holder(socket_path);
        return start;
    }
    remove_socket_name(socket_path);
    LocalSocket listening = LocalSocket::listen_at(socket_path);
    if (!listening.is_open()) {
        // Nobody could reach this run: the next one takes the claim.
        ::close(lock);
        return start;
    }
    start.requests = std::make_shared<RaiseRequests>();
    try {
        std::thread(listen_for_requests, std::move(listening), start.requests).detach();
    } catch (const std::system_error&) {
        start.requests.reset();
    }
    return start;
}

}  // namespace zanfer::platform
