# Makes the source release, run as a script (cmake -P):
#
#     cmake -D SOURCE_DIR=... -D TOP_DIRECTORY=onetwo-X.Y.Z -D EPOCH=SECONDS
#           -D OUTPUT=.../onetwo-X.Y.Z.tar.gz -P source-release.cmake
#
# In a git checkout it holds the files that git tracks, with their content in
# the work tree: exactly the sources that a build in this tree was made from,
# uncommitted edits included, and nothing git does not track (no .git, no
# build tree). It also holds MANIFEST, which lists them with their modes, so
# that the same release can be made again in the unpacked source release,
# which has no git: there the files come from MANIFEST, and the result is
# the same file bit for bit. A file added to an unpacked release goes in
# only once MANIFEST names it.
#
# The tar.gz depends on nothing else: names sorted, owner root, modes 0644
# or 0755, every time EPOCH (SOURCE_DATE_EPOCH instead where the builder sets
# it), and no time in the gzip header.
cmake_minimum_required(VERSION 3.25)

foreach(variable IN ITEMS SOURCE_DIR TOP_DIRECTORY EPOCH OUTPUT)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "source-release.cmake needs -D ${variable}=...")
    endif()
endforeach()
if(NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
    set(EPOCH "$ENV{SOURCE_DATE_EPOCH}")
endif()

find_program(TAR_EXECUTABLE tar)
find_program(GZIP_EXECUTABLE gzip)
if(NOT TAR_EXECUTABLE OR NOT GZIP_EXECUTABLE)
    message(FATAL_ERROR "The source release needs GNU tar and gzip")
endif()
execute_process(COMMAND ${TAR_EXECUTABLE} --version
    OUTPUT_VARIABLE tar_version COMMAND_ERROR_IS_FATAL ANY)
if(NOT tar_version MATCHES "GNU tar")
    message(FATAL_ERROR "The source release needs GNU tar, for its --sort and --owner")
endif()

# Entries "MODE PATH", one a line: 644 or 755 and the path from the top,
# from git or from MANIFEST.
execute_process(
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/source-files ${SOURCE_DIR}
    OUTPUT_VARIABLE listing
    OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
# A CMake list cannot hold these characters.
if(listing MATCHES "[];[]")
    message(FATAL_ERROR "Cannot ship a file whose name holds ';', '[' or ']'")
endif()
string(REPLACE "\n" ";" entries "${listing}")
if(NOT entries)
    message(FATAL_ERROR "No file to release in ${SOURCE_DIR}")
endif()

get_filename_component(output_dir ${OUTPUT} DIRECTORY)
set(stage ${OUTPUT}.stage)
set(top ${stage}/${TOP_DIRECTORY})
file(REMOVE_RECURSE ${stage})
set(manifest "")
foreach(entry IN LISTS entries)
    string(REGEX MATCH "^(...) (.*)$" entry "${entry}")
    set(mode ${CMAKE_MATCH_1})
    set(path ${CMAKE_MATCH_2})
    if(mode STREQUAL "755")
        set(permissions OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                        WORLD_READ WORLD_EXECUTE)
    else()
        set(permissions OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endif()
    get_filename_component(directory ${top}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${directory})
    file(COPY_FILE ${SOURCE_DIR}/${path} ${top}/${path})
    file(CHMOD ${top}/${path} PERMISSIONS ${permissions})
    string(APPEND manifest "${entry}\n")
endforeach()
file(WRITE ${top}/MANIFEST "${manifest}")
file(CHMOD ${top}/MANIFEST PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
list(LENGTH entries count)

# --mode gives the directories 0755 and takes the group and world write bits
# that the builder's umask may have left on files.
file(MAKE_DIRECTORY ${output_dir})
execute_process(
    COMMAND ${TAR_EXECUTABLE} --create --format=gnu --sort=name
        --mtime=@${EPOCH} --owner=0 --group=0 --numeric-owner
        --mode=u=rwX,go=rX --no-acls --no-xattrs --no-selinux
        --directory=${stage} ${TOP_DIRECTORY}
    COMMAND ${GZIP_EXECUTABLE} -n -9
    OUTPUT_FILE ${OUTPUT}.new
    COMMAND_ERROR_IS_FATAL ANY)
file(RENAME ${OUTPUT}.new ${OUTPUT})
file(REMOVE_RECURSE ${stage})
message(STATUS "${OUTPUT}: ${count} files and MANIFEST under ${TOP_DIRECTORY}/")
