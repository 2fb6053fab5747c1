#!/bin/sh
# PrefixInstallTest.sh BUILD_DIR: a user's own install, `cmake --install
# BUILD_DIR --prefix DIR`, run as a user without privileges (nobody, when
# the test runs as root), writes every file under DIR and nothing anywhere
# else; the beacon's system units are left out, as systemd would not read
# them there.
set -eu
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$scratch/home/.local
mkdir -p "$scratch/home"
# cmake --install writes its list of installed files into the build folder,
# which is the user's own; as root the test lends that one file to nobody.
manifest=$build/install_manifest.txt
if [ "$(id -u)" = 0 ]; then
  chown nobody "$scratch/home"
  chmod 755 "$scratch"
  touch "$manifest"
  owner=$(stat -c %u:%g "$manifest")
  chown nobody "$manifest"
  as_user() { setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$scratch/home" "$@"; }
else
  as_user() { env HOME="$scratch/home" "$@"; }
fi
status=0
as_user cmake --install "$build" --prefix "$prefix" > "$scratch/install.log" 2>&1 || status=$?
[ "$(id -u)" != 0 ] || chown "$owner" "$manifest"
[ $status = 0 ] || { cat "$scratch/install.log" >&2; fail "cmake --install --prefix failed as $(as_user id -un)"; }

# Every file cmake wrote, as it says and as its manifest lists, is under the prefix.
written=$(sed -n 's/^-- \(Installing\|Up-to-date\): //p' "$scratch/install.log")
[ -n "$written" ] || fail "the install wrote nothing: $(cat "$scratch/install.log")"
for file in $written $(cat "$manifest"); do
  case $file in
    "$prefix"/*) ;;
    *) fail "written outside the prefix: $file" ;;
  esac
done
for file in bin/vorel-cli share/doc/vorel-cli/copyright share/doc/vorel-cli/README.md; do
  [ -e "$prefix/$file" ] || fail "$file is not installed under the prefix"
done
find "$prefix" -name '*.service' | grep -q . && fail "units installed under the prefix: $(find "$prefix" -name '*.service')"
grep -q "Left out: the beacon's systemd units" "$scratch/install.log" || fail "the install does not say the units are left out"
echo "install under $prefix: $(echo "$written" | wc -l) files, nothing outside"
