# A throwaway Debian system, as a person's fresh one: made with debootstrap, with this machine's
# package sources, used through chroot and removed afterwards. Sourced by the scripts beside it.
#
#   fresh_debian_make      makes it in $fresh_root (set by fresh_debian_make) and mounts /proc
#   fresh_debian_mount     mounts a file system there: fresh_debian_mount TYPE-OR-BIND SOURCE PATH
#   fresh_debian_run       runs a command in it, as root, with a clean environment
#   fresh_debian_fail      says what failed, with the end of the last log, and exits
# The system is unmounted and removed when the script exits, however it exits.

. /etc/os-release
fresh_suite=${VERSION_CODENAME:?this is not a Debian system with a release name}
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

fresh_debian_make() {
    # debootstrap, mount and chroot act on the whole system.
    [ "$(id -u)" -eq 0 ] || fresh_debian_fail "a fresh Debian system is made as root: run this command as root"
    # This machine's own Debian mirror: the first address in its package sources.
    mirror=$(sed -n 's/^URIs:[[:space:]]*//p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1)
    [ -n "$mirror" ] || mirror=$(awk '$1 == "deb" { print ($2 ~ /^\[/ ? $3 : $2); exit }' \
                                     /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null)
    [ -n "$mirror" ] || fresh_debian_fail "no Debian mirror in this machine's package sources"

    fresh_root=$(mktemp -d /var/tmp/tezmo-debian-XXXXXX)
    trap fresh_debian_cleanup EXIT
    trap 'exit 130' INT TERM
    echo "making a fresh Debian $fresh_suite with debootstrap"
    debootstrap --variant=minbase "$fresh_suite" "$fresh_root" "$mirror" >"$fresh_root.log" 2>&1 ||
        fresh_debian_fail "debootstrap failed"
    fresh_debian_mount proc proc /proc
    # The same package sources as this machine, security updates included.
    cp /etc/apt/sources.list.d/*.sources "$fresh_root/etc/apt/sources.list.d/" 2>/dev/null || true
    [ -f /etc/apt/sources.list ] && cp /etc/apt/sources.list "$fresh_root/etc/apt/sources.list"
    fresh_debian_run apt-get update -qq >"$fresh_root.log" 2>&1 ||
        fresh_debian_fail "apt-get update failed in the fresh system"
}
