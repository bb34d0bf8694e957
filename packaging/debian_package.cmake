# The Debian package: `cpack -G DEB` in the build directory makes sammeldisk_VERSION_ARCH.deb
# from the install rules, with the programs stripped, Depends worked out by dpkg-shlibdeps
# (dpkg-dev) and the licence as the package's copyright file.
include(GNUInstallDirs)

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

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sammeldisk)
set(CPACK_PACKAGE_VENDOR "the Sammeldisk developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
"sammeldisk-install installs the programs of a collection from its medium and builds a start
menu for them, sammeldisk-start. Both run in a terminal exactly as they look on DOS, with DOS
drives mapped to host directories. sammeldisk-catalog, sammeldisk-pack, sammeldisk-dostext
and sammeldisk-medium make collections and their diskettes, and a sample medium is in
/usr/share/sammeldisk/medium.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "the Sammeldisk developers")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# sammeldisk-medium image writes the diskette's file system with mtools.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS mtools)
include(CPack)
