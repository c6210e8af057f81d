// Byte counts as the console and the file table show them.
#pragma once

#include <cstdint>
#include <string>

namespace zanfer {

// The binary units byte counts are given in.
inline constexpr std::uint64_t KIB = 1024;
inline constexpr std::uint64_t MIB = 1024 * KIB;
inline constexpr std::uint64_t GIB = 1024 * MIB;

// "0 B" .. "1023 B", then KB with one decimal below 1 MiB, then MB with two decimals; there is no larger unit.
std::string format_size(std::uint64_t bytes);

}  // namespace zanfer
