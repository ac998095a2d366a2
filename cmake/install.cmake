# Installing molsite: the programs, their man pages, the manual and the licence
# (cmake --install), and the Debian package of the same (cpack -G DEB).
#
# Included at the end of CMakeLists.txt, once the programs' targets are defined. An install takes
# what has been built: molsite must be there, while molsite-import and the man pages, which
# `--target example_site` does not build, are installed where they have been built, and one line
# names those that have not. A package is made only from a build of everything it is configured
# to hold.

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
  set(molsite_man_programs molsite)
  if(MOLSITE_IMPORT_BUILT)
    list(APPEND molsite_man_programs molsite-import)
  endif()
  foreach(program IN LISTS molsite_man_programs)
    molsite_man_page(${program})
  endforeach()
  if(MOLSITE_TESTS)
    # Every option that a program's --help lists is an option of its man page, and the sections
    # come out as meant: a --help that help2man reads otherwise fails here.
    list(TRANSFORM molsite_man_programs REPLACE "(.+)" "$<TARGET_FILE:\\1>")
    add_test(NAME man_pages COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/tests/man_pages.py
                                    ${CMAKE_CURRENT_BINARY_DIR}/man ${molsite_man_programs})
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

# The Debian package.
set(MOLSITE_PACKAGE_MAINTAINER "the molsite developers <molsite@invalid>"
    CACHE STRING "The maintainer the Debian package names, as 'Name <address>'")

set(CPACK_GENERATOR DEB)
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME molsite)
set(CPACK_PACKAGE_VENDOR "the molsite developers")
set(CPACK_PACKAGE_CONTACT "${MOLSITE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "static web sites of molecules with 3D viewers, from molecular data sets")
# The description as the package shows it: lines of at most 80 characters, paragraphs apart.
set(CPACK_PACKAGE_DESCRIPTION [[molsite turns a list of molecular data sets (Z-matrices or Cartesian
coordinates) into a static web site: an index page, one page per molecule that
shows it in a 3D viewer with its references, its neighbours in the list and a
listing of its data set, XYZ coordinate files, SVG thumbnails, and a catalogue
page with filter and sort and a JSON file for scripts. The site needs no server
of its own and works from a disk; its viewer comes with molsite.]])
if(MOLSITE_IMPORT_BUILT)
  string(APPEND CPACK_PACKAGE_DESCRIPTION [[


molsite-import makes data sets from structure files of any format that Open
Babel reads.]])
endif()
# Debian's own places: the programs in /usr/bin, the manual in /usr/share/doc/molsite, where the
# installed molsite finds it whatever prefix it was configured with.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MOLSITE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link, by dpkg-shlibdeps (Debian package dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# Debian's changelog of the package (a package of molsite's own making, so a native one), in a
# component of its own that only the package installs.
string(TIMESTAMP molsite_package_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(CONFIGURE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/package/changelog"
     CONTENT "molsite (${PROJECT_VERSION}) unstable; urgency=medium

  * molsite ${PROJECT_VERSION}, packaged from its sources with CPack.

 -- ${MOLSITE_PACKAGE_MAINTAINER}  ${molsite_package_date}
")
if(MOLSITE_GZIP)
  execute_process(COMMAND "${MOLSITE_GZIP}" -9n -c "${CMAKE_CURRENT_BINARY_DIR}/package/changelog"
                  OUTPUT_FILE "${CMAKE_CURRENT_BINARY_DIR}/package/changelog.gz")
  install(FILES "${CMAKE_CURRENT_BINARY_DIR}/package/changelog.gz" DESTINATION ${CMAKE_INSTALL_DOCDIR}
          COMPONENT debian EXCLUDE_FROM_ALL)
endif()
# cpack installs what there is; a package that would lack a program or man page it is configured
# to hold is refused, with what to build, and so is one that could not name the libraries its
# programs need (without dpkg-shlibdeps cpack would leave them out and say little). The checks
# are part of the package's own component, which cpack installs first.
string(CONFIGURE [[
foreach(file IN ITEMS "$<TARGET_FILE:molsite>"@molsite_optional_files@)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "${file} has not been built, so the package would lack it: build everything first (cmake --build @CMAKE_BINARY_DIR@)")
  endif()
endforeach()
find_program(molsite_shlibdeps dpkg-shlibdeps)
if(NOT molsite_shlibdeps)
  message(FATAL_ERROR "dpkg-shlibdeps not found (Debian package dpkg-dev, which ./setup.sh installs): the package could not name the libraries its programs need")
endif()]] molsite_package_check @ONLY)
install(CODE "${molsite_package_check}" COMPONENT debian EXCLUDE_FROM_ALL)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_CURRENT_BINARY_DIR};molsite;debian;/"
                                 "${CMAKE_CURRENT_BINARY_DIR};molsite;ALL;/")

include(CPack)
