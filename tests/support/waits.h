// How long the tests wait.
#pragma once

#include <chrono>

namespace zanfer {

// Well past any wait of these tests: an operation that takes this long hung.
inline constexpr auto HANG = std::chrono::seconds(60);

// Ample time for what should come at once, also on a machine busy with other work.
inline constexpr auto PATIENCE = std::chrono::seconds(20);

}  // namespace zanfer
