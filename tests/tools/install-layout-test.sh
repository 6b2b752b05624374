#!/bin/sh
# Installs the build into a staging root twice, as `cmake --install` with DESTDIR does, and checks
# what a user's machine gets: the program, help files, desktop entry, the empty staging table,
# and a writable machine hive with the keys the program opens, which a second install keeps.
#
#   install-layout-test.sh BUILD_DIR
set -eu
build=$1
root=$(mktemp -d /tmp/tidemark-install-XXXXXX)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
for file in usr/bin/tidemark usr/bin/tidemark-regimport usr/share/tidemark/TD.HLP \
  usr/share/tidemark/VELTRAMI.HLP usr/share/applications/tidemark.desktop \
  var/lib/tidemark/Data/TDExport.DAT var/lib/tidemark/Data/TDExport.IDX \
  var/lib/tidemark/Data/TDExport.BLB; do
  [ -s "$root/$file" ] || fail "$file is missing"
done
[ "$(readlink "$root/etc/tidemark/hklm.reg")" = /var/lib/tidemark/hklm.reg ] ||
  fail "/etc/tidemark/hklm.reg does not lead to the machine folder's hive"
hive=$root/var/lib/tidemark/hklm.reg
for line in '[Software\Veltrami\File Locations]' '[Software\Veltrami\Network]' \
  '"ExeFolder"="/var/lib/tidemark/"' '"DataFolder"="/var/lib/tidemark/Data/"' \
  '"HTTPRetryTimes"="3"' '"FTPHostPath"='; do
  grep -qF "$line" "$hive" || fail "the hive lacks $line"
done
[ "$(stat -c %a "$hive")" = 666 ] || fail "the hive is not writable by the machine's users"
[ "$(stat -c %a "$root/var/lib/tidemark/Data")" = 777 ] || fail "Data is not writable by all"
grep -qx 'Exec=tidemark' "$root/usr/share/applications/tidemark.desktop" ||
  fail "the desktop entry does not start tidemark"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/tidemark.desktop"
fi

# A value the program stored survives a second install.
printf 'REGEDIT4\n\n[Software\\Veltrami\\File Locations]\n"TDExportFolder"="/home/u/Docs"\n' |
  "$root/usr/bin/tidemark-regimport" --hive "$hive" -
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
grep -qF '"TDExportFolder"="/home/u/Docs"' "$hive" || fail "a second install replaced the hive"
echo "install layout: ok"
