# A throwaway Debian system, as a person's fresh one: made with debootstrap from this machine's
# Debian mirror, used through chroot and removed afterwards. Sourced by the scripts beside it.
# Its release is TEZMO_DEBIAN: 11 (bullseye, the oldest the archive's mirrors still serve, with
# its security updates), 12 (bookworm, the default), 13 (trixie) or unstable (sid); its
# architecture TEZMO_ARCH, this machine's unless given. Another architecture's system runs its
# programs through qemu's user mode, registered first by tools/arm64/ensure-emulation.
#
#   fresh_debian_make      makes it in $fresh_root (set by fresh_debian_make) and mounts /proc
#   fresh_debian_mount     mounts a file system there: fresh_debian_mount TYPE-OR-BIND SOURCE PATH
#   fresh_debian_run       runs a command in it, as root, with a clean environment
#   fresh_debian_fail      says what failed, with the end of the last log, and exits
# A script that sets fresh_security=no before fresh_debian_make gets the release without its
# security updates: the release as its last point release left it.
# The system is unmounted and removed when the script exits, however it exits.

case "${TEZMO_DEBIAN:-12}" in
    11 | bullseye) fresh_suite=bullseye ;;
    12 | bookworm) fresh_suite=bookworm ;;
    13 | trixie) fresh_suite=trixie ;;
    unstable | sid) fresh_suite=sid ;;
    *) echo "$(basename "$0"): TEZMO_DEBIAN=$TEZMO_DEBIAN: give 11, 12, 13 or unstable" >&2; exit 2 ;;
esac
fresh_arch=${TEZMO_ARCH:-$(dpkg --print-architecture)}
fresh_root=""
fresh_mounts=""  # innermost last

fresh_debian_cleanup() {
    [ -n "$fresh_root" ] || return 0
    # Unmounted innermost first; a mount that stays keeps rm from crossing into it.
    for mounted in $(printf '%s\n' $fresh_mounts | sort -r); do
        mountpoint -q "$mounted" 2>/dev/null && umount "$mounted"
    done
    rm -rf --one-file-system "$fresh_root" "$fresh_root.log"
}

fresh_debian_fail() {
    echo "$(basename "$0"): $1" >&2
    [ -s "$fresh_root.log" ] && sed 's/^/    /' "$fresh_root.log" | tail -n "${2:-8}" >&2
    exit 1
}

fresh_debian_mount() {
    target="$fresh_root$3"
    mkdir -p "$target"
    if [ "$1" = bind ]; then mount --bind "$2" "$target"; else mount -t "$1" "$2" "$target"; fi
    fresh_mounts="$fresh_mounts $target"
}

fresh_debian_run() {
    chroot "$fresh_root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@"
}

# The first address among the package sources given whose path matches the pattern: deb822
# "URIs:" lines and one-line "deb" entries alike.
fresh_debian_mirror() {
    printf '%s\n' "$1" | awk -v pattern="$2" '
        $1 == "URIs:" { for (i = 2; i <= NF; i++) if ($i ~ pattern) { print $i; exit } }
        $1 == "deb" { address = ($2 ~ /^\[/) ? $3 : $2; if (address ~ pattern) { print address; exit } }'
}

fresh_debian_make() {
    # debootstrap, mount and chroot act on the whole system.
    [ "$(id -u)" -eq 0 ] || fresh_debian_fail "a fresh Debian system is made as root: run this command as root"
    # This machine's own Debian mirror and security mirror: the addresses in its package sources
    # that serve the release it runs and that release's security updates.
    sources=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
    mirror=$(fresh_debian_mirror "$sources" '/debian$')
    security=$(fresh_debian_mirror "$sources" '/debian-security$')
    [ -n "$mirror" ] || fresh_debian_fail "no Debian mirror in this machine's package sources"

    fresh_root=$(mktemp -d /var/tmp/tezmo-debian-XXXXXX)
    chmod 755 "$fresh_root"  # a system's root, which its own unprivileged users (apt's) can enter
    trap fresh_debian_cleanup EXIT
    trap 'exit 130' INT TERM
    echo "making a fresh Debian $fresh_suite for $fresh_arch with debootstrap"
    debootstrap --variant=minbase --arch="$fresh_arch" "$fresh_suite" "$fresh_root" "$mirror" >"$fresh_root.log" 2>&1 ||
        fresh_debian_fail "debootstrap failed"
    fresh_debian_mount proc proc /proc
    # The certificate authorities this machine's administrator added to its own (a network that
    # inspects its TLS traffic has one): a person's new system on the same network is given them
    # too. Debian's ca-certificates takes them in when it is installed there.
    if [ -d /usr/local/share/ca-certificates ]; then
        mkdir -p "$fresh_root/usr/local/share/ca-certificates"
        cp -R /usr/local/share/ca-certificates/. "$fresh_root/usr/local/share/ca-certificates/"
    fi
    # The release's own package sources, its updates and security updates included (unstable has
    # neither), from the same mirrors. A mirror may serve unstable as it stood some weeks ago,
    # under a Release file past its Valid-Until date; unstable is the one taken that way.
    {
        echo "Types: deb"; echo "URIs: $mirror"
        if [ "$fresh_suite" = sid ]; then
            echo "Suites: sid"; echo "Check-Valid-Until: no"
        else
            echo "Suites: $fresh_suite $fresh_suite-updates"
        fi
        echo "Components: main"; echo "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg"
        if [ -n "$security" ] && [ "$fresh_suite" != sid ] && [ "${fresh_security:-yes}" != no ]; then
            echo; echo "Types: deb"; echo "URIs: $security"; echo "Suites: $fresh_suite-security"
            echo "Components: main"; echo "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg"
        fi
    } >"$fresh_root/etc/apt/sources.list.d/debian.sources"
    rm -f "$fresh_root/etc/apt/sources.list"
    fresh_debian_run apt-get update -qq >"$fresh_root.log" 2>&1 ||
        fresh_debian_fail "apt-get update failed in the fresh system"
}
