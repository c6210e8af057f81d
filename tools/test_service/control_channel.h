// The driving end of the control channel (control_server.h): one connection, one request answered at a time.
#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace zanfer::test_support {

class ControlChannel {
  public:
    // Connects to "HOST:PORT". Throws std::runtime_error when nothing answers there.
    explicit ControlChannel(const std::string& address);
    ~ControlChannel();
    ControlChannel(const ControlChannel&) = delete;
    ControlChannel& operator=(const ControlChannel&) = delete;

    // Sends one request and returns the answer's "result". Throws std::runtime_error when the channel broke or
    // the service reported an error.
    nlohmann::json call(const nlohmann::json& request);

  private:
    struct Socket;
    std::unique_ptr<Socket> socket_;
};

}  // namespace zanfer::test_support
