# Writes OUTPUT: a C++ unit with one byte array per file of FILES, looked up
# by the file name without its extension. In text resources the token
# @QUORVEL_CONTACT_EMAIL@ becomes CONTACT_EMAIL.

# Files whose resource name differs from the file name: FILE=RESOURCE.
set(renamed "COMMAND-LINE-OPTIONS=COMMAND-LINE-SPECIFICATION")
set(entries "")
set(arrays "")
set(index 0)
foreach(file IN LISTS FILES)
  get_filename_component(name ${file} NAME_WE)
  get_filename_component(ext ${file} EXT)
  foreach(pair IN LISTS renamed)
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 from)
    list(GET pair 1 to)
    if(name STREQUAL from)
      set(name ${to})
    endif()
  endforeach()
  if(name STREQUAL "" OR name MATCHES "^\\.")
    continue()
  endif()
  if(ext MATCHES "^\\.(jpg|jpeg|png|ico)$")
    file(READ ${file} hex HEX)
  else()
    file(READ ${file} text)
    string(REPLACE "@QUORVEL_CONTACT_EMAIL@" "${CONTACT_EMAIL}" text "${text}")
    file(WRITE ${OUTPUT}.tmp "${text}")
    file(READ ${OUTPUT}.tmp hex HEX)
    file(REMOVE ${OUTPUT}.tmp)
  endif()
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND arrays "const unsigned char kData${index}[] = {${bytes}0};\n")
  string(APPEND entries "    {\"${name}\", kData${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUTPUT}
"// Generated from the files of resources/; do not edit.
#include \"util/resources.h\"

namespace {
${arrays}}  // namespace

namespace quorvel::detail {
const EmbeddedResource kResources[] = {
${entries}    {nullptr, nullptr, 0},
};
}  // namespace quorvel::detail
")
