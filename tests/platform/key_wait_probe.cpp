// Waits for one key between two lines, so a test can type into it through a pseudo-terminal.
#include <cstdio>

#include "platform/console/terminal.h"

int main() {
    std::fputs("waiting\n", stdout);
    std::fflush(stdout);
    zanfer::platform::wait_for_key();
    std::fputs("done\n", stdout);
    return 0;
}
