# The Windows build's third-party pieces, all from Debian's packages and none from the host's /usr/include:
# nlohmann/json and stb are header-only, so their folders are linked into the build tree and put on the include
# path alone; GoogleTest is built from Debian's source with the cross compiler, and so are FriBidi and libpng (C,
# hence the C language here, at the top of the tree) and the QR code generator (cmake/fribidi.cmake,
# cmake/libpng.cmake, cmake/qrcodegen.cmake).
enable_language(C)
set(ZANFER_HOST_HEADERS "${CMAKE_BINARY_DIR}/host_headers")
file(MAKE_DIRECTORY "${ZANFER_HOST_HEADERS}")
foreach(folder nlohmann stb)
    if(NOT EXISTS "/usr/include/${folder}")
        message(FATAL_ERROR "/usr/include/${folder} not found: run scripts/setup")
    endif()
    file(CREATE_LINK "/usr/include/${folder}" "${ZANFER_HOST_HEADERS}/${folder}" SYMBOLIC)
endforeach()

add_library(zanfer_host_headers INTERFACE)
target_include_directories(zanfer_host_headers SYSTEM INTERFACE "${ZANFER_HOST_HEADERS}")
add_library(nlohmann_json::nlohmann_json ALIAS zanfer_host_headers)

if(ZANFER_BUILD_TESTS)
    set(ZANFER_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source tree (Debian's googletest)")
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
    block(SCOPE_FOR VARIABLES)
        set(CMAKE_UNITY_BUILD OFF)
        add_subdirectory("${ZANFER_GTEST_SOURCE}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
    endblock()
endif()
