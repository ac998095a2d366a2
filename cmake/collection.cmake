# The libraries of a collection's metadata and archive: collection.toml is read with toml++
# (Debian: libtomlplusplus-dev, which ships it as a shared library, libtomlplusplus3) and the
# archive is written with libarchive (Debian: libarchive-dev; at run time libarchive13). Both
# come from ./setup.sh. They are linked as shared libraries, as Debian ships them: a static link
# of molsite with them is not possible here (no static toml++, and libarchive's static archive
# needs libraries that come without one), so the static link's check lists them too.
#
# Included after molsite_core is defined; sets molsite_collection_libraries.

find_package(tomlplusplus 3 CONFIG REQUIRED)
find_package(LibArchive 3 REQUIRED)
set(molsite_collection_libraries tomlplusplus::tomlplusplus LibArchive::LibArchive)
# Only the readers and writers that use them include their headers.
target_link_libraries(molsite_core PRIVATE ${molsite_collection_libraries})
