# Cross-build for 64-bit Windows with Debian's mingw-w64 (the posix-thread flavour, which has std::thread).
# The programs are linked statically, so the executable needs no DLL beside it, and the test programs run under
# Wine through scripts/wine-run.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZANFER_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZANFER_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZANFER_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZANFER_MINGW_TRIPLE}-windres)

# Only the cross tree for libraries, headers and packages: the host's /usr/include never reaches the compiler.
set(CMAKE_FIND_ROOT_PATH /usr/${ZANFER_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run")
