# The Debian package, built with Debian's own tools from the install rules:
#   cmake --build --preset package --target package
# writes <build>/quattro-programmi_<version>_<architecture>.deb, for the
# architecture the programs are built for (amd64, or arm64 from the cross
# compiler). cmake/build-deb does the work: it installs into a staging root,
# strips the programs, computes Depends with dpkg-shlibdeps against that
# architecture's libraries, writes the control file with dpkg-gencontrol
# (from debian/control and the changelog made here) and builds the archive
# with dpkg-deb. The package is the same bytes from every build of one
# commit: see cmake/build-deb.
find_program(QF_DPKG_DEB dpkg-deb)
if(NOT QF_DPKG_DEB OR NOT QF_DEB_HOST_ARCH)
  return()
endif()

set(QF_DEBIAN_DIR ${CMAKE_BINARY_DIR}/debian)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian-control.in ${QF_DEBIAN_DIR}/control @ONLY)
configure_file(${CMAKE_BINARY_DIR}/changelog ${QF_DEBIAN_DIR}/changelog COPYONLY)

# A build folder made when CPack built the package keeps CPack's settings,
# which would claim the target name `package`.
file(REMOVE ${CMAKE_BINARY_DIR}/CPackConfig.cmake ${CMAKE_BINARY_DIR}/CPackSourceConfig.cmake)
add_custom_target(package
  COMMAND ${CMAKE_COMMAND} -E env QF_SOURCE_DIR=${PROJECT_SOURCE_DIR}
          QF_BUILD_DIR=${CMAKE_BINARY_DIR} QF_PACKAGE=${QF_PACKAGE_NAME}
          QF_DEB_HOST_ARCH=${QF_DEB_HOST_ARCH} QF_STRIP=${CMAKE_STRIP}
          bash ${CMAKE_CURRENT_LIST_DIR}/build-deb
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  VERBATIM)
add_dependencies(package glificatore cerchiometro ripassatore saluton qf_docs)
