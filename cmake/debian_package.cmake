# The Debian package that `cpack` makes of what `cmake --install` puts in place (scripts/package):
# zanfer-uploader_<version>_<arch>.deb, its library dependencies read from the executable by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zanfer-uploader)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Zanfer Uploader developers")
set(CPACK_PACKAGE_CONTACT "Zanfer Uploader developers <uploader@zanfer.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client for the Zanfer file-sharing service")
set(CPACK_PACKAGE_DESCRIPTION "Uploads files to a Zanfer file-sharing service and puts each download URL on
the clipboard. With an API key the window also shows the account's quota and
files, whose comment, download password and IP allow-list can be edited, and
which can be deleted. Files dropped on the launcher, or named on the command
line, are uploaded with a text progress bar in a terminal.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ZANFER_PROJECT_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The Japanese font the window draws with, a Thai font for Thai file names (fontconfig finds it), the helpers it
# hands work to (the clipboard, the file picker), and the notification that carries the summary of files dropped on
# the launcher where no terminal window can be had.
# xdg-utils (the link opener, which every Debian desktop brings already) is only suggested: its recommendations
# recommend x-terminal-emulator, so on a bare system apt would pick some terminal for the launcher's runs, not the
# desktop's own. The terminal is the desktop's business too.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, fonts-thai-tlwg, xclip | xsel | wl-clipboard, zenity | kdialog, libnotify-bin")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xdg-utils, x-terminal-emulator")

include(CPack)
