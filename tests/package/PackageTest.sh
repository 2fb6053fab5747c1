#!/bin/sh
# PackageTest.sh BUILD_DIR VERSION MAINTAINER: builds the two .debs from
# BUILD_DIR with CPack (or takes vorel-cli_*.deb and vorel_*.deb from
# $VOREL_DEB_DIR), unpacks them into a scratch root and checks them as Debian
# would take them: lintian without an error or a warning, the programs
# hardened, stripped and without RUNPATH, each file where the desktop, the
# shell and systemd look for it, the units verified by systemd as installed,
# with their ExecStart in the package, and the unpacked programs running.
set -eu
build=$1
version=$2
maintainer=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

if [ -n "${VOREL_DEB_DIR:-}" ]; then
  debs=$VOREL_DEB_DIR
else
  cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" > "$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log" >&2; fail "cpack could not build the packages"; }
  debs=$scratch/out
fi
arch=$(dpkg --print-architecture)
cli_deb=$debs/vorel-cli_${version}-1_$arch.deb
gui_deb=$debs/vorel_${version}-1_$arch.deb
for deb in "$cli_deb" "$gui_deb"; do
  [ -f "$deb" ] || fail "no package $(basename "$deb") (there: $(ls "$debs"))"
done

# The control fields: names, version, maintainer, and the dependencies from the linked libraries.
field() { dpkg-deb -f "$1" "$2"; }
[ "$(field "$cli_deb" Package)" = vorel-cli ] || fail "package name $(field "$cli_deb" Package)"
[ "$(field "$gui_deb" Package)" = vorel ] || fail "package name $(field "$gui_deb" Package)"
for deb in "$cli_deb" "$gui_deb"; do
  [ "$(field "$deb" Version)" = "$version-1" ] || fail "$(basename "$deb"): version $(field "$deb" Version)"
  [ "$(field "$deb" Maintainer)" = "$maintainer" ] || fail "$(basename "$deb"): maintainer $(field "$deb" Maintainer)"
done
depends_on() {
  deps=$(field "$1" Depends)
  shift
  for dep in "$@"; do
    echo "$deps" | tr ',' '\n' | sed 's/^ *//' | grep -qx -- "$dep\( (.*)\)\?" || fail "Depends lacks $dep: $deps"
  done
}
depends_on "$cli_deb" libc6 libqt6core6 libqt6serialport6
depends_on "$gui_deb" libc6 libqt6core6 libqt6widgets6 libqt6svg6
field "$gui_deb" Depends | grep -q "vorel-cli (= $version-1)" ||
  fail "vorel does not depend on exactly its vorel-cli: $(field "$gui_deb" Depends)"
field "$cli_deb" Depends | grep -q 'libqt6widgets6' && fail "vorel-cli depends on Qt Widgets"

# Maintainer scripts: a removed vorel-cli stops its beacons, and systemd is told.
dpkg-deb -e "$cli_deb" "$scratch/control"
for script in prerm postinst postrm; do
  [ -x "$scratch/control/$script" ] || fail "vorel-cli has no executable $script"
  sh -n "$scratch/control/$script" || fail "$script is no shell script"
done
grep -q "deb-systemd-invoke stop .*vorel-beacon@\*\.service" "$scratch/control/prerm" ||
  fail "prerm does not stop the beacons"
grep -q "daemon-reload" "$scratch/control/postrm" || fail "postrm does not reload systemd"

# Each package's files, and no file in both.
(dpkg-deb -c "$cli_deb" | awk '{print $6}' | grep -v '/$' | sort) > "$scratch/cli.files"
(dpkg-deb -c "$gui_deb" | awk '{print $6}' | grep -v '/$' | sort) > "$scratch/gui.files"
both=$(comm -12 "$scratch/cli.files" "$scratch/gui.files")
[ -z "$both" ] || fail "files in both packages: $both"
has() { grep -qx "\./$2" "$scratch/$1.files" || fail "$1 package lacks $2"; }
has cli usr/bin/vorel-cli
has cli usr/share/doc/vorel-cli/copyright
has cli usr/share/doc/vorel-cli/changelog.Debian.gz
has cli usr/share/doc/vorel-cli/README.md
has gui usr/bin/vorel
has gui usr/share/doc/vorel/copyright
has gui usr/share/doc/vorel/changelog.Debian.gz
grep -q '/systemd/' "$scratch/gui.files" && fail "the systemd units are in the vorel package"

root=$scratch/root
dpkg-deb -x "$cli_deb" "$root"
dpkg-deb -x "$gui_deb" "$root"

