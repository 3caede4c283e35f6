# shellcheck shell=bash disable=SC2154,SC2034 # fail is the caller's; release_url is for the caller
# The URL that releases are published under (ONETWO_RELEASE_URL), for
# tools/release and tools/publish, which source this file and define fail
# first: onetwo_release_url TOOL URL sets release_url to URL without its
# trailing slash, or fails where URL is not absolute, or holds white space
# or a '$' (dnf would expand it in rpm/onetwo.repo).
onetwo_release_url() {
    [[ $2 =~ ^[a-zA-Z][a-zA-Z0-9+.-]*://[^[:space:]\$]+$ ]] ||
        fail "ONETWO_RELEASE_URL '$2' is not an absolute URL without white space or '\$'"
    release_url=${2%/}
}
