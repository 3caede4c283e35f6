# Makes the source release, run as a script (cmake -P):
#
#     cmake -D SOURCE_DIR=... -D TOP_DIRECTORY=onetwo-X.Y.Z -D EPOCH=SECONDS
#           -D OUTPUT=.../onetwo-X.Y.Z.tar.gz -P source-release.cmake
#
# It holds the files that git tracks, with their content in the work tree:
# exactly the sources that a build in this tree was made from, uncommitted
# edits included, and nothing git does not track (no .git, no build tree).
# The tar.gz depends on nothing else: names sorted, owner root, modes 0644
# or 0755 from git's executable bit, every time EPOCH (SOURCE_DATE_EPOCH
# instead where the builder sets it), and no time in the gzip header.
cmake_minimum_required(VERSION 3.25)

foreach(variable IN ITEMS SOURCE_DIR TOP_DIRECTORY EPOCH OUTPUT)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "source-release.cmake needs -D ${variable}=...")
    endif()
endforeach()
if(NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
    set(EPOCH "$ENV{SOURCE_DATE_EPOCH}")
endif()

find_program(GIT_EXECUTABLE git)
find_program(TAR_EXECUTABLE tar)
find_program(GZIP_EXECUTABLE gzip)
if(NOT GIT_EXECUTABLE OR NOT TAR_EXECUTABLE OR NOT GZIP_EXECUTABLE)
    message(FATAL_ERROR "The source release needs git, GNU tar and gzip")
endif()
execute_process(COMMAND ${TAR_EXECUTABLE} --version
    OUTPUT_VARIABLE tar_version COMMAND_ERROR_IS_FATAL ANY)
if(NOT tar_version MATCHES "GNU tar")
    message(FATAL_ERROR "The source release needs GNU tar, for its --sort and --owner")
endif()

# core.quotePath=false quotes only names with control characters, quotes or
# backslashes, which are refused below.
execute_process(
    COMMAND ${GIT_EXECUTABLE} -c core.quotePath=false ls-files --stage
    WORKING_DIRECTORY ${SOURCE_DIR}
    OUTPUT_VARIABLE index
    OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
if(index STREQUAL "")
    message(FATAL_ERROR "git tracks no file in ${SOURCE_DIR}")
endif()

# A CMake list cannot hold these characters.
if(index MATCHES "[];[]")
    message(FATAL_ERROR "Cannot ship a file whose name holds ';', '[' or ']'")
endif()

get_filename_component(output_dir ${OUTPUT} DIRECTORY)
set(stage ${OUTPUT}.stage)
file(REMOVE_RECURSE ${stage})
string(REPLACE "\n" ";" entries "${index}")
set(count 0)
foreach(entry IN LISTS entries)
    if(NOT entry MATCHES "^([0-7]+) [0-9a-f]+ ([0-3])\t(.+)$")
        message(FATAL_ERROR "Cannot ship a file named like this: ${entry}")
    endif()
    set(mode ${CMAKE_MATCH_1})
    set(stage_number ${CMAKE_MATCH_2})
    set(path ${CMAKE_MATCH_3})
    if(path MATCHES "^\"")
        message(FATAL_ERROR "Cannot ship a file named like this: ${path}")
    endif()
    if(NOT stage_number EQUAL 0)
        message(FATAL_ERROR "${path} has an unresolved merge conflict")
    endif()
    if(mode STREQUAL "100755")
        set(permissions OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                        WORLD_READ WORLD_EXECUTE)
    elseif(mode STREQUAL "100644")
        set(permissions OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    else()
        message(FATAL_ERROR "${path}: only plain files can be shipped (git mode ${mode})")
    endif()
    # A tracked file deleted in the work tree did not go into this build.
    if(NOT EXISTS ${SOURCE_DIR}/${path})
        continue()
    endif()
    get_filename_component(directory ${stage}/${TOP_DIRECTORY}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${directory})
    file(COPY_FILE ${SOURCE_DIR}/${path} ${stage}/${TOP_DIRECTORY}/${path})
    file(CHMOD ${stage}/${TOP_DIRECTORY}/${path} PERMISSIONS ${permissions})
    math(EXPR count "${count} + 1")
endforeach()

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
message(STATUS "${OUTPUT}: ${count} files under ${TOP_DIRECTORY}/")
