# The per-user installer, zanfer-uploader-<major>.<minor>-setup.exe at the build tree's top, made by NSIS's makensis
# from src/app/windows/installer.nsi with the built executable, the installed mark and the application icon
# (cmake/windows_resources.cmake draws it). Without makensis (scripts/setup installs Debian's nsis) there is no
# installer, and its tests are not added.
#
#   zanfer_windows_installer(target)   sets ZANFER_INSTALLER in the caller's scope: the installer's path, or empty
find_program(ZANFER_MAKENSIS makensis)

function(zanfer_windows_installer target)
    set(ZANFER_INSTALLER "" PARENT_SCOPE)
    if(NOT ZANFER_MAKENSIS)
        message(WARNING "makensis not found (scripts/setup installs nsis): no Windows installer")
        return()
    endif()
    set(source "${PROJECT_SOURCE_DIR}/src/app/windows")
    set(installer "${PROJECT_BINARY_DIR}/zanfer-uploader-${ZANFER_SHOWN_VERSION}-setup.exe")
    set(strict)
    if(ZANFER_WERROR)
        set(strict -WX)
    endif()
    add_custom_command(
        OUTPUT "${installer}"
        COMMAND "${ZANFER_MAKENSIS}" -V2 ${strict} -INPUTCHARSET UTF8
                "-DVERSION=${ZANFER_SHOWN_VERSION}"
                "-DFILE_VERSION=${PROJECT_VERSION}.0"
                "-DEXECUTABLE=$<TARGET_FILE:${target}>"
                "-DMARK=${source}/installed.txt"
                "-DICON=${CMAKE_BINARY_DIR}/generated/windows/app_icon.ico"
                "-DOUTPUT=${installer}"
                "${source}/installer.nsi"
        DEPENDS ${target} "${source}/installer.nsi" "${source}/installed.txt"
                "${CMAKE_BINARY_DIR}/generated/windows/app_icon.ico"
        COMMENT "Making the Windows installer"
        VERBATIM)
    add_custom_target(zanfer-installer ALL DEPENDS "${installer}")
    set(ZANFER_INSTALLER "${installer}" PARENT_SCOPE)
endfunction()
