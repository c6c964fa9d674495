# The Windows release: a ZIP with the four executables and a short note on
# how to run them (cmake --build --preset windows --target package).
install(TARGETS glificatore cerchiometro ripassatore saluton RUNTIME DESTINATION .)

# The note has Windows line ends, whatever the checkout has.
file(READ ${PROJECT_SOURCE_DIR}/packaging/windows/LEGGIMI.txt qf_note)
string(REPLACE "\r\n" "\n" qf_note "${qf_note}")
string(REPLACE "\n" "\r\n" qf_note "${qf_note}")
file(WRITE ${CMAKE_BINARY_DIR}/LEGGIMI.txt "${qf_note}")
install(FILES ${CMAKE_BINARY_DIR}/LEGGIMI.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME quattro-programmi)
if(PROJECT_VERSION)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
else()
  set(CPACK_PACKAGE_VERSION 1.0.0)
endif()
set(CPACK_SYSTEM_NAME win64)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
