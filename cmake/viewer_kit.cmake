# The viewer kit that molsite writes beside every site it builds: molsite's own viewer script and
# 3Dmol.js with its licence files, from the npm package that ./setup.sh installs (npm ci). The
# files are embedded in molsite by an assembly file that includes them as they are (.incbin), so
# the program needs nothing beside it at run time and embedding costs no conversion of the files.
# Where a file of 3Dmol.js is missing (no npm, no node_modules/) molsite is built without the kit
# and says so when it runs.
#
# The viewer script, JSmol.min.js, is put together here from molsite's viewer sources (the
# outline viewer/kit.js and its parts) and the kit's element table, element_table.js, which the
# small program make_element_table writes from molsite's C++ element table: the viewer and the
# thumbnails cannot disagree on an element. Both land in ${CMAKE_BINARY_DIR}/generated, where the
# unit tests of the browser's scripts find them too (MOLSITE_GENERATED).
#
# Included after molsite_core is defined; sets MOLSITE_VIEWER_KIT_BUILT. Configuring with
# -DMOLSITE_VIEWER_KIT=OFF builds molsite without the kit.

set(viewer_kit_generated "${CMAKE_CURRENT_BINARY_DIR}/generated")
add_executable(make_element_table viewer/make_element_table.cpp)
target_include_directories(make_element_table PRIVATE src)
target_compile_options(make_element_table PRIVATE ${molsite_flags})
add_custom_command(OUTPUT "${viewer_kit_generated}/element_table.js"
  COMMAND make_element_table "${viewer_kit_generated}/element_table.js"
  DEPENDS make_element_table
  COMMENT "Writing the viewer kit's element table"
  VERBATIM)
# The parts of the viewer script, as viewer/kit.js names them.
set(viewer_kit_parts
    "${viewer_kit_generated}/element_table.js"
    "${CMAKE_CURRENT_SOURCE_DIR}/viewer/kit_measurement.js"
    "${CMAKE_CURRENT_SOURCE_DIR}/viewer/kit_molecule.js"
    "${CMAKE_CURRENT_SOURCE_DIR}/viewer/kit_settings.js"
    "${CMAKE_CURRENT_SOURCE_DIR}/viewer/kit_view.js"
    "${CMAKE_CURRENT_SOURCE_DIR}/viewer/kit_controls.js"
    "${CMAKE_CURRENT_SOURCE_DIR}/viewer/kit_page.js")
add_custom_command(OUTPUT "${viewer_kit_generated}/JSmol.min.js"
  COMMAND ${CMAKE_COMMAND} "-DOUTLINE=${CMAKE_CURRENT_SOURCE_DIR}/viewer/kit.js"
          "-DVIEWER_DIR=${CMAKE_CURRENT_SOURCE_DIR}/viewer" "-DGENERATED_DIR=${viewer_kit_generated}"
          "-DOUTPUT=${viewer_kit_generated}/JSmol.min.js"
          -P "${CMAKE_CURRENT_SOURCE_DIR}/cmake/assemble_viewer_kit.cmake"
  DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/viewer/kit.js" ${viewer_kit_parts}
          "${CMAKE_CURRENT_SOURCE_DIR}/cmake/assemble_viewer_kit.cmake"
  COMMENT "Putting the viewer kit's script together"
  VERBATIM)
add_custom_target(viewer_kit_script ALL
  DEPENDS "${viewer_kit_generated}/element_table.js" "${viewer_kit_generated}/JSmol.min.js")

# The kit's files, in the order of the program's table (src/site/viewer_kit.cpp).
set(viewer_kit_sources
    "${viewer_kit_generated}/JSmol.min.js"
    node_modules/3dmol/build/3Dmol-min.js
    node_modules/3dmol/build/3Dmol-min.js.LICENSE.txt
    node_modules/3dmol/LICENSE)

