# The Debian package, made from the install rules by `cpack -G DEB` in the build folder:
# zentravo_<version>_<architecture>.deb, installing under /usr. The libraries it needs
# are found by dpkg-shlibdeps from the program itself; the packages it loads at run time
# without linking them are named here.
set(CPACK_PACKAGE_NAME zentravo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Zentravo maintainers")
set(CPACK_PACKAGE_CONTACT "Zentravo maintainers <maintainers@zentravo.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION [=[
Zentravo is a small one-window program that enciphers and deciphers one line
of text. Every character is shifted by its own key value, taken in turn from a
key file of little-endian signed 32-bit values, and folded back into the
character codes 32 to 251. Zentravo only reads key files; it never writes one.]=])
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Every file of the package is stamped with the sources' date (Reproducible.cmake), which
# the configure step fixed, rather than with the time cpack runs.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/CPackSourceDate.cmake
     CONTENT "set(ENV{SOURCE_DATE_EPOCH} @ZENTRAVO_SOURCE_DATE_EPOCH@)\n" @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackSourceDate.cmake)
# The members of the .deb get one mode, whatever the umask.
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebianArchiveModes.cmake)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's faces, and the X11 platform plugin that Qt loads when it starts. A
# Wayland session runs the window through XWayland, where its designed place holds;
# with qt6-wayland installed, Qt speaks Wayland instead (see the README).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-extra, fonts-symbola, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-wayland")

include(CPack)
