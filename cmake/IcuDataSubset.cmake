# Writes OUTPUT: an ICU data package named NAME (icudt72l, say) that holds
# only the items of the list ITEMS, copied from ICU's own data, which
# ARCHIVE (libicudata.a) holds as the one object of the archive. AR and
# OBJCOPY take that object's bytes out; ICUPKG (Debian's icu-devtools) copies
# the items into the new package. WORK is a folder of this script's own.

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/items ${WORK}/whole)

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status
                  OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command} failed (${status}):\n${output}")
  endif()
endfunction()

execute_process(COMMAND ${AR} t ${ARCHIVE} OUTPUT_VARIABLE members
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
string(REGEX REPLACE "[\r\n]+" ";" members "${members}")
list(LENGTH members count)
if(NOT status EQUAL 0 OR NOT count EQUAL 1)
  message(FATAL_ERROR "${ARCHIVE} does not hold one object of ICU's data: ${members}")
endif()
run(${AR} x ${ARCHIVE} ${members})
# icupkg takes a package's name from its file's name.
run(${OBJCOPY} -O binary --only-section=.rodata ${members} whole/${NAME}.dat)

# The list without its comments and blank lines, as icupkg reads it.
file(STRINGS ${ITEMS} lines)
set(items "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "#.*" "" line "${line}")
  string(STRIP "${line}" line)
  if(NOT line STREQUAL "")
    string(APPEND items "${line}\n")
  endif()
endforeach()
file(WRITE ${WORK}/items.txt "${items}")

run(${ICUPKG} -x items.txt -d items whole/${NAME}.dat)
run(${ICUPKG} -s items -a items.txt new ${NAME}.dat)
file(COPY_FILE ${WORK}/${NAME}.dat ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE_RECURSE ${WORK})
