// Byte counts as the console and the file table show them.
#pragma once

#include <cstdint>
#include <string>

namespace zanfer {

// "0 B" .. "1023 B", then KB with one decimal below 1 MiB, then MB with two decimals; there is no larger unit.
std::string format_size(std::uint64_t bytes);

}  // namespace zanfer
