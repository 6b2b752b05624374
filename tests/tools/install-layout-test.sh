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
entry=$root/usr/share/applications/tidemark.desktop
grep -qx 'Icon=tidemark' "$entry" || fail "the desktop entry names no icon"
[ -s "$root/usr/share/icons/hicolor/48x48/apps/tidemark.png" ] || fail "the icon is not installed"
# One main category, so the menu lists the program once; the validator's hints count as faults.
main='AudioVideo Audio Video Development Education Game Graphics Network Office Science Settings System Utility'
count=0
for category in $(sed -n 's/^Categories=//p' "$entry" | tr ';' ' '); do
  for known in $main; do [ "$category" = "$known" ] && count=$((count + 1)); done
done
[ "$count" -eq 1 ] || fail "the desktop entry names $count main categories"
report=$(desktop-file-validate "$entry") || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"

# A value the program stored survives a second install.
printf 'REGEDIT4\n\n[Software\\Veltrami\\File Locations]\n"TDExportFolder"="/home/u/Docs"\n' |
  "$root/usr/bin/tidemark-regimport" --hive "$hive" -
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
grep -qF '"TDExportFolder"="/home/u/Docs"' "$hive" || fail "a second install replaced the hive"
echo "install layout: ok"
