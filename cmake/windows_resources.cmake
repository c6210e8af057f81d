# The Windows executable's resources: the application icon (a 256 x 256 PNG image drawn by tools/icon/draw_icon.py,
# the window icon's own drawing), the version resource and the manifest; and the readme that scripts/build-windows
# packs beside the executable. The version in each is the project's.
#
#   zanfer_windows_resources(target)
enable_language(RC)
find_program(ZANFER_PYTHON NAMES python3 REQUIRED)

function(zanfer_windows_resources target)
    set(dir "${CMAKE_BINARY_DIR}/generated/windows")
    set(ZANFER_APP_ICON "${dir}/app_icon.ico")
    set(ZANFER_MANIFEST "${dir}/zanfer-uploader.manifest")
    configure_file("${PROJECT_SOURCE_DIR}/src/app/windows/zanfer-uploader.manifest.in" "${ZANFER_MANIFEST}" @ONLY)
    configure_file("${PROJECT_SOURCE_DIR}/src/app/windows/README.txt.in" "${dir}/README.txt" @ONLY)
    set(draw "${PROJECT_SOURCE_DIR}/tools/icon/draw_icon.py")
    add_custom_command(
        OUTPUT "${ZANFER_APP_ICON}"
        COMMAND ${ZANFER_PYTHON} "${draw}" --ico "${ZANFER_APP_ICON}" 256
        DEPENDS "${draw}"
        COMMENT "Drawing the application icon"
        VERBATIM)
    configure_file("${PROJECT_SOURCE_DIR}/src/app/windows/zanfer-uploader.rc.in" "${dir}/zanfer-uploader.rc" @ONLY)
    set_source_files_properties("${dir}/zanfer-uploader.rc" PROPERTIES
        OBJECT_DEPENDS "${ZANFER_APP_ICON};${ZANFER_MANIFEST}")
    target_sources(${target} PRIVATE "${dir}/zanfer-uploader.rc")
endfunction()
