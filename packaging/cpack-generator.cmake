# Read by cpack before each generator runs: what differs between the packages.

# Every file in a package carries the release time, unless the builder asks
# for another. CPack takes it from SOURCE_DATE_EPOCH, and writes no time of
# its own into the compressed stream then.
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
    set(ENV{SOURCE_DATE_EPOCH} ${CPACK_ONETWO_RELEASE_EPOCH})
endif()
# A zip entry's time is local time: fix the zone, or the archive would depend
# on the builder's.
set(ENV{TZ} UTC0)

# dpkg-shlibdeps computes the Depends for the machine that DEB_HOST_ARCH
# names, looking in its multiarch directories: the package's, which a
# cross build's is not the builder's.
if(CPACK_GENERATOR STREQUAL "DEB")
    set(ENV{DEB_HOST_ARCH} ${CPACK_ONETWO_DEB_HOST_ARCH})
endif()

# An archive takes each entry's mode from the staging tree, where the umask
# had its say over the directories' modes: fix them before it packs them.
if(CPACK_GENERATOR MATCHES "^(TGZ|ZIP)$")
    set(CPACK_PRE_BUILD_SCRIPTS ${CPACK_ONETWO_DIRECTORY_MODES_SCRIPT})
endif()

# The program, and the files that only this generator's package has, from
# the same build tree: each entry names a tree, a project and a component.
set(components "")
if(CPACK_GENERATOR STREQUAL "DEB")
    set(components ${CPACK_ONETWO_DEBIAN_COMPONENTS})
elseif(CPACK_GENERATOR STREQUAL "RPM")
    set(components ${CPACK_ONETWO_RPM_COMPONENTS})
endif()
if(components)
    list(GET CPACK_INSTALL_CMAKE_PROJECTS 0 1 tree_and_project)
    set(CPACK_INSTALL_CMAKE_PROJECTS "")
    foreach(component IN LISTS components)
        list(APPEND CPACK_INSTALL_CMAKE_PROJECTS ${tree_and_project} ${component} /)
    endforeach()
endif()
