# Installs the build BUILD_DIR under the staging folder DESTDIR and runs the
# installed executable with an X display that no server serves: it must find
# the dialog module where installation put it (BINDIR and MODULE_DIR are the
# full install folders), load it and start Qt, which then finds no display.
# The desktop entry installed under DATADIR must offer "Open with quorvel" for
# saved pages, handing the page to the dialog.
file(REMOVE_RECURSE ${DESTDIR})
set(ENV{DESTDIR} ${DESTDIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR}
                OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${log}")
endif()
set(program ${DESTDIR}${BINDIR}/quorvel)
set(module ${DESTDIR}${MODULE_DIR}/quorvel-dialog.so)
foreach(file IN ITEMS ${program} ${module})
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "not installed: ${file}\n${log}")
  endif()
endforeach()
set(entry ${DESTDIR}${DATADIR}/applications/quorvel.desktop)
if(NOT EXISTS ${entry})
  message(FATAL_ERROR "not installed: ${entry}\n${log}")
endif()
file(STRINGS ${entry} entry_lines)
foreach(line IN ITEMS "Exec=quorvel --dialog %f" "MimeType=text/html;")
  list(FIND entry_lines "${line}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "${entry} lacks the line \"${line}\"")
  endif()
endforeach()
find_program(desktop_file_validate desktop-file-validate)
if(desktop_file_validate)
  execute_process(COMMAND ${desktop_file_validate} ${entry}
                  OUTPUT_VARIABLE validation ERROR_VARIABLE validation RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${entry} is not a valid desktop entry:\n${validation}")
  endif()
endif()
if(EXISTS ${DESTDIR}${BINDIR}/quorvel-dialog.so)
  message(FATAL_ERROR "the module is installed beside the executable too")
endif()

execute_process(COMMAND env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE
                        DISPLAY=:65000 ${program}
                WORKING_DIRECTORY ${DESTDIR}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
set(expected "quorvel: cannot connect to the display for the dialog; name a results page to run without it: quorvel PAGE.html\n")
if(NOT status EQUAL 1 OR NOT out STREQUAL "" OR NOT err STREQUAL expected)
  message(FATAL_ERROR "${program} (status ${status}):\n${out}${err}")
endif()
file(REMOVE_RECURSE ${DESTDIR})
message("${program} loads ${module}")
