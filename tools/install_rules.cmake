# cmake --install, and the Debian package made from it: the programs on PATH under names that
# shadow no system command, each with its gzip-compressed manual page, and the sample
# collection's media. The programs' targets are made in several directories, so the rules are
# added once the whole project has been read, and only for targets that exist.
include(GNUInstallDirs)
find_program(GZIP_PROGRAM gzip REQUIRED)

# install(TARGETS) rather than the file, so that `cmake --install --strip` strips the program.
function(sammeldisk_install_program target)
  if(NOT TARGET ${target})
    message(STATUS "Not installing ${target}: it is not built")
    return()
  endif()
  get_target_property(name ${target} OUTPUT_NAME)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # Stripped as Debian strips: the compiler's version notes go too.
  if(CMAKE_OBJCOPY)
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${name}\"
                        COMMAND_ERROR_IS_FATAL ANY)
      endif()")
  endif()
  # -n leaves out the name and time, so the same page always gives the same bytes.
  set(page ${PROJECT_BINARY_DIR}/man/${name}.1.gz)
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND ${GZIP_PROGRAM} -9n -c ${PROJECT_SOURCE_DIR}/man/${name}.1 > ${page}
    DEPENDS ${PROJECT_SOURCE_DIR}/man/${name}.1
    COMMENT "Compressing the manual page ${name}.1")
  add_custom_target(${target}_manual ALL DEPENDS ${page})
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

# The sample medium, to copy and try the installer on. Its smenue.exe is the start-menu program
# itself: a copy of the one just installed, so that it is stripped when that one is. Its
# programs and archives are host programs, so the medium goes where a package keeps its
# architecture-dependent files, lib/sammeldisk/ (share/ is for files any machine can read).
function(sammeldisk_install_medium)
  set(destination lib/sammeldisk/medium)
  install(DIRECTORY ${PROJECT_BINARY_DIR}/medium/ DESTINATION ${destination} USE_SOURCE_PERMISSIONS
          PATTERN smenue.exe EXCLUDE)
  if(TARGET sammeldisk_start)
    get_target_property(start sammeldisk_start OUTPUT_NAME)
    install(CODE "
      file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${destination}\" TYPE PROGRAM RENAME smenue.exe
           FILES \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${start}\")")
  endif()
  # Where the DOS programs are built: the sample's DOS medium and its diskette image, the same
  # bytes on every machine.
  if(TARGET sammeldisk_medium_dos)
    install(DIRECTORY ${PROJECT_BINARY_DIR}/medium-dos/ DESTINATION ${CMAKE_INSTALL_DATADIR}/sammeldisk/medium-dos)
    install(FILES ${PROJECT_BINARY_DIR}/sammeldisk.img DESTINATION ${CMAKE_INSTALL_DATADIR}/sammeldisk)
  endif()
endfunction()

function(sammeldisk_install_rules)
  include(GNUInstallDirs)  # this runs in the top directory's scope
  foreach(target sammeldisk_install sammeldisk_start sammeldisk_catalog sammeldisk_pack sammeldisk_medium_tool
                 sammeldisk_dostext)
    sammeldisk_install_program(${target})
  endforeach()
  sammeldisk_install_medium()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL sammeldisk_install_rules)
