#!/bin/sh
# Sets a machine up for Tidemark, once: the shared program folder with its Data and Cfg folders and
# the empty export staging table, and the machine hive with the keys the program opens, made from
# the installed template. A hive that exists already is left as it is, with every value a user or
# the program stored in it.
#
#   machine-setup.sh ROOT BINDIR SHAREDIR MACHINEDIR     (ROOT is "" on the machine itself)
#
# The program writes its settings (the hive), FORM.INI and downloaded scripts for every user of
# the machine, as the settings are machine-wide: the folder and the hive are writable by all.
set -eu
root=$1 bindir=$2 share=$3 machine=$4
folder="$root$machine"
hive="$folder/hklm.reg"

mkdir -p "$folder/Data" "$folder/Cfg" "$root/etc/tidemark"
chmod 0777 "$folder" "$folder/Data" "$folder/Cfg"
for part in DAT IDX BLB; do
  [ -e "$folder/Data/TDExport.$part" ] || cp "$root$share/TDExport.$part" "$folder/Data/"
  chmod 0666 "$folder/Data/TDExport.$part"
done
if [ ! -e "$hive" ]; then
  "$root$bindir/tidemark-regimport" --hive "$hive" "$root$share/hklm.reg"
  chmod 0666 "$hive"
  [ ! -e "$hive.lock" ] || chmod 0666 "$hive.lock"
fi
# The program reads /etc/tidemark/hklm.reg; the file itself lives in the writable folder.
[ -e "$root/etc/tidemark/hklm.reg" ] || [ -L "$root/etc/tidemark/hklm.reg" ] ||
  ln -s "$machine/hklm.reg" "$root/etc/tidemark/hklm.reg"
