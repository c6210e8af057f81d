// Loads "zanfer_planted.dll", which sits only beside this program, by its bare name, and prints "loaded" or
// "refused". With the argument "restricted" the program's library search is restricted first, as the uploader's
// is at its start: a library planted beside the executable must then not load.
#include <cstdio>
#include <cstring>

#include "platform/process/library_search.h"

#include <windows.h>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "restricted") == 0) {
        zanfer::platform::restrict_library_search();
    }
    HMODULE planted = LoadLibraryW(L"zanfer_planted.dll");
    std::puts(planted != nullptr ? "loaded" : "refused");
    if (planted != nullptr) {
        FreeLibrary(planted);
    }
    return 0;
}
