#!/bin/sh
# Sets a machine up for Tidemark, once: the shared program folder with its Data and Cfg folders and
# the empty export staging table, and the machine hive with the keys the program opens, made from
# the installed template. A hive that exists already is left as it is, with every value a user or
# the program stored in it.
#
#   machine-setup.sh ROOT BINDIR SHAREDIR MACHINEDIR [make-group]
#
# ROOT is "" on the machine itself, a staging root otherwise; "make-group" makes the system group
# when the machine lacks it (the package's postinst and a plain `cmake --install` ask for it).
#
# The program writes its settings (the hive), FORM.INI and downloaded scripts for every user who
# runs it, as the settings are machine-wide. Those users are the members of the system group
# "tidemark": the folders (setgid, so what the program writes there stays the group's) and the hive
# are writable by the group, readable by all, and writable by no one else. Without the group (a
# staging root on a machine that lacks it) the files keep their group until the package's postinst
# sets the target machine up.
set -eu
root=$1 bindir=$2 share=$3 machine=$4 make_group=${5:-}
group=tidemark
folder="$root$machine"
hive="$folder/hklm.reg"

if [ "$make_group" = make-group ] && ! getent group "$group" >/dev/null; then
  if command -v addgroup >/dev/null; then
    addgroup --system --quiet "$group"
  else
    groupadd --system "$group"
  fi
fi

mkdir -p "$folder/Data" "$folder/Cfg" "$root/etc/tidemark"
for part in DAT IDX BLB; do
  [ -e "$folder/Data/TDExport.$part" ] || cp "$root$share/TDExport.$part" "$folder/Data/"
done
if [ ! -e "$hive" ]; then
  "$root$bindir/tidemark-regimport" --hive "$hive" "$root$share/hklm.reg"
fi
shared_files="$hive $folder/Data/TDExport.DAT $folder/Data/TDExport.IDX $folder/Data/TDExport.BLB"
[ ! -e "$hive.lock" ] || shared_files="$shared_files $hive.lock"
# Earlier installs made these writable by every user; a new install takes that back.
chmod 2775 "$folder" "$folder/Data" "$folder/Cfg"
# shellcheck disable=SC2086 # the paths hold no blanks
chmod 0664 $shared_files
if getent group "$group" >/dev/null; then
  # shellcheck disable=SC2086
  chgrp "$group" "$folder" "$folder/Data" "$folder/Cfg" $shared_files
else
  echo "machine-setup: no group '$group' here; the package's postinst makes it on the machine"
fi
# The program reads /etc/tidemark/hklm.reg; the file itself lives in the group's folder.
[ -e "$root/etc/tidemark/hklm.reg" ] || [ -L "$root/etc/tidemark/hklm.reg" ] ||
  ln -s "$machine/hklm.reg" "$root/etc/tidemark/hklm.reg"
