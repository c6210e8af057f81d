// What a connected TCP socket still holds of what it was given to send, for an upload's progress that counts the
// bytes that have left the machine rather than those handed to the system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace zanfer::platform {

// The bytes the socket was given that the peer has not acknowledged yet: those still waiting to go out and those
// on the way. Nothing where the system does not tell, or for a socket that is not a connected TCP one.
std::optional<std::uint64_t> unacknowledged_bytes(std::int64_t socket);

// Keeps what waits in the socket to go out near `bytes`: the socket is reported writable only while less waits,
// so a sender hands it the next piece only as the last one leaves. Nothing where the system has no such limit.
void limit_waiting_bytes(std::int64_t socket, std::size_t bytes);

}  // namespace zanfer::platform