set(viewer_kit_missing "")
set(viewer_kit_paths "")
set(viewer_kit_assembly "")
set(viewer_kit_number 0)
foreach(viewer_kit_source IN LISTS viewer_kit_sources)
  # The viewer script is built; the files of 3Dmol.js must be there.
  cmake_path(ABSOLUTE_PATH viewer_kit_source BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
             OUTPUT_VARIABLE viewer_kit_path)
  if(NOT viewer_kit_path STREQUAL "${viewer_kit_generated}/JSmol.min.js" AND NOT EXISTS "${viewer_kit_path}")
    list(APPEND viewer_kit_missing "${viewer_kit_source}")
  endif()
  list(APPEND viewer_kit_paths "${viewer_kit_path}")
  string(REPLACE "\\" "\\\\" viewer_kit_quoted "${viewer_kit_path}")
  string(REPLACE "\"" "\\\"" viewer_kit_quoted "${viewer_kit_quoted}")
  string(APPEND viewer_kit_assembly
         "  .balign 16\n"
         "  .globl molsite_viewer_kit_${viewer_kit_number}_begin, molsite_viewer_kit_${viewer_kit_number}_end\n"
         "molsite_viewer_kit_${viewer_kit_number}_begin:\n"
         "  .incbin \"${viewer_kit_quoted}\"\n"
         "molsite_viewer_kit_${viewer_kit_number}_end:\n")
  math(EXPR viewer_kit_number "${viewer_kit_number} + 1")
endforeach()

option(MOLSITE_VIEWER_KIT "Embed the viewer kit in molsite when its files are there" ON)
if(NOT MOLSITE_VIEWER_KIT)
  message(STATUS "The viewer kit is left out of molsite (MOLSITE_VIEWER_KIT is OFF)")
  set(MOLSITE_VIEWER_KIT_BUILT OFF)
elseif(viewer_kit_missing)
  list(JOIN viewer_kit_missing ", " viewer_kit_missing)
  message(WARNING "The viewer kit is left out of molsite (missing: ${viewer_kit_missing}; ./setup.sh installs "
                  "3Dmol.js into node_modules/ with npm): the sites it builds get no viewer. molsite itself "
                  "builds as usual.")
  # Configured again when the missing files may have come (npm creates node_modules/ here).
  foreach(viewer_kit_folder "" node_modules node_modules/3dmol node_modules/3dmol/build)
    if(IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/${viewer_kit_folder}")
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${viewer_kit_folder}")
    endif()
  endforeach()
  set(MOLSITE_VIEWER_KIT_BUILT OFF)
else()
  set(viewer_kit_file "${CMAKE_CURRENT_BINARY_DIR}/generated/viewer_kit_files.S")
  string(CONCAT viewer_kit_assembly
         "/* The files of molsite's viewer kit, included as they are. Written by CMake. */\n"
         "  .section .rodata.molsite_viewer_kit, \"a\"\n"
         "${viewer_kit_assembly}"
         "  .section .note.GNU-stack, \"\", %progbits\n")
  # Written only when it changes, so that configuring again does not embed the kit again.
  file(CONFIGURE OUTPUT "${viewer_kit_file}" CONTENT "${viewer_kit_assembly}" @ONLY)
  enable_language(ASM)
  # An object library of its own: the C++ warning options do not apply to the assembler.
  add_library(molsite_viewer_kit_files OBJECT "${viewer_kit_file}")
  # The assembler does not report the files it includes: a changed kit file re-embeds the kit.
  set_source_files_properties("${viewer_kit_file}" PROPERTIES OBJECT_DEPENDS "${viewer_kit_paths}")
  add_dependencies(molsite_viewer_kit_files viewer_kit_script)
  target_sources(molsite_core PRIVATE $<TARGET_OBJECTS:molsite_viewer_kit_files>)
  target_compile_definitions(molsite_core PRIVATE MOLSITE_VIEWER_KIT=1)
  message(STATUS "Viewer kit found: embedded in molsite")
  set(MOLSITE_VIEWER_KIT_BUILT ON)
endif()
