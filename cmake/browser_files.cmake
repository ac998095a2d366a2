# molsite's own files for the browser (the catalogue page's script and style and the quality
# report's style, in viewer/), embedded in molsite: at build time this file writes them into a
# header, generated/browser_files.hpp, as constants, one a file (viewer/catalogue.js becomes
# molsite::browser_files::catalogue_js), each written byte for byte as escapes. A changed file
# writes the header again and re-embeds it.
#
# A header rather than an assembler's .incbin (as the viewer kit's large files are embedded): the
# texts are constants the compiler sees, so the page that holds one can check at compile time that
# no text ends its element early, and anything derived from a text (a hash of a script for a
# Content-Security-Policy) can be computed from the constant; the files are a few kilobytes, so
# their escapes cost nothing to compile. These are molsite's own files and need no npm: they are
# always embedded.
#
# Included after molsite_core is defined. Run as a script (cmake -P) it writes the header:
#   cmake -DSOURCE_DIR=. -DFILES="viewer/a.js;viewer/b.css" -DHEADER=generated/browser_files.hpp \
#         -P cmake/browser_files.cmake

set(browser_files_bytes_per_line 32)

# The C++ name of a file's constant: its file name with each character that is not a letter or
# digit as "_".
function(browser_file_constant path result)
  get_filename_component(name "${path}" NAME)
  string(MAKE_C_IDENTIFIER "${name}" name)
  set(${result} "${name}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  string(CONCAT header_text
         "// molsite's own files for the browser, each as the constant of its bytes. Written by CMake\n"
         "// (cmake/browser_files.cmake) from the files named below: edit those, not this.\n"
         "#pragma once\n\n#include <string_view>\n\nnamespace molsite::browser_files {\n")
  foreach(name IN LISTS FILES)
    browser_file_constant("${name}" constant)
    file(READ "${SOURCE_DIR}/${name}" hex HEX)
    string(LENGTH "${hex}" digits)
    math(EXPR size "${digits} / 2")
    string(APPEND header_text "\n/// ${name}, ${size} bytes.\ninline constexpr std::string_view ${constant}{\n")
    math(EXPR line_digits "${browser_files_bytes_per_line} * 2")
    set(start 0)
    while(start LESS digits)
      string(SUBSTRING "${hex}" ${start} ${line_digits} line)
      string(REGEX REPLACE "(..)" "\\\\x\\1" line "${line}")
      string(APPEND header_text "    \"${line}\"\n")
      math(EXPR start "${start} + ${line_digits}")
    endwhile()
    if(size EQUAL 0)
      string(APPEND header_text "    \"\"\n")
    endif()
    string(APPEND header_text "    , ${size}};\n")
  endforeach()
  string(APPEND header_text "\n}  // namespace molsite::browser_files\n")
  file(WRITE "${HEADER}" "${header_text}")
  return()
endif()

# The files, from the source folder.
set(browser_files viewer/catalogue.js viewer/catalogue.css viewer/report.css)

list(TRANSFORM browser_files PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/" OUTPUT_VARIABLE browser_files_paths)
set(browser_files_header "${CMAKE_CURRENT_BINARY_DIR}/generated/browser_files.hpp")
add_custom_command(
  OUTPUT "${browser_files_header}"
  COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}" "-DFILES=${browser_files}"
          "-DHEADER=${browser_files_header}" -P "${CMAKE_CURRENT_LIST_FILE}"
  DEPENDS ${browser_files_paths} "${CMAKE_CURRENT_LIST_FILE}"
  COMMENT "Embedding molsite's own files for the browser"
  VERBATIM)
target_sources(molsite_core PRIVATE "${browser_files_header}")
