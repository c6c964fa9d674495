# The Windows release: a ZIP with the four executables and a short note on
# how to run them (cmake --build --preset windows --target package writes
# <build>/package/quattro-programmi-<version>-win64.zip; it needs zip).
install(TARGETS glificatore cerchiometro ripassatore saluton RUNTIME DESTINATION .)

# The note has Windows line ends, whatever the checkout has.
file(READ ${PROJECT_SOURCE_DIR}/packaging/windows/LEGGIMI.txt qf_note)
string(REPLACE "\r\n" "\n" qf_note "${qf_note}")
string(REPLACE "\n" "\r\n" qf_note "${qf_note}")
file(WRITE ${CMAKE_BINARY_DIR}/LEGGIMI.txt "${qf_note}")
install(FILES ${CMAKE_BINARY_DIR}/LEGGIMI.txt DESTINATION .)

# The ZIP itself: cmake/build-zip, the same bytes from every build of one
# commit. Its one folder is named for the version, as the ZIP is.
set(qf_zip_version 1.0.0)
if(PROJECT_VERSION)
  set(qf_zip_version ${PROJECT_VERSION})
endif()
find_program(QF_ZIP zip)
if(QF_ZIP)
  # A build folder made when CPack built the ZIP keeps CPack's settings,
  # which would claim the target name `package`.
  file(REMOVE ${CMAKE_BINARY_DIR}/CPackConfig.cmake ${CMAKE_BINARY_DIR}/CPackSourceConfig.cmake)
  add_custom_target(package
    COMMAND ${CMAKE_COMMAND} -E env QF_SOURCE_DIR=${PROJECT_SOURCE_DIR}
            QF_BUILD_DIR=${CMAKE_BINARY_DIR} QF_ZIP_NAME=${QF_PACKAGE_NAME}-${qf_zip_version}-win64
            bash ${CMAKE_CURRENT_LIST_DIR}/build-zip
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    VERBATIM)
  add_dependencies(package glificatore cerchiometro ripassatore saluton)
endif()
