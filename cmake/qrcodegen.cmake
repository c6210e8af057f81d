# Nayuki's QR Code generator (C++), which makes the matrix of a URL's QR code. Linux links Debian's library; the
# Windows build compiles Debian's source package, unpacked by scripts/setup, with the cross compiler.
if(WIN32)
    set(ZANFER_QRCODEGEN_DIR "${PROJECT_SOURCE_DIR}/third_party/qr-code-generator" CACHE PATH
        "Unpacked QR Code generator 1.8 source tree")
    if(NOT EXISTS "${ZANFER_QRCODEGEN_DIR}/cpp/qrcodegen.hpp")
        message(FATAL_ERROR "QR Code generator source not found in ${ZANFER_QRCODEGEN_DIR}: run scripts/setup")
    endif()
    add_library(zanfer_qrcodegen STATIC "${ZANFER_QRCODEGEN_DIR}/cpp/qrcodegen.cpp")
    target_include_directories(zanfer_qrcodegen SYSTEM PUBLIC "${ZANFER_QRCODEGEN_DIR}/cpp")
    # Third-party code: its warnings are not printed.
    target_compile_options(zanfer_qrcodegen PRIVATE -w)
    set_target_properties(zanfer_qrcodegen PROPERTIES UNITY_BUILD OFF)
else()
    pkg_check_modules(QRCODEGEN REQUIRED IMPORTED_TARGET qrcodegencpp)
    add_library(zanfer_qrcodegen INTERFACE)
    target_link_libraries(zanfer_qrcodegen INTERFACE PkgConfig::QRCODEGEN)
endif()
