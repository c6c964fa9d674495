# The Windows build (cross-built with mingw-w64, see mingw-w64-x86_64.cmake):
# statically linked executables that run alone, the UTF-8 manifest in every
# executable, and Wine as the emulator that runs the cross-built tests here.

# Each .exe carries its C and C++ runtimes and the thread library: it runs on
# a clean Windows with nothing beside it.
add_link_options(-static -static-libgcc -static-libstdc++)
# No link time in the executables' headers, so that two builds of one commit
# give the same bytes.
add_link_options(-Wl,--no-insert-timestamp)
# The Windows ABI keeps the stack 16-byte aligned, which GCC does not realign
# for the wider vector registers it spills; unaligned moves are as fast on
# the processors that have them and never fault.
add_compile_options(-Wa,-muse-unaligned-vector-move)

# The manifest (UTF-8 as the active code page) goes into every executable
# made from here on; static libraries that get it never pull it in.
enable_language(RC)
add_library(qf_manifest OBJECT ${PROJECT_SOURCE_DIR}/support/os/windows/utf8.rc)
link_libraries(qf_manifest)

# Wine runs the cross-built tests on this machine: headless, quiet, with its
# own prefix inside the build folder.
if(CMAKE_CROSSCOMPILING)
  find_program(QF_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
  find_program(QF_WINESERVER NAMES wineserver64 wineserver PATHS /usr/lib/wine
               NO_CMAKE_FIND_ROOT_PATH)
  if(QF_WINE)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/wine-run.in ${CMAKE_BINARY_DIR}/wine-run
                   @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                   GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
  endif()
endif()
