# Fails when a source file of one layer folder includes a header of a folder it may not
# use. Run by the build (cmake -P) before the folder's library is compiled, so a loop
# between the layers stops the build instead of hiding inside one big library.
#
#   -DSRC_ROOT=<src>        the source root the includes are written against
#   -DFOLDER=<name>         the folder being checked (its files directly inside; ui/
#                           subfolders belong to the windows on top and are not checked)
#   -DALLOWED=<a,b,...>     the folders it may include besides itself
#   -DSTAMP=<file>          written when the check passes
cmake_minimum_required(VERSION 3.21)

string(REPLACE "," ";" allowed "${ALLOWED}")
set(allowed_text "${ALLOWED}")
if(allowed_text STREQUAL "")
  set(allowed_text "no other folder")
endif()
list(APPEND allowed "${FOLDER}")

file(GLOB files "${SRC_ROOT}/${FOLDER}/*.h" "${SRC_ROOT}/${FOLDER}/*.cpp")
set(faults "")
foreach(file ${files})
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" header "${line}")
    file(RELATIVE_PATH shown "${SRC_ROOT}" "${file}")
    if(header MATCHES "\\.\\.")
      # A relative climb would step around the folder rule.
      string(APPEND faults "  ${shown}: \"${header}\" (write the path from the source root)\n")
      continue()
    endif()
    if(NOT header MATCHES "^([^/]+)/(.*)$")
      continue()
    endif()
    set(target_folder "${CMAKE_MATCH_1}")
    set(rest "${CMAKE_MATCH_2}")
    if(NOT IS_DIRECTORY "${SRC_ROOT}/${target_folder}")
      continue()
    endif()
    list(FIND allowed "${target_folder}" index)
    if(index EQUAL -1)
      string(APPEND faults "  ${shown}: \"${header}\" (${FOLDER} may use: ${allowed_text})\n")
    elseif(rest MATCHES "^ui/")
      string(APPEND faults "  ${shown}: \"${header}\" (windows sit above every library)\n")
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Layer rule broken: ${FOLDER}/ includes folders above it or beside it:\n${faults}")
endif()
file(WRITE "${STAMP}" "")
