# Run by cpack after each package is made (CPACK_POST_BUILD_SCRIPTS).
#
# CPack writes a .deb's three members (debian-binary, control.tar.gz,
# data.tar.gz) to disk before it joins them, and the ar archive keeps their
# modes, which the builder's umask decided. Give each the mode 100644 that
# dpkg-deb itself writes, so the package does not depend on the umask.
# Every other field is already fixed: owner 0, the SOURCE_DATE_EPOCH time.

foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package MATCHES "\\.deb$")
        continue()
    endif()
    file(READ ${package} magic LIMIT 8)
    if(NOT magic STREQUAL "!<arch>\n")
        message(FATAL_ERROR "${package} is not an ar archive")
    endif()
    file(SIZE ${package} package_size)
    # Each member: a 60-byte header of text fields (name 16, time 12, owner 6,
    # group 6, mode 8, size 10, "`\n"), then the data, padded to an even size.
    set(offset 8)
    while(offset LESS package_size)
        file(READ ${package} header OFFSET ${offset} LIMIT 60)
        string(LENGTH "${header}" header_length)
        if(header_length EQUAL 60)
            string(SUBSTRING "${header}" 58 2 header_end)
        endif()
        if(NOT header_length EQUAL 60 OR NOT header_end STREQUAL "`\n")
            message(FATAL_ERROR "${package}: no ar member header at byte ${offset}")
        endif()
        string(SUBSTRING "${header}" 48 10 member_size)
        string(STRIP "${member_size}" member_size)
        math(EXPR mode_offset "${offset} + 40")
        execute_process(
            COMMAND printf "%-8s" 100644
            COMMAND dd of=${package} bs=1 seek=${mode_offset} conv=notrunc status=none
            COMMAND_ERROR_IS_FATAL ANY)
        math(EXPR offset "${offset} + 60 + ${member_size} + ${member_size} % 2")
    endwhile()
endforeach()
