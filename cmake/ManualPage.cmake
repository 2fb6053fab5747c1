# A program's manual page, made by help2man from its --help and --version at
# build time, so it says what the program says; installed gzipped, as man
# and Debian expect it.
find_program(VOREL_HELP2MAN help2man REQUIRED)
find_program(VOREL_GZIP gzip REQUIRED)

# The sections --help does not have (SEE ALSO, ...) come from <target>.h2m beside the CMakeLists.txt.
function(vorel_manual_page target description)
  set(page ${CMAKE_CURRENT_BINARY_DIR}/${target}.1)
  set(sections ${CMAKE_CURRENT_SOURCE_DIR}/${target}.h2m)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${VOREL_HELP2MAN} --no-info --section=1 --name=${description} --include=${sections} --output=${page}
            $<TARGET_FILE:${target}>
    COMMAND ${VOREL_GZIP} -9nf ${page}
    DEPENDS ${target} ${sections}
    COMMENT "Manual page of ${target}"
    VERBATIM)
  add_custom_target(${target}-manual ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
