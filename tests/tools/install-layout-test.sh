#!/bin/sh
# Installs the build into a staging root twice, as `cmake --install` with DESTDIR does, and checks
# what a user's machine gets: the program, help files, desktop entry, the empty staging table,
# and a machine hive with the keys the program opens, which a second install keeps; the machine
# folders and the hive writable by the group "tidemark" only, also through the package's postinst.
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
# Writable by the group "tidemark" (its members run the program), by no other user.
group_modes() {
  machine=$1/var/lib/tidemark
  [ "$(stat -c %a "$machine/hklm.reg")" = 664 ] || fail "the hive is not 0664"
  for folder in "$machine" "$machine/Data" "$machine/Cfg"; do
    [ "$(stat -c %a "$folder")" = 2775 ] || fail "$folder is not 2775"
  done
  [ "$(stat -c %a "$machine/Data/TDExport.DAT")" = 664 ] || fail "the staging table is not 0664"
  others=$(find "$machine" -perm -0002 -print)
  [ -z "$others" ] || fail "writable by every user: $others"
}
group_modes "$root"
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

# An install over one that let every user write takes that back.
chmod 0777 "$root/var/lib/tidemark" "$root/var/lib/tidemark/Data"
chmod 0666 "$hive"
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
group_modes "$root"

# The package's postinst on a machine without the group, run in a second staging root: the
# commands that make the group and give files to it only record what they were asked.
pkg=$root/package
stubs=$root/stubs
mkdir -p "$pkg" "$stubs"
DESTDIR=$pkg cmake --install "$build" --prefix /usr >/dev/null
rm -rf "$pkg/var/lib/tidemark" "$pkg/etc/tidemark"
printf '#!/bin/sh\n[ "$1 $2" = "group tidemark" ] && [ -e "%s/group-made" ]\n' "$stubs" \
  >"$stubs/getent"
for command in addgroup groupadd; do
  printf '#!/bin/sh\necho "%s $*" >>"%s/log"\ntouch "%s/group-made"\n' \
    "$command" "$stubs" "$stubs" >"$stubs/$command"
done
printf '#!/bin/sh\necho "chgrp $*" >>"%s/log"\n' "$stubs" >"$stubs/chgrp"
chmod +x "$stubs/getent" "$stubs/addgroup" "$stubs/groupadd" "$stubs/chgrp"
sed "s|sh /usr/share/tidemark/machine-setup.sh \"\"|sh $pkg/usr/share/tidemark/machine-setup.sh $pkg|" \
  "$build/tools/install/postinst" >"$stubs/postinst"
grep -q "machine-setup.sh $pkg " "$stubs/postinst" || fail "the postinst does not run the set-up"
PATH=$stubs:$PATH sh "$stubs/postinst" configure >/dev/null
grep -Eqx '(addgroup --system --quiet|groupadd --system) tidemark' "$stubs/log" ||
  fail "the postinst made no system group tidemark: $(cat "$stubs/log")"
grep -q "^chgrp tidemark $pkg/var/lib/tidemark .*$pkg/var/lib/tidemark/hklm.reg" "$stubs/log" ||
  fail "the postinst did not give the folders and the hive to the group: $(cat "$stubs/log")"
group_modes "$pkg"
PATH=$stubs:$PATH sh "$stubs/postinst" configure >/dev/null
[ "$(grep -c group "$stubs/log")" -eq 1 ] || fail "a second configure made the group again"
echo "install layout: ok"
