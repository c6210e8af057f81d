# Dear ImGui, built from Debian's source package (unpacked by scripts/setup) with the project's own
# configuration header. Third-party code: compiled without the project's warning flags.
set(ZANFER_IMGUI_DIR "${PROJECT_SOURCE_DIR}/third_party/imgui" CACHE PATH "Unpacked Dear ImGui 1.86 source tree")
if(NOT EXISTS "${ZANFER_IMGUI_DIR}/imgui.h")
    message(FATAL_ERROR "Dear ImGui source not found in ${ZANFER_IMGUI_DIR}: run scripts/setup")
endif()

add_library(zanfer_imgui STATIC
    ${ZANFER_IMGUI_DIR}/imgui.cpp
    ${ZANFER_IMGUI_DIR}/imgui_draw.cpp
    ${ZANFER_IMGUI_DIR}/imgui_tables.cpp
    ${ZANFER_IMGUI_DIR}/imgui_widgets.cpp
    # InputText bound to std::string.
    ${ZANFER_IMGUI_DIR}/misc/cpp/imgui_stdlib.cpp
    # The item hooks that IMGUI_ENABLE_TEST_ENGINE makes ImGui call: they must come with the library, or an
    # executable that never names them (the program itself) has ImGui's references unresolved.
    ${PROJECT_SOURCE_DIR}/src/gui/shell/item_hooks.cpp
)
# Its own warnings (C++20 deprecations among them, and whatever another compiler finds) are its authors' business:
# none is printed, so that a build's output shows only the project's.
set_source_files_properties(
    ${ZANFER_IMGUI_DIR}/imgui.cpp ${ZANFER_IMGUI_DIR}/imgui_draw.cpp ${ZANFER_IMGUI_DIR}/imgui_tables.cpp
    ${ZANFER_IMGUI_DIR}/imgui_widgets.cpp ${ZANFER_IMGUI_DIR}/misc/cpp/imgui_stdlib.cpp
    ${ZANFER_IMGUI_DIR}/backends/imgui_impl_win32.cpp ${ZANFER_IMGUI_DIR}/backends/imgui_impl_sdl.cpp
    PROPERTIES COMPILE_OPTIONS -w)
set_target_properties(zanfer_imgui PROPERTIES UNITY_BUILD OFF)
target_include_directories(zanfer_imgui SYSTEM PUBLIC ${ZANFER_IMGUI_DIR} ${ZANFER_IMGUI_DIR}/backends
                           ${ZANFER_IMGUI_DIR}/misc/cpp)
target_include_directories(zanfer_imgui PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(zanfer_imgui PUBLIC IMGUI_USER_CONFIG="gui/shell/imgui_config.h")

if(WIN32)
    # The input method's composition window follows the text cursor (Japanese input); ImGui leaves this off for
    # compilers other than Microsoft's.
    target_compile_definitions(zanfer_imgui PUBLIC IMGUI_ENABLE_WIN32_DEFAULT_IME_FUNCTIONS)
    target_link_libraries(zanfer_imgui PUBLIC imm32)

    # ImGui's Win32 platform backend and its Direct3D 11 renderer, the latter with the project's font texture
    # reload (see imgui_impl_dx11_build.cpp). The renderer compiles its two small shaders at start through
    # d3dcompiler_47.dll, which every Windows 10 and 11 has.
    add_library(zanfer_imgui_backends STATIC
        ${ZANFER_IMGUI_DIR}/backends/imgui_impl_win32.cpp
        ${PROJECT_SOURCE_DIR}/src/gui/shell/imgui_impl_dx11_build.cpp
    )
    set_target_properties(zanfer_imgui_backends PROPERTIES UNITY_BUILD OFF)
    # No gamepad: the window needs none, and the backend would load XInput by bare name at start.
    target_compile_definitions(zanfer_imgui_backends PRIVATE IMGUI_IMPL_WIN32_DISABLE_GAMEPAD)
    # dwmapi: the Win32 backend's transparency helper, unused but linked with the rest of its file. All three
    # system DLLs are delay-loaded (delay_load.cmake).
    target_link_libraries(zanfer_imgui_backends PUBLIC zanfer_imgui zanfer::delay_d3d11 zanfer::delay_d3dcompiler
                                                       gdi32 zanfer::delay_dwmapi)
endif()
