# What installation adds to the program and its dialog: the man page (made
# from --help by help2man), the copyright and changelog files, and the Debian
# package built by `make package` (CPack's DEB generator).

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
  find_program(QUORVEL_HELP2MAN help2man)
  if(QUORVEL_HELP2MAN)
    set(quorvel_man ${CMAKE_CURRENT_BINARY_DIR}/quorvel.1)
    add_custom_command(
      OUTPUT ${quorvel_man}.gz
      COMMAND ${QUORVEL_HELP2MAN} --locale=C.UTF-8 --no-info
              "--name=${quorvel_summary}" --version-string=${PROJECT_VERSION}
              --include=${CMAKE_CURRENT_SOURCE_DIR}/packaging/quorvel.h2m
              --output=${quorvel_man} $<TARGET_FILE:quorvel>
      COMMAND gzip -9nf ${quorvel_man}
      DEPENDS quorvel ${CMAKE_CURRENT_SOURCE_DIR}/packaging/quorvel.h2m
      COMMENT "Making the man page quorvel.1 with help2man"
      VERBATIM)
    add_custom_target(quorvel_man ALL DEPENDS ${quorvel_man}.gz)
    add_dependencies(quorvel_installed_files quorvel_man)
    install(FILES ${quorvel_man}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  else()
    message(STATUS "help2man not found: no man page (scripts/setup.sh installs it)")
  endif()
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
  "It runs as a command or in a small dialog window.")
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
