// A stand-in for Windows' clip.exe in tests (Wine has none): appends its own path, a line feed and everything it
// reads from standard input to the file named by ZANFER_CLIP_RECORD, then exits with ZANFER_CLIP_STATUS (0 when
// unset). Which copy ran shows which clip.exe the program chose.
#include <fcntl.h>
#include <io.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/files/executable_path.h"

int main() {
    ::_setmode(::_fileno(stdin), _O_BINARY);
    std::string input;
    std::array<char, 65536> buffer{};
    for (std::size_t count = 0; (count = std::fread(buffer.data(), 1, buffer.size(), stdin)) > 0;) {
        input.append(buffer.data(), count);
    }
    if (const char* record = std::getenv("ZANFER_CLIP_RECORD"); record != nullptr && *record != '\0') {
        std::ofstream out(record, std::ios::binary | std::ios::app);
        out << zanfer::platform::executable_path().value_or("?").string() << '\n' << input;
    }
    const char* status = std::getenv("ZANFER_CLIP_STATUS");
    return status != nullptr ? std::atoi(status) : 0;
}
