# Sourced by the package tests: a clean minimal Debian 12 root, made once by debootstrap and
# kept as a tar file in the cache with the packages apt downloads, and a way to run commands in
# it. The caller sets `work` (a scratch folder), `cache`, `test_name` and `fail`, and runs as
# root or with sudo without a password. Remove the cache folder to start again from nothing.

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo -n true 2>/dev/null || fail "needs root, or sudo without a password, to make a Debian root"
  sudo=(sudo -n)
fi
release_tools=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../tools/release" && pwd)

# in_root COMMAND...: runs COMMAND in the root, with /proc, the X socket and apt's download
# cache mounted in a mount namespace of its own, so nothing stays mounted afterwards.
in_root() {
  "${sudo[@]}" unshare --mount --propagation private -- sh -c '
    root=$1; cache=$2; shift 2
    mount -t proc proc "$root/proc" &&
    mkdir -p "$root/tmp/.X11-unix" "$cache/archives/partial" &&
    mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix" &&
    mount --bind "$cache/archives" "$root/var/cache/apt/archives" &&
    exec chroot "$root" "$@"' sh "$work/root" "$cache" "$@"
}

# apt_in_root ARGUMENTS...: apt-get in the root. Roots of tests running side by side share apt's
# download cache, whose lock apt does not wait for, so they take turns.
apt_in_root() {
  local lock status=0
  exec {lock}>"$cache/apt.lock"
  flock "$lock"
  in_root env DEBIAN_FRONTEND=noninteractive apt-get "$@" || status=$?
  exec {lock}>&-
  return "$status"
}

# make_bare_root: the bare root in $cache/root.tar, debootstrap's minimal variant from the
# archive this machine uses, with apt pointed at the same entries (updates and security
# included).
# Tests running side by side wait for each other's root.
make_bare_root() {
  "${sudo[@]}" mkdir -p "$cache"
  exec {root_lock}>"$cache/root.lock"
  flock "$root_lock"
  [ -f "$cache/root.tar" ] && { exec {root_lock}>&-; return 0; }
  local mirror start
  mirror=$("$release_tools/debian_sources.sh" deb | sed -n 's/^URIs: *//p' | head -n 1 | cut -d' ' -f1)
  [ -n "$mirror" ] || fail "no Debian mirror among apt's sources"
  start=$(date +%s)
  "${sudo[@]}" rm -rf "$cache/bare"
  "${sudo[@]}" debootstrap --variant=minbase bookworm "$cache/bare" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    fail "debootstrap failed"
  "${sudo[@]}" rm -f "$cache/bare/etc/apt/sources.list"
  "$release_tools/debian_sources.sh" deb all | "${sudo[@]}" tee "$cache/bare/etc/apt/sources.list.d/debian.sources" >/dev/null
  "${sudo[@]}" chroot "$cache/bare" apt-get update -qq >"$work/apt.log" 2>&1 || fail "apt-get update failed in the root"
  "${sudo[@]}" tar -C "$cache/bare" -cf "$cache/root.tar.part" .
  "${sudo[@]}" mv "$cache/root.tar.part" "$cache/root.tar"
  "${sudo[@]}" rm -rf "$cache/bare"
  echo "$test_name: made the bare root in $(($(date +%s) - start)) s"
  exec {root_lock}>&-
}

# unpack_root TAR: the root from TAR in $work/root, removed when the test ends (the caller's
# EXIT trap runs remove_root).
unpack_root() {
  mkdir "$work/root"
  "${sudo[@]}" tar -C "$work/root" -xf "$1"
}
remove_root() {
  [ -d "$work/root" ] && "${sudo[@]}" rm -rf "$work/root"
  return 0
}

# make_tools_root PACKAGE...: the bare root with PACKAGE... installed from the same archive,
# kept beside it as a tar file named after the list (a new list makes a new one); prints its
# path.
make_tools_root() {
  local tar
  tar=$cache/root-$(echo "$*" | md5sum | cut -c1-12).tar
  make_bare_root >&2
  exec {root_lock}>"$cache/root.lock"
  flock "$root_lock"
  if [ ! -f "$tar" ]; then
    local start
    start=$(date +%s)
    unpack_root "$cache/root.tar"
    { apt_in_root update -qq && apt_in_root install -y -q --no-install-recommends "$@"; } \
      >"$work/tools.log" 2>&1 || fail "could not install $* in the root"
    "${sudo[@]}" tar -C "$work/root" -cf "$tar.part" .
    "${sudo[@]}" mv "$tar.part" "$tar"
    remove_root
    echo "$test_name: installed $* in the root in $(($(date +%s) - start)) s" >&2
  fi
  exec {root_lock}>&-
  echo "$tar"
}
