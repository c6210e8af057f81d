// The one assertion of the fuzz targets: a broken property names itself and aborts, which libFuzzer records as
// a crash with its input and the replay test reports as a failure.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace zanfer::fuzz {

[[noreturn]] inline void fail(const char* property, std::string_view detail, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: property broken: %s\n  %.*s\n", file, line, property, static_cast<int>(detail.size()),
                 detail.data());
    std::abort();
}

}  // namespace zanfer::fuzz

// NOLINTNEXTLINE(cppcoreguidelines-macro-usage): needs the condition's text and the caller's line
#define FUZZ_CHECK(condition, detail) \
    ((condition) ? void() : ::zanfer::fuzz::fail(#condition, (detail), __FILE__, __LINE__))
