#!/bin/sh
# MaintainerScriptsTest.sh SOURCE_DIR: vorel-cli's maintainer scripts run as
# dpkg runs them, on a machine booted with systemd (a private /run that holds
# /run/systemd/system) and on one without, with systemctl and
# deb-systemd-invoke replaced by recorders: a removal stops every beacon, an
# upgrade restarts the running ones, systemd is told of the units each time,
# and without systemd (or into another root) nothing is called.
# Needs a mount namespace (root, or user namespaces): exit 77 (skipped) without one.
set -eu
scripts=$1/dist/debian
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir "$scratch/bin"
for tool in systemctl deb-systemd-invoke; do
  printf '#!/bin/sh\necho "%s $*" >> "%s/calls"\n' "$tool" "$scratch" > "$scratch/bin/$tool"
  chmod 755 "$scratch/bin/$tool"
done
unshare --mount --map-root-user true 2>/dev/null || unshare --mount true 2>/dev/null || {
  echo "no mount namespace here: the maintainer scripts are not run"; exit 77; }

# run SYSTEMD(yes|no) SCRIPT ARGS...: the calls the script made, one a line.
run() {
  booted=$1
  shift
  : > "$scratch/calls"
  unshare --mount --map-root-user sh -c '
    set -e
    mount -t tmpfs tmpfs /run
    [ "$0" = no ] || mkdir -p /run/systemd/system
    PATH="$1:$PATH" sh "$2" "$3" "$4"' "$booted" "$scratch/bin" "$scripts/$1" "${2:-}" "${3:-}" ||
    fail "$* exited with $?"
  cat "$scratch/calls"
}

stop="deb-systemd-invoke stop vorel-beacon.service vorel-beacon@*.service"
restart="deb-systemd-invoke try-restart vorel-beacon.service vorel-beacon@*.service"
reload="systemctl --system daemon-reload"
nl='
'
check() {
  expected=$1
  shift
  got=$(run "$@")
  [ "$got" = "$expected" ] || fail "$*: called '$got', not '$expected'"
}
check "$stop" yes prerm remove
check "$stop" yes prerm deconfigure
check "" yes prerm upgrade 3.18-1
check "$reload" yes postinst configure
check "$reload$nl$restart" yes postinst configure 3.16-1
check "$reload" yes postrm remove
check "" yes postrm upgrade 3.18-1
check "" no prerm remove
check "" no postinst configure 3.16-1
check "" no postrm remove
got=$(DPKG_ROOT=/srv/chroot run yes prerm remove)
[ -z "$got" ] || fail "prerm into another root called '$got'"
echo "maintainer scripts checked"
