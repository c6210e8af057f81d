#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string run_probe(const std::string& key, int& status) {
    const std::string command = std::string("python3 '") + ZANFER_RUN_CONSOLE_SCRIPT + "' --pty --key '" + key +
                                "' -- '" + ZANFER_KEY_WAIT_PROBE + "'";
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        status = -1;
        return output;
    }
    char buffer[256];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        output.append(buffer, count);
    }
    status = ::pclose(pipe);
    return output;
}

// The key is read from the controlling terminal without being echoed, and the terminal's echo is back afterwards
// (the runner fails with status 99 otherwise). The terminal is in its ordinary mode, so lines end in CR LF.
TEST(KeyWait, ReadsOneKeyWithoutEchoAndRestoresTheTerminal) {
    int status = -1;
    EXPECT_EQ(run_probe("x", status), "waiting\r\ndone\r\n");
    EXPECT_EQ(status, 0);
}

}  // namespace
