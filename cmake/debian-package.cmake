# The Debian package, made by CPack from the install rules:
#   cmake --build --preset package --target package
# writes <build>/quattro-programmi_<version>_<architecture>.deb. The
# architecture is the build machine's (dpkg --print-architecture), and the
# dependencies are computed from the programs by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${QF_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the authors")
set(CPACK_PACKAGE_CONTACT ${QF_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small Italian console programs: glyph hex codec, pi digits")
set(CPACK_PACKAGE_DESCRIPTION
    "Four small interactive console programs with Italian dialogue:
glificatore turns any file into glyph hex text that can stand inside an
HTML page, and back; cerchiometro computes thousands of digits of pi;
ripassatore and saluton show 128-bit floating-point values in their
shortest exact decimal form.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QF_PACKAGE_MAINTAINER})
include(CPack)
