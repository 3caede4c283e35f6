# Install rules and the packages made from them.

install(TARGETS onetwo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(WIN32)
    install(FILES README.md DESTINATION .)
else()
    install(FILES doc/onetwo.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_SYSTEM_NAME ${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_STRIP_FILES ON)
include(cmake/checksums.cmake)
include(CPack)
