# Writes the package's changelog in Debian's format from the program's own
# version history, so that the history is kept in one place.
#   cmake -DINPUT=resources/VERSION-TEXT.txt -DOUTPUT=changelog
#         -DVERSION=2022.09.16 -DMAINTAINER="Name <address>" -P DebianChangelog.cmake
# The history's entries read "2022-09-16  First line" with further lines
# indented; the newest entry, first, must be the project's version.

# Sakamoto's method: 0 for Sunday.
function(day_of_week year month day result)
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR index "${month} - 1")
  list(GET offsets ${index} offset)
  if(month LESS 3)
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR weekday "(${year} + ${year} / 4 - ${year} / 100 + ${year} / 400 + ${offset} + ${day}) % 7")
  set(${result} ${weekday} PARENT_SCOPE)
endfunction()

set(day_names Sun Mon Tue Wed Thu Fri Sat)
set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)

file(STRINGS ${INPUT} lines)
set(changelog "")
set(entry "")
set(first_version "")

macro(close_entry)
  if(NOT entry STREQUAL "")
    string(APPEND changelog "${entry}\n -- ${MAINTAINER}  ${entry_date}\n\n")
    set(entry "")
  endif()
endmacro()

foreach(line IN LISTS lines)
  if(line MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])  +(.*)$")
    close_entry()
    set(year ${CMAKE_MATCH_1})
    set(month ${CMAKE_MATCH_2})
    set(day ${CMAKE_MATCH_3})
    set(text "${CMAKE_MATCH_4}")
    set(version "${year}.${month}.${day}")
    if(first_version STREQUAL "")
      set(first_version ${version})
    endif()
    # math() reads "09" as nine, not as octal.
    math(EXPR month_number "${month}")
    math(EXPR day_number "${day}")
    day_of_week(${year} ${month_number} ${day_number} weekday)
    list(GET day_names ${weekday} day_name)
    math(EXPR month_index "${month_number} - 1")
    list(GET month_names ${month_index} month_name)
    set(entry_date "${day_name}, ${day} ${month_name} ${year} 12:00:00 +0000")
    set(entry "quorvel (${version}) unstable; urgency=medium\n\n  * ${text}\n")
  elseif(NOT entry STREQUAL "" AND line MATCHES "^ +(.+)$")
    string(APPEND entry "    ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
close_entry()

if(NOT first_version STREQUAL VERSION)
  message(FATAL_ERROR "The newest entry of ${INPUT} is ${first_version}, "
                      "but the project's version is ${VERSION}")
endif()
file(WRITE ${OUTPUT} "${changelog}")
