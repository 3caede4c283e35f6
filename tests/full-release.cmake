# The checks of the whole release (ONETWO_FULL_RELEASE_CHECKS, the
# full-release workflow): tools/release makes it from the shipping
# workflows' trees, building those that did not pass from these sources, and
# tests/check-release checks that trial (--unsigned), then walks the
# maintainer's release steps in a copy of the repository: two releases
# signed with throwaway keys, published on 127.0.0.1, installed and
# upgraded by their users.

set(full_release ${PROJECT_BINARY_DIR}/release)
# A trial, without keys or a release URL (and so without the winget and
# Scoop manifests), whatever the caller's environment holds.
set(without_keys env -u ONETWO_SIGNING_KEY -u ONETWO_CODESIGN_CERT -u ONETWO_CODESIGN_KEY -u ONETWO_TIMESTAMP_URL
    -u ONETWO_TIMESTAMP_CA -u ONETWO_CODESIGN_CA -u ONETWO_CODESIGN_PKCS11_MODULE -u ONETWO_CODESIGN_PIN_FILE
    -u ONETWO_PUBLISHED_KEY -u ONETWO_RELEASE_URL)
add_test(NAME full-release-make
    COMMAND sh -c [=[rm -rf "$1" && shift && exec "$@"]=] sh ${full_release}
            ${without_keys} ${PROJECT_SOURCE_DIR}/tools/release --unsigned ${full_release})
# Each runs tools/release, which may build the shipping trees: one at a time.
set_tests_properties(full-release-make PROPERTIES FIXTURES_SETUP full-release TIMEOUT 5400
    RESOURCE_LOCK shipping-trees)
foreach(kind IN ITEMS unsigned signed)
    add_test(NAME full-release-${kind}
        COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/check-release ${kind} ${full_release}
                ${CMAKE_CURRENT_BINARY_DIR}/check-release-${kind})
    set_tests_properties(full-release-${kind} PROPERTIES FIXTURES_REQUIRED full-release TIMEOUT 5400)
endforeach()
# The unsigned check makes the release again from the shipping trees as
# full-release-make left them; the signed one makes its releases in a copy
# of the repository with trees of its own, beside it.
set_tests_properties(full-release-unsigned PROPERTIES RESOURCE_LOCK shipping-trees)
