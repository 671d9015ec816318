# What installation adds to the program and its dialog: the man page, the
# copyright and changelog files, and the Debian package built by
# `make package` (CPack's DEB generator).

set(quorvel_summary "draft a parkrun event report from a saved results page")
set(quorvel_maintainer "quorvel developers <${QUORVEL_CONTACT_EMAIL}>")

# Everything installation needs built, and nothing else (no tests):
# `make install` and `make package` build this target.
add_custom_target(quorvel_installed_files)
add_dependencies(quorvel_installed_files quorvel)
if(QUORVEL_DIALOG)
  add_dependencies(quorvel_installed_files quorvel_dialog)
endif()

if(QUORVEL_MAN_PAGE)
  # Written by hand (packaging/quorvel.1.in); the version is its date.
  set(quorvel_man ${CMAKE_CURRENT_BINARY_DIR}/quorvel.1)
  string(REPLACE "." "-" QUORVEL_DATE ${PROJECT_VERSION})
  configure_file(packaging/quorvel.1.in ${quorvel_man} @ONLY)
  add_custom_command(
    OUTPUT ${quorvel_man}.gz
    COMMAND gzip -9nkf ${quorvel_man}
    DEPENDS ${quorvel_man}
    COMMENT "Compressing the man page quorvel.1"
    VERBATIM)
  add_custom_target(quorvel_man ALL DEPENDS ${quorvel_man}.gz)
  add_dependencies(quorvel_installed_files quorvel_man)
  install(FILES ${quorvel_man}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# Debian's names: copyright as it is, the changelog compressed.
set(quorvel_changelog ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog)
configure_file(packaging/copyright ${CMAKE_CURRENT_BINARY_DIR}/packaging/copyright @ONLY)
add_custom_command(
  OUTPUT ${quorvel_changelog}.gz
  COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_CURRENT_SOURCE_DIR}/resources/VERSION-TEXT.txt
          -DOUTPUT=${quorvel_changelog} -DVERSION=${PROJECT_VERSION}
          "-DMAINTAINER=${quorvel_maintainer}"
          -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/DebianChangelog.cmake
  COMMAND gzip -9nf ${quorvel_changelog}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/resources/VERSION-TEXT.txt
          ${CMAKE_CURRENT_SOURCE_DIR}/cmake/DebianChangelog.cmake
  COMMENT "Writing the changelog from the version history"
  VERBATIM)
add_custom_target(quorvel_changelog ALL DEPENDS ${quorvel_changelog}.gz)
add_dependencies(quorvel_installed_files quorvel_changelog)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/copyright ${quorvel_changelog}.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# quorvel in a web browser: the single page that `make web` builds, installed
# when it has been built (`make package` builds it first).
set(QUORVEL_WEB_PAGE ${CMAKE_CURRENT_SOURCE_DIR}/build-web/quorvel.html CACHE FILEPATH
    "The browser page that make web builds, installed as share/quorvel/quorvel.html")
install(FILES ${QUORVEL_WEB_PAGE} DESTINATION ${CMAKE_INSTALL_DATADIR}/quorvel OPTIONAL)

# The Debian package, quorvel_VERSION_ARCH.deb in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VENDOR "quorvel developers")
set(CPACK_PACKAGE_CONTACT "${quorvel_maintainer}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${quorvel_summary}")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "quorvel gives the writer of a parkrun event's weekly report a head start.\n"
  "It reads the event's latest results page, saved from the browser as an\n"
  "HTML file, and writes a draft report: the volunteers, first timers, second\n"
  "parkruns, new personal bests and T-shirt milestones, with a few\n"
  "light-hearted statistics about finish times and placings. The draft is\n"
  "HTML from a Mustache template, the built-in one or the user's own. With\n"
  "LibreOffice Writer installed it is also converted to a .docx document.\n"
  "It runs as a command, in a small dialog window, or as a single web page\n"
  "(/usr/share/quorvel/quorvel.html) that drafts the report in any browser\n"
  "with nothing installed and nothing sent.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libreoffice-writer | libreoffice-writer-nogui")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# `cpack` installs what is built without building the tests first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(CPack)
