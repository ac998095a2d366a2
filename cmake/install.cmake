# Installing molsite: the programs, their man pages, the manual and the licence
# (cmake --install).
#
# Included at the end of CMakeLists.txt, once the programs' targets are defined. An install takes
# what has been built: molsite must be there, while molsite-import and the man pages, which
# `--target example_site` does not build, are installed where they have been built, and one line
# names those that have not.

# Folders made by an install get the usual modes whatever the umask, as a package needs.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                                WORLD_READ WORLD_EXECUTE)

# Built files that an install takes only when they are there, and that a package needs.
set(molsite_built_optionally "")

string(CONFIGURE [[
if(NOT EXISTS "$<TARGET_FILE:molsite>")
  message(FATAL_ERROR "molsite has not been built: build it first (cmake --build @CMAKE_BINARY_DIR@)")
endif()]] molsite_install_check @ONLY)
install(CODE "${molsite_install_check}")
install(TARGETS molsite RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(MOLSITE_IMPORT_BUILT)
  install(TARGETS molsite-import RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} OPTIONAL)
  list(APPEND molsite_built_optionally "$<TARGET_FILE:molsite-import>")
endif()
# The fault reports link to the manual here (see src/common/manual_address.hpp).
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The licences of what is installed, in one file that Debian's place for it names "copyright":
# molsite's own, what linking Open Babel means for molsite-import, and that of 3Dmol.js, which
# molsite holds as part of its viewer kit.
file(READ "${CMAKE_CURRENT_SOURCE_DIR}/LICENSE" MOLSITE_LICENCE)
string(STRIP "${MOLSITE_LICENCE}" MOLSITE_LICENCE)
set(MOLSITE_VIEWER_KIT_LICENCE "")
set(molsite_3dmol_licence "${CMAKE_CURRENT_SOURCE_DIR}/node_modules/3dmol/LICENSE")
if(MOLSITE_VIEWER_KIT_BUILT AND EXISTS "${molsite_3dmol_licence}")
  file(READ "${molsite_3dmol_licence}" molsite_3dmol_text)
  string(STRIP "${molsite_3dmol_text}" molsite_3dmol_text)
  string(CONCAT MOLSITE_VIEWER_KIT_LICENCE
         "\nThe viewer kit that molsite holds and writes beside every site includes 3Dmol.js\n"
         "(the npm package 3dmol), under its own licence:\n\n" "${molsite_3dmol_text}\n")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/LICENSE")
if(MOLSITE_VIEWER_KIT_BUILT AND EXISTS "${molsite_3dmol_licence}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${molsite_3dmol_licence}")
endif()
configure_file(cmake/copyright.in "${CMAKE_CURRENT_BINARY_DIR}/package/copyright" @ONLY)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/package/copyright" DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Man pages, made from each program's --help and --version by help2man.
find_program(MOLSITE_HELP2MAN help2man)
find_program(MOLSITE_GZIP gzip)
if(CMAKE_CROSSCOMPILING)
  set(molsite_no_man_pages "the programs built here cannot run here to print their --help")
elseif(NOT MOLSITE_HELP2MAN)
  set(molsite_no_man_pages "help2man not found; Debian package help2man, which ./setup.sh installs")
elseif(NOT MOLSITE_GZIP)
  set(molsite_no_man_pages "gzip not found")
else()
  set(molsite_no_man_pages "")
endif()

# Makes man/PROGRAM.1.gz in the build tree, as part of building everything, from the built PROGRAM
# and the sections of cmake/man/PROGRAM.h2m that --help does not give (name, licence, the manual).
function(molsite_man_page program)
  set(page "${CMAKE_CURRENT_BINARY_DIR}/man/${program}.1")
  set(sections "${CMAKE_CURRENT_SOURCE_DIR}/cmake/man/${program}.h2m")
  add_custom_command(
    OUTPUT "${page}.gz"
    COMMAND "${MOLSITE_HELP2MAN}" --no-info --section=1 "--source=molsite ${PROJECT_VERSION}"
            "--include=${sections}" "--output=${page}" "$<TARGET_FILE:${program}>"
    # -n: no name or time stamp in the compressed file, so the same page gives the same bytes.
    COMMAND "${MOLSITE_GZIP}" -9nf "${page}"
    DEPENDS ${program} "${sections}"
    COMMENT "Making the man page ${program}(1)"
    VERBATIM)
  add_custom_target(${program}_man_page ALL DEPENDS "${page}.gz")
  install(FILES "${page}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" OPTIONAL)
  set(molsite_built_optionally ${molsite_built_optionally} "${page}.gz" PARENT_SCOPE)
endfunction()

if(molsite_no_man_pages)
  message(WARNING "The man pages are not made (${molsite_no_man_pages}); "
                  "everything else builds and installs as usual.")
else()
  file(MAKE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/man")
  molsite_man_page(molsite)
  if(MOLSITE_IMPORT_BUILT)
    molsite_man_page(molsite-import)
  endif()
  if(MOLSITE_TESTS)
    # Every option that a program's --help lists is an option of its man page, and the sections
    # come out as meant: a --help that help2man reads otherwise fails here.
    add_test(NAME man_pages COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/tests/man_pages.py
                                    ${CMAKE_CURRENT_BINARY_DIR}/man $<TARGET_FILE:molsite>
                                    $<$<BOOL:${MOLSITE_IMPORT_BUILT}>:$<TARGET_FILE:molsite-import>>)
  endif()
endif()

# Last of the install, one line names what has not been built and so is not installed.
set(molsite_optional_files "")
foreach(file IN LISTS molsite_built_optionally)
  string(APPEND molsite_optional_files " \"${file}\"")
endforeach()
string(CONFIGURE [[
set(molsite_not_built "")
foreach(file IN ITEMS@molsite_optional_files@)
  if(NOT EXISTS "${file}")
    get_filename_component(name "${file}" NAME)
    list(APPEND molsite_not_built "${name}")
  endif()
endforeach()
if(molsite_not_built)
  list(JOIN molsite_not_built ", " molsite_not_built)
  message(STATUS "Not installed, as not built: ${molsite_not_built} (cmake --build @CMAKE_BINARY_DIR@ builds everything)")
endif()]] molsite_install_note @ONLY)
install(CODE "${molsite_install_note}")
