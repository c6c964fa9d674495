# The Debian architecture the build makes programs for, and, for the package
# presets (QF_DPKG_BUILDFLAGS), the compiler and linker flags Debian builds its
# packages with.
#
# QF_DEB_HOST_ARCH: amd64, arm64, ... from the compiler's target (the cross
# compiler's for a cross build), as dpkg-architecture names it.
#
# The flags come from dpkg-buildflags for that architecture, as debhelper
# hands them to a CMake build: CPPFLAGS and CXXFLAGS before the project's
# own, LDFLAGS with the linker's. The user's CXXFLAGS, CPPFLAGS or LDFLAGS,
# when set, take the place of dpkg-buildflags' value, as in any Debian build;
# DEB_BUILD_OPTIONS and the DEB_<flag>_SET/APPEND/STRIP variables act through
# dpkg-buildflags itself. The package asks for every hardening feature
# (DEB_BUILD_MAINT_OPTIONS=hardening=+all: bind-now too), and where the
# installed dpkg does not know stack-clash protection and branch protection
# yet (before dpkg 1.22), asks for them by name.
#
# The optimization level stays the build type's (-O3 in Release), after
# dpkg-buildflags' -O2: the pi kernels run far slower at -O2. With
# DEB_BUILD_OPTIONS=noopt the build type adds none, so -O0 from
# dpkg-buildflags holds.
#
# Build paths are mapped to "." in what the compiler records (file names of
# assertions, the debug information the build-id is computed over), so the
# programs are the same bytes whatever folder they were built in.
option(QF_DPKG_BUILDFLAGS "Compiler and linker flags from dpkg-buildflags, as Debian packages"
       OFF)

find_program(QF_DPKG_ARCHITECTURE dpkg-architecture)
if(NOT WIN32 AND QF_DPKG_ARCHITECTURE AND CMAKE_CXX_LIBRARY_ARCHITECTURE)
  execute_process(COMMAND ${QF_DPKG_ARCHITECTURE} -t ${CMAKE_CXX_LIBRARY_ARCHITECTURE}
                          -qDEB_HOST_ARCH
                  OUTPUT_VARIABLE QF_DEB_HOST_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()

if(QF_DPKG_BUILDFLAGS)
  find_program(QF_DPKG_BUILDFLAGS_PROGRAM dpkg-buildflags REQUIRED)
  if(NOT QF_DEB_HOST_ARCH)
    message(FATAL_ERROR "dpkg-architecture cannot name the architecture of "
                        "${CMAKE_CXX_LIBRARY_ARCHITECTURE}")
  endif()

  # Stack-clash and branch protection, asked for by name where dpkg-buildflags
  # has no feature for them yet.
  set(qf_maint_append "")
  execute_process(COMMAND ${QF_DPKG_BUILDFLAGS_PROGRAM} --query-features hardening
                  OUTPUT_VARIABLE qf_features ERROR_QUIET)
  if(NOT qf_features MATCHES "Feature: stackclash")
    string(APPEND qf_maint_append " -fstack-clash-protection")
  endif()
  if(NOT qf_features MATCHES "Feature: branch")
    if(QF_DEB_HOST_ARCH STREQUAL "amd64")
      string(APPEND qf_maint_append " -fcf-protection")
    elseif(QF_DEB_HOST_ARCH STREQUAL "arm64")
      string(APPEND qf_maint_append " -mbranch-protection=standard")
    endif()
  endif()
  string(STRIP "${qf_maint_append}" qf_maint_append)

  # qf_dpkg_flag(flag var): the value of `flag` for the package in `var`.
  function(qf_dpkg_flag flag var)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_HOST_ARCH=${QF_DEB_HOST_ARCH}
              DEB_BUILD_MAINT_OPTIONS=hardening=+all
              "DEB_CXXFLAGS_MAINT_APPEND=${qf_maint_append}"
              ${QF_DPKG_BUILDFLAGS_PROGRAM} --get ${flag}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE
      COMMAND_ERROR_IS_FATAL ANY)
    set(${var} "${value}" PARENT_SCOPE)
  endfunction()

  # CMake has already taken the user's CXXFLAGS and LDFLAGS from the
  # environment; dpkg-buildflags' value stands only where the user set none.
  set(qf_flags "")
  if(DEFINED ENV{CPPFLAGS})
    set(qf_flags "$ENV{CPPFLAGS}")
  else()
    qf_dpkg_flag(CPPFLAGS qf_flags)
  endif()
  if(NOT DEFINED ENV{CXXFLAGS})
    qf_dpkg_flag(CXXFLAGS qf_cxxflags)
    string(APPEND qf_flags " ${qf_cxxflags}")
  endif()
  string(STRIP "${qf_flags} ${CMAKE_CXX_FLAGS}" CMAKE_CXX_FLAGS)
  if(NOT DEFINED ENV{LDFLAGS})
    qf_dpkg_flag(LDFLAGS qf_ldflags)
    string(STRIP "${qf_ldflags} ${CMAKE_EXE_LINKER_FLAGS}" CMAKE_EXE_LINKER_FLAGS)
  endif()

  if("$ENV{DEB_BUILD_OPTIONS}" MATCHES "(^|[ ,])noopt($|[ ,])")
    string(REGEX REPLACE "-O[0-9s]*" "" CMAKE_CXX_FLAGS_RELEASE "${CMAKE_CXX_FLAGS_RELEASE}")
  endif()

  add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
                      -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)
endif()
