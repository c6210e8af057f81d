# Dear ImGui, built from Debian's source package (unpacked by scripts/setup) with the project's own
# configuration header. Third-party code: compiled without the project's warning flags.
set(ZANFER_IMGUI_DIR "${PROJECT_SOURCE_DIR}/third_party/imgui" CACHE PATH "Unpacked Dear ImGui 1.86 source tree")
if(NOT EXISTS "${ZANFER_IMGUI_DIR}/imgui.h")
    message(FATAL_ERROR "Dear ImGui source not found in ${ZANFER_IMGUI_DIR}: run scripts/setup")
endif()

# The project's changes to the backends (cmake/patches/imgui), which scripts/setup applies to the unpacked tree
# through cmake/patch_tree.sh. A tree that setup has not patched with these very patches (unpacked before they
# came, or before one changed) has its backends copied into the build tree and patched there, until setup runs.
set(ZANFER_IMGUI_PATCHES "${PROJECT_SOURCE_DIR}/cmake/patches/imgui")
file(GLOB imgui_patches "${ZANFER_IMGUI_PATCHES}/*.patch")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${imgui_patches})

# Whether `tree` was given exactly the patches of the project's folder.
function(zanfer_imgui_has_patches tree result)
    file(GLOB given "${tree}/.zanfer-patches/*.patch")
    set(same FALSE)
    list(LENGTH given given_count)
    list(LENGTH imgui_patches wanted_count)
    if(given_count EQUAL wanted_count)
        set(same TRUE)
        foreach(patch_file IN LISTS imgui_patches)
            get_filename_component(name "${patch_file}" NAME)
            if(NOT EXISTS "${tree}/.zanfer-patches/${name}")
                set(same FALSE)
                break()
            endif()
            file(SHA256 "${patch_file}" wanted)
            file(SHA256 "${tree}/.zanfer-patches/${name}" had)
            if(NOT wanted STREQUAL had)
                set(same FALSE)
                break()
            endif()
        endforeach()
    endif()
    set(${result} ${same} PARENT_SCOPE)
endfunction()

zanfer_imgui_has_patches("${ZANFER_IMGUI_DIR}" imgui_patched)
if(imgui_patched)
    set(ZANFER_IMGUI_BACKENDS "${ZANFER_IMGUI_DIR}/backends")
else()
    # The patches touch the backends alone; the copy keeps what the tree was given, which the script takes out
    # first. Made once and patched again only when the patches change, so a new configure rebuilds nothing.
    set(copy "${CMAKE_BINARY_DIR}/imgui-patched")
    if(NOT EXISTS "${copy}/backends")
        file(COPY "${ZANFER_IMGUI_DIR}/backends" DESTINATION "${copy}")
        if(EXISTS "${ZANFER_IMGUI_DIR}/.zanfer-patches")
            file(COPY "${ZANFER_IMGUI_DIR}/.zanfer-patches" DESTINATION "${copy}")
        endif()
    endif()
    execute_process(COMMAND "${PROJECT_SOURCE_DIR}/cmake/patch_tree.sh" "${copy}" "${ZANFER_IMGUI_PATCHES}"
                    COMMAND_ERROR_IS_FATAL ANY)
    set(ZANFER_IMGUI_BACKENDS "${copy}/backends")
    message(STATUS "Dear ImGui in ${ZANFER_IMGUI_DIR} lacks the project's patches (scripts/setup applies them): "
                   "its backends are patched in ${copy}")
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
    ${ZANFER_IMGUI_BACKENDS}/imgui_impl_win32.cpp ${ZANFER_IMGUI_BACKENDS}/imgui_impl_dx11.cpp
    ${ZANFER_IMGUI_BACKENDS}/imgui_impl_sdl.cpp ${ZANFER_IMGUI_BACKENDS}/imgui_impl_opengl3.cpp
    PROPERTIES COMPILE_OPTIONS -w)
set_target_properties(zanfer_imgui PROPERTIES UNITY_BUILD OFF)
target_include_directories(zanfer_imgui SYSTEM PUBLIC ${ZANFER_IMGUI_DIR} ${ZANFER_IMGUI_BACKENDS}
                           ${ZANFER_IMGUI_DIR}/misc/cpp)
target_include_directories(zanfer_imgui PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(zanfer_imgui PUBLIC IMGUI_USER_CONFIG="gui/shell/imgui_config.h")

if(WIN32)
    # The input method's composition window follows the text cursor (Japanese input); ImGui leaves this off for
    # compilers other than Microsoft's.
    target_compile_definitions(zanfer_imgui PUBLIC IMGUI_ENABLE_WIN32_DEFAULT_IME_FUNCTIONS)
    target_link_libraries(zanfer_imgui PUBLIC imm32)

    # ImGui's Win32 platform backend and its Direct3D 11 renderer. The renderer compiles its two small shaders at
    # start through d3dcompiler_47.dll, which every Windows 10 and 11 has.
    add_library(zanfer_imgui_backends STATIC
        ${ZANFER_IMGUI_BACKENDS}/imgui_impl_win32.cpp
        ${ZANFER_IMGUI_BACKENDS}/imgui_impl_dx11.cpp
    )
    set_target_properties(zanfer_imgui_backends PROPERTIES UNITY_BUILD OFF)
    # No gamepad: the window needs none, and the backend would load XInput by bare name at start.
    target_compile_definitions(zanfer_imgui_backends PRIVATE IMGUI_IMPL_WIN32_DISABLE_GAMEPAD)
    # dwmapi: the Win32 backend's transparency helper, unused but linked with the rest of its file. All three
    # system DLLs are delay-loaded (delay_load.cmake).
    target_link_libraries(zanfer_imgui_backends PUBLIC zanfer_imgui zanfer::delay_d3d11 zanfer::delay_d3dcompiler
                                                       gdi32 zanfer::delay_dwmapi)
endif()
