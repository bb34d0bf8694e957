# The Debian package: `cpack -G DEB` in the build directory makes sammeldisk_VERSION_ARCH.deb
# from the install rules, with the programs stripped, Depends worked out by dpkg-shlibdeps
# (dpkg-dev), the licence as the package's copyright file and the changelog beside it. The
# package test holds it to `lintian --pedantic`: no tag but those lintian-overrides explains.
include(GNUInstallDirs)

# The changelog in Debian's format. The version has no Debian revision, so the package is a
# native one, whose changelog is doc/sammeldisk/changelog.gz (changelog.Debian.gz is for a
# package of someone else's sources). Its newest entry is the version being built.
set(changelog ${PROJECT_SOURCE_DIR}/packaging/changelog)
file(STRINGS ${changelog} newest_entry LIMIT_COUNT 1)
if(NOT newest_entry MATCHES "^sammeldisk \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog's newest entry is not version ${PROJECT_VERSION}: ${newest_entry}")
endif()
find_program(GZIP_PROGRAM gzip REQUIRED)
set(compressed_changelog ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${compressed_changelog}
  COMMAND ${GZIP_PROGRAM} -9n -c ${changelog} > ${compressed_changelog}
  DEPENDS ${changelog}
  COMMENT "Compressing the changelog")
add_custom_target(sammeldisk_changelog ALL DEPENDS ${compressed_changelog})
install(FILES ${compressed_changelog} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/sammeldisk)

# The licence in Debian's machine-readable copyright format.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX REPLACE "^MIT License\n\n[^\n]*\n\n" "" licence "${licence}")
string(REGEX REPLACE "\n+$" "" licence "${licence}")
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence "${licence}")
file(WRITE ${PROJECT_BINARY_DIR}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Sammeldisk

Files: *
Copyright: 2026 the Sammeldisk developers
License: Expat
 ${licence}
")
install(FILES ${PROJECT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/sammeldisk)
# The lintian tags that are no fault of the package, each explained in the file.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
        RENAME sammeldisk)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sammeldisk)
set(CPACK_PACKAGE_VENDOR "the Sammeldisk developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Debian shows the description on 80 columns: no line longer than 79 characters.
set(CPACK_PACKAGE_DESCRIPTION
"sammeldisk-install installs the programs of a collection from its medium
and builds a start menu for them, sammeldisk-start. Both run in a terminal
exactly as they look on DOS, with DOS drives mapped to host directories.
sammeldisk-catalog, sammeldisk-pack, sammeldisk-dostext and sammeldisk-medium
make collections and their diskettes. A sample medium is in
/usr/lib/sammeldisk/medium.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Sammeldisk developers <sammeldisk@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# sammeldisk-medium image writes the diskette's file system with mtools; the host programs hand
# a collection's DOS programs to DOSBox.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "mtools, dosbox")
include(CPack)
