# The Debian release of the host that builds ("12", "13"), in
# debian_version, or empty on any other system: where a promise depends on
# the host, it depends on this. `cmake -P tests/debian-version.cmake`
# prints it, for the scripts that need it too.
cmake_policy(PUSH)
cmake_policy(VERSION 3.25)
set(debian_version "")
if(EXISTS /etc/os-release)
    file(STRINGS /etc/os-release os_release REGEX "^(ID|VERSION_ID)=")
    if("ID=debian" IN_LIST os_release AND os_release MATCHES "VERSION_ID=\"?([0-9]+)")
        set(debian_version ${CMAKE_MATCH_1})
    endif()
endif()
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${debian_version}")
endif()
cmake_policy(POP)
