// Serves test services to programs in another process, such as the Windows test programs under Wine: each
// connection to the control port owns one TestService, made by its first message and stopped when it closes.
#pragma once

#include <filesystem>
#include <list>
#include <mutex>
#include <thread>

namespace zanfer::test_support {

class ControlServer {
  public:
    // Listens on 127.0.0.1 at an ephemeral port. Services it makes sign with the CA kept in `ca_dir` unless a
    // driver asks for an unknown one. Throws std::runtime_error when the socket cannot be set up.
    explicit ControlServer(std::filesystem::path ca_dir);
    // Closes every connection, which stops their services, and joins all threads.
    ~ControlServer();
    ControlServer(const ControlServer&) = delete;
    ControlServer& operator=(const ControlServer&) = delete;

    int port() const { return port_; }

  private:
    struct Session {
        int socket = -1;
        std::thread thread;
    };

    void accept_loop();
    void serve(int socket) const;

    std::filesystem::path ca_dir_;
    int listener_ = -1;
    int port_ = 0;
    std::mutex mutex_;
    std::list<Session> sessions_;
    bool stopping_ = false;
    std::thread acceptor_;
};

}  // namespace zanfer::test_support
