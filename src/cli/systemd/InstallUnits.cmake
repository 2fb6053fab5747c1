# Installs the beacon's units with ExecStart at the vorel-cli of this very
# install: the prefix is known only now (cpack installs under /usr, a user's
# `cmake --install build --prefix DIR` under DIR).
#
# Set by the install(CODE) that includes this file: VOREL_UNIT_TEMPLATES (the
# folder of the .in files), VOREL_UNIT_STAGING (a folder of the build for the
# filled-in copies), VOREL_CLI_BINDIR, VOREL_INSTALL_UNITDIR (empty: chosen
# from the prefix) and VOREL_SYSTEMD_SYSTEM_UNIT_DIR (the system's own
# folder for units, from systemd.pc).

set(unit_dir "${VOREL_INSTALL_UNITDIR}")
if(unit_dir STREQUAL "")
  if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(unit_dir "${VOREL_SYSTEMD_SYSTEM_UNIT_DIR}")
  elseif(CMAKE_INSTALL_PREFIX STREQUAL "/usr/local")
    set(unit_dir /usr/local/lib/systemd/system)
  else()
    # A system service (a dynamic user in group dialout, /var/lib/vorel) has
    # no place under a user's prefix, and systemd would not look there.
    message(STATUS "Left out: the beacon's systemd units (systemd reads no system units under ${CMAKE_INSTALL_PREFIX})")
    return()
  endif()
endif()

if(IS_ABSOLUTE "${VOREL_CLI_BINDIR}")
  set(VOREL_CLI "${VOREL_CLI_BINDIR}/vorel-cli")
else()
  set(VOREL_CLI "${CMAKE_INSTALL_PREFIX}/${VOREL_CLI_BINDIR}/vorel-cli")
endif()
foreach(unit vorel-beacon.service vorel-beacon@.service)
  configure_file("${VOREL_UNIT_TEMPLATES}/${unit}.in" "${VOREL_UNIT_STAGING}/${unit}" @ONLY)
  file(INSTALL "${VOREL_UNIT_STAGING}/${unit}" DESTINATION "${unit_dir}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
