# After CPack has made the packages, it runs write-checksums.cmake, which
# writes SHA256SUMS beside them for `sha256sum -c`.
list(APPEND CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/write-checksums.cmake)