# Hardened, stripped, found by the loader without a RUNPATH. Stack clash
# protection and control flow integrity are not among the flags Debian 12's
# dpkg-buildflags gives.
for file in usr/bin/vorel usr/bin/vorel-cli; do
  [ -x "$root/$file" ] || fail "$file is not an executable"
  hardening-check --nocfprotection "$root/$file" > "$scratch/hardening" 2>&1 || { cat "$scratch/hardening" >&2; fail "$file is not hardened"; }
  readelf -d "$root/$file" | grep -Eq 'RUNPATH|RPATH' && fail "$file has a RUNPATH: $(readelf -d "$root/$file" | grep PATH)"
  readelf -S "$root/$file" | grep -Eq '\.comment|\.symtab' && fail "$file is not stripped: $(readelf -S "$root/$file" | grep -E '\.comment|\.symtab')"
done

# The desktop entry, its icon and the AppStream metainfo of the windows.
desktops=$(ls "$root"/usr/share/applications/*.desktop 2>/dev/null) || fail "no desktop entry in usr/share/applications"
for desktop in $desktops; do
  desktop-file-validate "$desktop" || fail "$(basename "$desktop") does not validate"
  # The entry's program (TryExec, when it starts it through a shell) and Icon name files of the package.
  exec=$(sed -n 's/^TryExec=//p' "$desktop")
  [ -n "$exec" ] || exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
  [ -x "$root/usr/bin/$exec" ] || fail "Exec=$exec is not in usr/bin"
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  ls "$root"/usr/share/icons/hicolor/*/apps/"$icon".* > /dev/null 2>&1 ||
    fail "Icon=$icon is not under usr/share/icons/hicolor/SIZE/apps"
done
metainfo=$(ls "$root"/usr/share/metainfo/*.metainfo.xml 2>/dev/null) || fail "no metainfo in usr/share/metainfo"
for file in $metainfo; do
  out=$(appstreamcli validate --pedantic --no-net "$file" 2>&1) || fail "$(basename "$file"): $out"
  echo "$out" | grep -q '^[EWIP]:' && fail "$(basename "$file") has remarks: $out"
  id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$file")
  [ "$(basename "$file")" = "$id.metainfo.xml" ] || fail "$(basename "$file") is not named after its id $id"
  launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$file")
  [ -f "$root/usr/share/applications/$launchable" ] || fail "metainfo launches $launchable, which is not installed"
done

# The beacon's units where systemd looks, each starting a program of the package.
units=$(find "$root" -name '*.service' -o -name '*.timer')
for unit in vorel-beacon.service vorel-beacon@.service; do
  echo "$units" | grep -q "/$unit\$" || fail "no $unit in the package"
done
for unit in $units; do
  case $unit in
    "$root"/usr/lib/systemd/system/* | "$root"/lib/systemd/system/*) ;;
    *) fail "${unit#"$root"/} is not in a folder systemd reads" ;;
  esac
  program=$(sed -n 's/^ExecStart=\([^ ]*\).*/\1/p' "$unit")
  case $program in
    /*) ;;
    *) fail "$(basename "$unit"): ExecStart=$program is not a path" ;;
  esac
  [ -x "$root$program" ] || fail "$(basename "$unit"): ExecStart=$program is not in the package"
  out=$("$root$program" --version) || fail "$(basename "$unit"): the unpacked $program --version failed"
  [ "$out" = "$(basename "$program") $version" ] || fail "$program --version printed '$out'"
  # systemd reads the unit as installed: the program and the manual page it names from the unpacked root.
  case $unit in
    *@.service) loaded=$scratch/verify/$(basename "$unit" .service)lf1.service ;;
    *) loaded=$scratch/verify/$(basename "$unit") ;;
  esac
  mkdir -p "$scratch/verify"
  sed "s|^ExecStart=$program|ExecStart=$root$program|" "$unit" > "$loaded"
  out=$(MANPATH="$root/usr/share/man" systemd-analyze verify "$loaded" 2>&1) ||
    fail "systemd-analyze verify $(basename "$unit"): $out"
  [ -z "$out" ] || fail "systemd-analyze verify $(basename "$unit"): $out"
done
# Nothing outside /usr (and /lib for the units): the packages leave /etc, /opt and /home alone.
outside=$(cd "$root" && find . -mindepth 1 -maxdepth 1 ! -name usr ! -name lib)
[ -z "$outside" ] || fail "files outside /usr: $outside"

out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/vorel" --version) ||
  fail "the unpacked vorel --version failed"
[ "$out" = "vorel $version" ] || fail "vorel --version printed '$out'"

# Debian's own judgement: no error and no warning (the infos accepted are listed in docs/install.md).
for deb in "$cli_deb" "$gui_deb"; do
  lintian --fail-on error,warning --info "$deb" > "$scratch/lintian" 2>&1 ||
    { cat "$scratch/lintian" >&2; fail "lintian on $(basename "$deb")"; }
  sed "s/^/$(basename "$deb"): /" "$scratch/lintian"
done
echo "packages $(basename "$cli_deb") and $(basename "$gui_deb") checked"
