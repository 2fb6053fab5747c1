#!/bin/sh
# PackageTest.sh BUILD_DIR VERSION: builds the .deb from BUILD_DIR with CPack
# (or takes $VOREL_DEB), unpacks it into a scratch root and checks that each
# file is where the desktop, the shell and systemd look for it, that the
# package names its library dependencies, and that the unpacked programs run.
set -eu
build=$1
version=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

if [ -n "${VOREL_DEB:-}" ]; then
  deb=$VOREL_DEB
else
  cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" > "$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log" >&2; fail "cpack could not build the package"; }
  deb=$(ls "$scratch"/out/vorel_*.deb)
fi
[ -f "$deb" ] || fail "no package: $deb"
case $(basename "$deb") in
  vorel_${version}-*_*.deb) ;;
  *) fail "$(basename "$deb") does not carry the version $version" ;;
esac

[ "$(dpkg-deb -f "$deb" Package)" = vorel ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version-1" ] || fail "package version $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libqt6core6 libqt6widgets6 libqt6serialport6 libqt6svg6; do
  echo "$depends" | grep -q "$lib" || fail "Depends lacks $lib: $depends"
done

root=$scratch/root
dpkg-deb -x "$deb" "$root"
for file in usr/bin/vorel usr/bin/vorel-cli; do
  [ -x "$root/$file" ] || fail "$file is not an executable"
done
desktops=$(ls "$root"/usr/share/applications/*.desktop 2>/dev/null) || fail "no desktop entry in usr/share/applications"
for desktop in $desktops; do
  if command -v desktop-file-validate > /dev/null; then
    desktop-file-validate "$desktop" || fail "$(basename "$desktop") does not validate"
  fi
  # The entry's program (TryExec, when it starts it through a shell) and Icon name files of the package.
  exec=$(sed -n 's/^TryExec=//p' "$desktop")
  [ -n "$exec" ] || exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
  [ -x "$root/usr/bin/$exec" ] || fail "Exec=$exec is not in usr/bin"
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  ls "$root"/usr/share/icons/hicolor/*/apps/"$icon".* > /dev/null 2>&1 ||
    fail "Icon=$icon is not under usr/share/icons/hicolor/SIZE/apps"
done
ls "$root"/usr/share/doc/vorel/README* > /dev/null 2>&1 || fail "no README in usr/share/doc/vorel"
# The beacon's systemd units, where systemd looks.
units=$(find "$root" -name '*.service' -o -name '*.timer')
for unit in vorel-beacon.service vorel-beacon@.service; do
  echo "$units" | grep -q "/$unit\$" || fail "no $unit in the package"
done
for unit in $units; do
  case $unit in
    "$root"/usr/lib/systemd/system/* | "$root"/usr/lib/systemd/user/* | "$root"/lib/systemd/system/*) ;;
    *) fail "${unit#"$root"/} is not in a folder systemd reads" ;;
  esac
done
# Nothing outside /usr (and /lib for the units): the package leaves /etc, /opt and /home alone.
outside=$(cd "$root" && find . -mindepth 1 -maxdepth 1 ! -name usr ! -name lib)
[ -z "$outside" ] || fail "files outside /usr: $outside"

out=$("$root/usr/bin/vorel-cli" --version) || fail "the unpacked vorel-cli --version failed"
[ "$out" = "vorel-cli $version" ] || fail "vorel-cli --version printed '$out'"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/vorel" --version) ||
  fail "the unpacked vorel --version failed"
[ "$out" = "vorel $version" ] || fail "vorel --version printed '$out'"
echo "package $(basename "$deb") checked"
