# What `cmake --install` puts in place on Linux: the executable in bin/, its desktop entry, the file managers'
# "upload these files" entries (a Dolphin service menu, a Nemo action), its icon in the hicolor
# theme at the usual sizes (drawn by tools/icon/draw_icon.py, the window icon's own drawing), the AppStream
# metainfo, the manual page, the copyright and changelog that a Debian package carries, and the mark that makes
# the program an installed copy.
#
#   zanfer_linux_install(target)
include(GNUInstallDirs)
find_program(ZANFER_PYTHON NAMES python3 REQUIRED)
find_program(ZANFER_GZIP NAMES gzip REQUIRED)

# Placeholders, like ZANFER_DEFAULT_DOMAIN, for a release to set: where the project lives (its home page and the
# screenshot the software centres show) and the AppStream component's reverse-DNS name.
set(ZANFER_PROJECT_URL "https://zanfer.example/uploader" CACHE STRING "The project's home page")
set(ZANFER_APPSTREAM_ID "example.zanfer.Uploader" CACHE STRING "AppStream component ID (reverse DNS)")
set(ZANFER_ICON_SIZES 16 22 24 32 48 64 128 256)

function(zanfer_linux_install target)
    set(source "${PROJECT_SOURCE_DIR}/src/app/linux")
    set(dir "${CMAKE_BINARY_DIR}/generated/linux")
    set(draw "${PROJECT_SOURCE_DIR}/tools/icon/draw_icon.py")
    set(outputs)

    foreach(size IN LISTS ZANFER_ICON_SIZES)
        set(icon "${dir}/icons/${size}x${size}/zanfer-uploader.png")
        add_custom_command(
            OUTPUT "${icon}"
            COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}/icons/${size}x${size}"
            COMMAND ${ZANFER_PYTHON} "${draw}" "${icon}" ${size}
            DEPENDS "${draw}"
            COMMENT "Drawing the ${size} px icon"
            VERBATIM)
        list(APPEND outputs "${icon}")
        install(FILES "${icon}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
    endforeach()

    # The manual page and the changelog with the project's version and release date; the changelog dates its
    # entry as Debian's do (RFC 5322), at nine in the morning.
    execute_process(
        COMMAND ${ZANFER_PYTHON} -c
                "import datetime, email.utils, sys; day = datetime.date.fromisoformat(sys.argv[1]); print(email.utils.format_datetime(datetime.datetime(day.year, day.month, day.day, 9, tzinfo=datetime.timezone.utc)))"
                "${ZANFER_RELEASE_DATE}"
        OUTPUT_VARIABLE ZANFER_CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    # Compressed as Debian wants them: best compression, no name or time stamp inside.
    foreach(name zanfer-uploader.1 changelog)
        configure_file("${source}/${name}.in" "${dir}/${name}" @ONLY)
        add_custom_command(
            OUTPUT "${dir}/${name}.gz"
            COMMAND ${ZANFER_GZIP} -9 -n -c "${dir}/${name}" > "${dir}/${name}.gz"
            DEPENDS "${dir}/${name}"
            COMMENT "Compressing ${name}")
        list(APPEND outputs "${dir}/${name}.gz")
    endforeach()
    add_custom_target(zanfer-linux-data ALL DEPENDS ${outputs})

    set(metainfo "${dir}/${ZANFER_APPSTREAM_ID}.metainfo.xml")
    configure_file("${source}/zanfer-uploader.metainfo.xml.in" "${metainfo}" @ONLY)

    install(TARGETS ${target} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
    install(FILES "${source}/zanfer-uploader.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
    # The file managers' context menus upload the selected files through the console face. The main desktop entry
    # names no MIME types: the program must never become what a double click on a file opens (and uploads).
    install(FILES "${source}/zanfer-uploader-dolphin.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/kio/servicemenus")
    install(FILES "${source}/zanfer-uploader.nemo_action" DESTINATION "${CMAKE_INSTALL_DATADIR}/nemo/actions")
    install(FILES "${metainfo}" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
    install(FILES "${dir}/zanfer-uploader.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
    install(FILES "${source}/copyright" "${dir}/changelog.gz"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/zanfer-uploader")
    # Tells the installed program that it is one (src/core/CMakeLists.txt compiles its place in): it keeps its
    # settings in each user's folder, never beside itself.
    install(FILES "${source}/installed" DESTINATION "${CMAKE_INSTALL_DATADIR}/zanfer-uploader")
endfunction()
