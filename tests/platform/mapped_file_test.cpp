// A mapped file's pages: read through the mapping, given back to the system, and read again unchanged.
#include "platform/files/mapped_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "support/temp_dir.h"

namespace zanfer::platform {
namespace {

// The kilobytes of the mapping that starts at `address` resident in this process, from /proc/self/smaps.
std::optional<long> resident_kb(const void* address) {
    char start[32];
    // A mapping's header line begins with its start address in hexadecimal and a dash. The dash is
    // part of the pattern so that a longer address with the same first digits does not match.
    std::snprintf(start, sizeof start, "%lx-", static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(address)));
    std::ifstream smaps("/proc/self/smaps");
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        // Tells header lines from value lines: a header has a dash, then a blank, then the colon
        // of the device number, while "Rss: 4096 kB" has no dash.
        if (line.find('-') != std::string::npos && line.find(' ') > line.find('-') && line.find(':') > line.find(' ')) {
            inside = line.rfind(start, 0) == 0;
        } else if (inside && line.rfind("Rss:", 0) == 0) {
            std::istringstream fields(line.substr(4));
            long kb = -1;
            fields >> kb;
            return kb;
        }
    }
    return std::nullopt;
}

TEST(MappedFile, ReleasedPagesLeaveTheProcessAndReadBackUnchanged) {
    const TempDir dir;
    std::string contents(4U << 20U, '\0');
    for (std::size_t i = 0; i < contents.size(); ++i) {
        // Makes neighbouring pages differ, so that one read back in place of the other would show:
        // page 0 starts with 0, page 1 with (28672 + 1) % 251 = 59.
        contents[i] = static_cast<char>((i * 7 + i / 4096) % 251);
    }
    const auto mapped = MappedFile::open(dir.write("pages.bin", contents));
    ASSERT_TRUE(mapped.has_value());
    const auto bytes = mapped->bytes();
    ASSERT_EQ(bytes.size(), contents.size());
    // This comparison also touches every page, which brings all 4 MiB, or 4096 kB, into the
    // process for the count below.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), contents);
    const std::optional<long> read = resident_kb(bytes.data());
    ASSERT_TRUE(read.has_value());
    EXPECT_GE(*read, 4096);

    mapped->release_pages();
    const std::optional<long> released = resident_kb(bytes.data());
    ASSERT_TRUE(released.has_value());
    // Close to nothing, with a little room left, against the 4096 kB before.
    EXPECT_LT(*released, 64);

    // The same pointers are used again: the mapping still stands, and reading brings the pages
    // back from the file.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), contents);
    EXPECT_GE(resident_kb(bytes.data()).value_or(0), 4096);
}

}  // namespace
}  // namespace zanfer::platform
