#include "test_service/loopback_proxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "test_service/loopback_socket.h"

extern char** environ;  // NOLINT(readability-redundant-declaration): posix_spawn takes it

namespace zanfer::test_support {
namespace {

constexpr auto START_LIMIT = std::chrono::seconds(10);

// tinyproxy takes a fixed port: one the system just handed out and took back is free but for a rare race, which
// the start then reports.
int free_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback_address(0);
    socklen_t length = sizeof(address);
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    if (fd >= 0) ::close(fd);
    if (port == 0) throw std::runtime_error("no free loopback port for the proxy");
    return port;
}

bool listening(int port) {
    const int fd = connect_loopback(port);
    if (fd >= 0) ::close(fd);
    return fd >= 0;
}

}  // namespace

LoopbackProxy::LoopbackProxy(const std::filesystem::path& dir) : log_(dir / "tinyproxy.log"), port_(free_port()) {
    std::filesystem::create_directories(dir);
    const auto config = dir / "tinyproxy.conf";
    std::ofstream(config) << "Port " << port_ << "\nListen 127.0.0.1\nAllow 127.0.0.1\nTimeout 60\nMaxClients 64\n"
                          << "LogLevel Connect\n";

    // In the foreground tinyproxy logs to its standard output, which goes to the log file.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::string program = "tinyproxy";
    std::string foreground = "-d";
    std::string config_option = "-c";
    std::string config_path = config.string();
    std::vector<char*> argv = {program.data(), foreground.data(), config_option.data(), config_path.data(), nullptr};
    const int spawned = posix_spawnp(&child_, "tinyproxy", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        child_ = -1;
        throw std::runtime_error("cannot start tinyproxy (is it installed? scripts/setup installs it)");
    }
    const auto deadline = std::chrono::steady_clock::now() + START_LIMIT;
    while (!listening(port_)) {
        int status = 0;
        const bool ended = ::waitpid(child_, &status, WNOHANG) == child_;
        if (ended || std::chrono::steady_clock::now() > deadline) {
            if (!ended) {
                ::kill(child_, SIGKILL);
                ::waitpid(child_, &status, 0);
            }
            child_ = -1;
            throw std::runtime_error("tinyproxy did not come up on port " + std::to_string(port_));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

LoopbackProxy::~LoopbackProxy() {
    if (child_ > 0) {
        // Not SIGTERM: a proxy started from the control service inherits its blocked signals and would never end.
        ::kill(child_, SIGKILL);
        int status = 0;
        ::waitpid(child_, &status, 0);
        child_ = -1;
    }
}

std::size_t LoopbackProxy::tunnels_to(int target_port) const {
    // tinyproxy writes "Request (file descriptor N): CONNECT host:port HTTP/1.1" for each tunnel asked for.
    // Appended piece by piece: GCC 12 at -O3 misreads `":" + std::string&&` as an overlapping copy (-Wrestrict).
    std::string wanted = ":";
    wanted += std::to_string(target_port);
    wanted += " HTTP/";
    std::ifstream in(log_);
    std::size_t count = 0;
    for (std::string line; std::getline(in, line);) {
        const auto at = line.find("): CONNECT ");
        if (at != std::string::npos && line.find(wanted, at) != std::string::npos) ++count;
    }
    return count;
}

}  // namespace zanfer::test_support
