# Puts the viewer kit's script together: the outline OUTLINE (viewer/kit.js) with each line
# "/* @part NAME */" replaced by the file NAME, found in VIEWER_DIR (molsite's viewer sources)
# or GENERATED_DIR (the element table the build writes), and written to OUTPUT. Run by the build
# (cmake/viewer_kit.cmake):
#   cmake -DOUTLINE=... -DVIEWER_DIR=... -DGENERATED_DIR=... -DOUTPUT=... -P assemble_viewer_kit.cmake

foreach(setting OUTLINE VIEWER_DIR GENERATED_DIR OUTPUT)
  if(NOT DEFINED ${setting})
    message(FATAL_ERROR "assemble_viewer_kit.cmake needs -D${setting}=...")
  endif()
endforeach()

file(READ "${OUTLINE}" kit)
string(REGEX MATCHALL "/\\* @part [A-Za-z0-9_.]+ \\*/" markers "${kit}")
if(NOT markers)
  message(FATAL_ERROR "${OUTLINE} names no part")
endif()
foreach(marker IN LISTS markers)
  string(REGEX REPLACE "^/\\* @part ([A-Za-z0-9_.]+) \\*/$" "\\1" name "${marker}")
  if(EXISTS "${VIEWER_DIR}/${name}")
    set(part "${VIEWER_DIR}/${name}")
  elseif(EXISTS "${GENERATED_DIR}/${name}")
    set(part "${GENERATED_DIR}/${name}")
  else()
    message(FATAL_ERROR "${OUTLINE} names the part ${name}, which is neither in ${VIEWER_DIR} nor in ${GENERATED_DIR}")
  endif()
  file(READ "${part}" text)
  # The marker's line keeps its own line end.
  string(REGEX REPLACE "\n$" "" text "${text}")
  string(REPLACE "${marker}" "${text}" kit "${kit}")
endforeach()
file(WRITE "${OUTPUT}" "${kit}")
