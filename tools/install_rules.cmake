# cmake --install: the programs on PATH under names that shadow no system command, each with
# its manual page. The two programs' targets are made elsewhere; the rules for them are added
# once the whole project has been read, and only for targets that exist.
include(GNUInstallDirs)

install(PROGRAMS $<TARGET_FILE:sammeldisk_catalog> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME sammeldisk-catalog)
install(PROGRAMS $<TARGET_FILE:sammeldisk_pack> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME sammeldisk-pack)
install(FILES ${PROJECT_SOURCE_DIR}/man/sammeldisk-catalog.1 ${PROJECT_SOURCE_DIR}/man/sammeldisk-pack.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

function(sammeldisk_install_program target name)
  if(TARGET ${target})
    install(PROGRAMS $<TARGET_FILE:${target}> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME ${name})
    install(FILES ${PROJECT_SOURCE_DIR}/man/${name}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  else()
    message(STATUS "Not installing ${name}: target ${target} is not built")
  endif()
endfunction()

function(sammeldisk_install_programs)
  include(GNUInstallDirs)  # this runs in the top directory's scope
  sammeldisk_install_program(sammeldisk_install sammeldisk-install)
  sammeldisk_install_program(sammeldisk_start sammeldisk-start)
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL sammeldisk_install_programs)
