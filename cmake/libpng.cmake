# libpng, which writes a screenshot's PNG. Linux links Debian's library; the Windows build compiles Debian's source
# package, unpacked by scripts/setup, with the cross compiler, so that both systems write their pictures with the
# same encoder and the same settings. Its configuration header is the one the source ships ready-made for builds
# without its configure step (scripts/pnglibconf.h.prebuilt): the library's default features, no
# processor-specific code.
if(WIN32)
    set(ZANFER_LIBPNG_DIR "${PROJECT_SOURCE_DIR}/third_party/libpng" CACHE PATH "Unpacked libpng 1.6 source tree")
    if(NOT EXISTS "${ZANFER_LIBPNG_DIR}/png.h")
        message(FATAL_ERROR "libpng source not found in ${ZANFER_LIBPNG_DIR}: run scripts/setup")
    endif()
    configure_file("${ZANFER_LIBPNG_DIR}/scripts/pnglibconf.h.prebuilt" "${CMAKE_BINARY_DIR}/libpng/pnglibconf.h"
                   COPYONLY)
    add_library(zanfer_libpng STATIC
        ${ZANFER_LIBPNG_DIR}/png.c
        ${ZANFER_LIBPNG_DIR}/pngerror.c
        ${ZANFER_LIBPNG_DIR}/pngget.c
        ${ZANFER_LIBPNG_DIR}/pngmem.c
        ${ZANFER_LIBPNG_DIR}/pngset.c
        ${ZANFER_LIBPNG_DIR}/pngtrans.c
        ${ZANFER_LIBPNG_DIR}/pngwio.c
        ${ZANFER_LIBPNG_DIR}/pngwrite.c
        ${ZANFER_LIBPNG_DIR}/pngwtran.c
        ${ZANFER_LIBPNG_DIR}/pngwutil.c
        # The reading half, which the library's common code refers to.
        ${ZANFER_LIBPNG_DIR}/pngpread.c
        ${ZANFER_LIBPNG_DIR}/pngread.c
        ${ZANFER_LIBPNG_DIR}/pngrio.c
        ${ZANFER_LIBPNG_DIR}/pngrtran.c
        ${ZANFER_LIBPNG_DIR}/pngrutil.c
    )
    target_include_directories(zanfer_libpng SYSTEM PUBLIC "${ZANFER_LIBPNG_DIR}" "${CMAKE_BINARY_DIR}/libpng")
    set(ZLIB_USE_STATIC_LIBS ON)
    find_package(ZLIB REQUIRED)
    target_link_libraries(zanfer_libpng PUBLIC ZLIB::ZLIB)
    # Third-party code: its warnings are not printed.
    target_compile_options(zanfer_libpng PRIVATE -w)
    set_target_properties(zanfer_libpng PROPERTIES UNITY_BUILD OFF)
else()
    pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
    add_library(zanfer_libpng INTERFACE)
    target_link_libraries(zanfer_libpng INTERFACE PkgConfig::LIBPNG)
endif()
