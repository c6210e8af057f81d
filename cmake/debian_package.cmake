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
# The Japanese font the window draws with, a Thai font for Thai file names (fontconfig finds it), and the helpers it hands work to: the clipboard, the file picker, the
# browser; then the terminal and notifications for files dropped on the launcher.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, fonts-thai-tlwg, xclip | xsel | wl-clipboard, zenity | kdialog, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "x-terminal-emulator, libnotify-bin")

include(CPack)
