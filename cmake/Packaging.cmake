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

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's faces, and the X11 platform plugin that Qt loads when it starts.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-extra, fonts-symbola, qt6-qpa-plugins")

include(CPack)
