// Unix-domain stream sockets named by a path, between two runs of the program on one machine (POSIX systems): the
// console's hand-off of a run to a terminal window meets over one.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace zanfer::platform {

struct LocalConnection;

class LocalSocket {
  public:
    LocalSocket() = default;
    LocalSocket(const LocalSocket&) = delete;
    LocalSocket& operator=(const LocalSocket&) = delete;
    LocalSocket(LocalSocket&& other) noexcept;
    LocalSocket& operator=(LocalSocket&& other) noexcept;
    ~LocalSocket();

    // A socket listening at `path`, which must not exist yet; taking a connection from it never waits. A closed
    // socket when none could be had (a path too long for a socket's address among the reasons).
    static LocalSocket listen_at(const std::string& path);
    // Connects to the socket listening at `path`.
    static LocalConnection connect_to(const std::string& path);

    bool is_open() const { return descriptor_ >= 0; }
    void close();

    // On a listening socket: the connection that waits to be taken; a closed socket when none waits.
    LocalSocket accept_waiting() const;
    // Waits at most `timeout`, through interruptions, for something to read (on a listening socket: a connection
    // to take); false when the time ran out or the wait failed.
    bool wait_readable(std::chrono::milliseconds timeout) const;
    // Sends one byte; false when the peer has gone (never a SIGPIPE).
    bool send_byte(char byte) const;
    // Reads one byte; nothing at the end of the connection or on an error.
    std::optional<char> read_byte() const;

  private:
    explicit LocalSocket(int descriptor) : descriptor_(descriptor) {}

    int descriptor_ = -1;
};

// True when `path` can name a socket: not empty, and short enough for a socket's address.
bool fits_socket_address(const std::string& path);

// Removes the socket's name from the file system: no one can connect to it by its path any more.
void remove_socket_name(const std::string& path);

struct LocalConnection {
    enum class Outcome {
        connected,
        refused,  // a socket is there, but nobody listens on it
        failed,   // no socket could be made, or another failure
    };
    Outcome outcome = Outcome::failed;
    LocalSocket socket;  // open when connected
};

}  // namespace zanfer::platform
