#include <gtest/gtest.h>

#include <string>

#include "support/command_output.h"

namespace {

zanfer::CommandOutput run_probe(const std::string& key) {
    return zanfer::run_command("python3 " + zanfer::shell_quoted(ZANFER_RUN_CONSOLE_SCRIPT) + " --pty --key " +
                               zanfer::shell_quoted(key) + " -- " + zanfer::shell_quoted(ZANFER_KEY_WAIT_PROBE));
}

// The key is read from the controlling terminal without being echoed, and the terminal's echo is back afterwards
// (the runner fails with status 99 otherwise). The terminal is in its ordinary mode, so lines end in CR LF.
TEST(KeyWait, ReadsOneKeyWithoutEchoAndRestoresTheTerminal) {
    const zanfer::CommandOutput run = run_probe("x");
    EXPECT_EQ(run.output, "waiting\r\ndone\r\n");
    EXPECT_EQ(run.status, 0);
}

}  // namespace
