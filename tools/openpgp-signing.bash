# shellcheck shell=bash disable=SC2154 # fail and root are the caller's
# The OpenPGP key that signs, for tools/release and tools/publish, which
# source this file; each defines fail and root first. onetwo_signing_key
# reads:
#
#   ONETWO_SIGNING_KEY    an OpenPGP key (id or fingerprint) in the caller's
#                         GNUPGHOME: one secret key, the project's
#   ONETWO_PUBLISHED_KEY  optional: the armored public key to hold the
#                         signatures to in place of keys/onetwo.asc (the
#                         checks' throwaway key); said when set
#
# and sets signing_fpr (the key's primary fingerprint), published_key (the
# public key users hold, an absolute path) and published_name (how to name
# it), or fails before anything is made: no key, a name for none or two, no
# published key (a release is signed only once the project has published
# its key in keys/, so that its own source release says where the key is),
# or another key than the published one. gpg then signs as the caller's
# GNUPGHOME has it: with the newest signing subkey of that key, and once
# more for each local-user of gpg.conf. A trial signature, checked as users
# check it, with the published key alone (tools/verify-release), refuses a
# subkey that key does not hold and a second signer, saying which.

# gpg_sign ARG...: gpg signs with the key named by its fingerprint (or its
# signing subkey), whatever the caller's default key is, with SHA-512.
gpg_sign() { gpg --batch --yes --local-user "$signing_fpr" --digest-algo SHA512 "$@"; }

# The primary key's fingerprint of each key in gpg's colon listing.
onetwo_primary_fingerprints() {
    awk -F: '$1 == "sec" || $1 == "pub" { primary = 1; next } $1 == "fpr" && primary { print $10; primary = 0 }'
}

# onetwo_signing_key TOOL: TOOL names the caller in what it says.
onetwo_signing_key() {
    local tool=$1 signing_key=${ONETWO_SIGNING_KEY:-} project_fpr probe probe_said
    [[ -n $signing_key ]] ||
        fail "ONETWO_SIGNING_KEY is not set: a release is signed (tools/release --unsigned makes a trial that is not)"
    command -v gpg >/dev/null || fail "gpg is missing (Debian: gpg; tools/install-deps test installs it)"
    signing_fpr=$(gpg --batch --with-colons --list-secret-keys -- "$signing_key" 2>/dev/null | onetwo_primary_fingerprints) ||
        fail "ONETWO_SIGNING_KEY: no secret key '$signing_key' in ${GNUPGHOME:-~/.gnupg}"
    [[ -n $signing_fpr ]] || fail "ONETWO_SIGNING_KEY: no secret key '$signing_key' in ${GNUPGHOME:-~/.gnupg}"
    [[ $signing_fpr != *$'\n'* ]] ||
        fail "ONETWO_SIGNING_KEY: '$signing_key' names more than one secret key:"$'\n'"$signing_fpr"
    published_key=${ONETWO_PUBLISHED_KEY:-}
    if [[ -n $published_key ]]; then
        [[ -r $published_key ]] || fail "ONETWO_PUBLISHED_KEY: cannot read $published_key"
        published_key=$(realpath "$published_key")
        published_name=$published_key
        echo "$tool: held to the public key in $published_key (ONETWO_PUBLISHED_KEY), not keys/onetwo.asc"
    else
        published_key=$root/keys/onetwo.asc published_name=keys/onetwo.asc
        [[ -e $published_key ]] ||
            fail "keys/onetwo.asc is missing: publish the project's key before its first signed release (HACKING, \"Making a release\"), so that the release says where its key is"
    fi
    project_fpr=$(gpg --batch --with-colons --show-keys "$published_key" 2>/dev/null | onetwo_primary_fingerprints) || true
    [[ $signing_fpr == "$project_fpr" ]] ||
        fail "ONETWO_SIGNING_KEY is $signing_fpr, not the project's key in $published_name (${project_fpr:-unreadable})"
    probe=$(mktemp -d)
    mkdir "$probe/tree"
    echo "onetwo: a trial signature" >"$probe/tree/probe"
    (cd "$probe/tree" && sha256sum probe >SHA256SUMS)
    if ! gpg_sign --armor --detach-sign --output "$probe/tree/SHA256SUMS.asc" "$probe/tree/SHA256SUMS" 2>"$probe/gpg.log"; then
        cat "$probe/gpg.log" >&2
        rm -rf "$probe"
        fail "gpg cannot sign with $signing_fpr"
    fi
    if ! probe_said=$("$root/tools/verify-release" "$probe/tree" "$published_key" 2>&1); then
        rm -rf "$probe"
        fail "a signature by ONETWO_SIGNING_KEY does not verify with $published_name alone, as users check it: ${probe_said#verify-release: SHA256SUMS.asc: }"
    fi
    rm -rf "$probe"
}
