# What `cmake --install` puts in place, and so what the Debian package holds:
#   bin/                           the four programs
#   share/man/man1/                one manual page each (saluton's is a link
#                                  to ripassatore's: they are one program)
#   share/doc/quattro-programmi/   README.md, the licence as `copyright`, and
#                                  the package's changelog
# Tests, benchmarks and fuzz targets have no install rules.
#
# Manual pages and the changelog are compressed with `gzip -9n` (no name, no
# time stamp inside, so the bytes depend on the text alone), as Debian wants;
# without gzip they are installed as plain text.
include(GNUInstallDirs)

set(QF_PACKAGE_MAINTAINER "the authors <authors@quattro-programmi.example>"
    CACHE STRING "Maintainer named in the Debian package and its changelog")
set(QF_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${QF_PACKAGE_NAME})
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS glificatore cerchiometro ripassatore saluton
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

find_program(QF_GZIP gzip)
set(qf_docs_out ${CMAKE_BINARY_DIR}/docs)
file(MAKE_DIRECTORY ${qf_docs_out})
set(qf_suffix "")
if(QF_GZIP)
  set(qf_suffix .gz)
endif()

# qf_compressed(source name) copies `source` to <build>/docs/<name> and
# compresses it there; the file made is appended to qf_installed_docs.
set(qf_installed_docs "")
function(qf_compressed source name)
  set(out ${qf_docs_out}/${name}${qf_suffix})
  if(QF_GZIP)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E copy ${source} ${qf_docs_out}/${name}
      COMMAND ${QF_GZIP} -9nf ${qf_docs_out}/${name}
      DEPENDS ${source} VERBATIM)
  else()
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E copy ${source} ${out}
      DEPENDS ${source} VERBATIM)
  endif()
  set(qf_installed_docs ${qf_installed_docs} ${out} PARENT_SCOPE)
endfunction()

if(NOT WIN32)
  foreach(page glificatore cerchiometro ripassatore)
    qf_compressed(${PROJECT_SOURCE_DIR}/man/${page}.1 ${page}.1)
  endforeach()
  file(CREATE_LINK ripassatore.1${qf_suffix} ${qf_docs_out}/saluton.1${qf_suffix} SYMBOLIC)
  install(FILES ${qf_docs_out}/glificatore.1${qf_suffix} ${qf_docs_out}/cerchiometro.1${qf_suffix}
                ${qf_docs_out}/ripassatore.1${qf_suffix} ${qf_docs_out}/saluton.1${qf_suffix}
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# The changelog in Debian's format: the package is its own upstream (a
# version without a Debian revision), so it is named changelog, not
# changelog.Debian. It is made from CHANGELOG.md.
include(${CMAKE_CURRENT_LIST_DIR}/debian-changelog.cmake)
qf_debian_changelog(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${CMAKE_BINARY_DIR}/changelog)
qf_compressed(${CMAKE_BINARY_DIR}/changelog changelog)
add_custom_target(qf_docs ALL DEPENDS ${qf_installed_docs})

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${qf_docs_out}/changelog${qf_suffix}
        DESTINATION ${QF_DOC_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${QF_DOC_DIR} RENAME copyright)
