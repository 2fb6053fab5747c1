# The hardening Debian builds its packages with, asked of dpkg-buildflags
# (hardening=+all): stack protector, Fortify, format checks, RELRO, BIND_NOW,
# and PIE. Every build gets them, so the programs tested are the programs
# packaged; the optimisation and debug levels stay the build type's.
option(VOREL_HARDENING "Build with Debian's hardening flags (dpkg-buildflags, hardening=+all)" ON)
if(NOT VOREL_HARDENING)
  return()
endif()

find_program(VOREL_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT VOREL_DPKG_BUILDFLAGS)
  message(FATAL_ERROR "dpkg-buildflags (package dpkg-dev) is needed for the hardening flags; or configure with -DVOREL_HARDENING=OFF")
endif()

function(vorel_dpkg_buildflags kind out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${VOREL_DPKG_BUILDFLAGS} --get ${kind}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed: ${result}")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  # -O and -g belong to the build type; the path map only to a package build.
  list(FILTER flags EXCLUDE REGEX "^-(O.*|g.*|ffile-prefix-map=.*|fdebug-prefix-map=.*)$")
  set(${out} "${flags}" PARENT_SCOPE)
endfunction()

vorel_dpkg_buildflags(CPPFLAGS cppflags)
vorel_dpkg_buildflags(CXXFLAGS cxxflags)
vorel_dpkg_buildflags(LDFLAGS ldflags)

# Fortify needs the optimiser (without it glibc warns at every file), and it
# would hide faults from the sanitizers.
string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
if(NOT build_type MATCHES "^(RELEASE|RELWITHDEBINFO|MINSIZEREL)$" OR NOT VOREL_SANITIZE STREQUAL "")
  list(FILTER cppflags EXCLUDE REGEX "^-D_FORTIFY_SOURCE")
endif()

add_compile_options(${cppflags} ${cxxflags})
add_link_options(${ldflags})

include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
