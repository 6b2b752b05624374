#!/usr/bin/env bash
# The demo: installs what is missing, builds everything, starts the local demo search engine and a
# local FTP update server (pyftpdlib) that holds the demo scripts as the three update archives,
# writes a demo program folder and registry hive, and starts Tidemark. At its first start the
# program offers the script download; it then fetches the scripts from the local server, lists the
# five demo engines, and a poll of the demo site shows its ranks.
#
# Without a display the program runs under xvfb-run for a few seconds, when xvfb-run exists, and
# a picture of its first window is kept; nothing waits on a window no one can see.
# Everything the demo writes stays in one folder under /tmp (kept with TIDEMARK_DEMO_KEEP=1); the
# servers are stopped when the script ends, however it ends.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
tidemark_install_packages

echo "== build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"

demo=$(mktemp -d /tmp/tidemark-demo-XXXXXX)
engine_pid=
ftp_pid=
cleanup() {
  exec 3>&- 2>/dev/null || true
  for pid in $engine_pid $ftp_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  if [ "${TIDEMARK_DEMO_KEEP:-0}" = 1 ]; then
    echo "The demo files stay in $demo"
  else
    rm -rf "$demo"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Waits until a server has written its port into a file; fails when it ends first.
wait_for_port() {
  local file=$1 pid=$2 log=$3
  for _ in $(seq 100); do
    [ -s "$file" ] && return 0
    kill -0 "$pid" 2>/dev/null || { cat "$log"; return 1; }
    sleep 0.1
  done
  echo "A demo server did not start."
  return 1
}

echo "== demo search engine"
build/tools/tidemark-demo-engine --port-file "$demo/engine.port" >"$demo/engine.log" 2>&1 &
engine_pid=$!
wait_for_port "$demo/engine.port" "$engine_pid" "$demo/engine.log"
base="http://127.0.0.1:$(cat "$demo/engine.port")"
echo "Serving five made-up search engines at $base/ (every site they list is made up)."

echo "== the update server's scripts"
# A fresh table password for this demo only; the program reads it from the registry.
password=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
mkdir -p "$demo/table" "$demo/ftp/scripts"
sed "s|@BASE@|$base|g" tools/demo/se3-demo.json >"$demo/se3-demo.json"
TIDEMARK_TABLE_PASSWORD=$password build/tools/tidemark-tablebuilder --table SE3 \
  --source "$demo/se3-demo.json" --output "$demo/table"
/usr/bin/python3 - "$demo/table" "$demo/ftp/scripts" <<'PY'
import sys, zipfile
table, archives = sys.argv[1:3]
for part in ("DAT", "IDX", "BLB"):
    with zipfile.ZipFile(f"{archives}/SE3{part}.ZIP", "w", zipfile.ZIP_DEFLATED) as archive:
        archive.write(f"{table}/SE3.{part}", f"SE3.{part}")
PY

echo "== FTP update server"
# The server ends when its standard input closes: descriptor 3 holds it open for this script.
mkfifo "$demo/ftp.stdin"
/usr/bin/python3 tests/support/pyftpd_server.py "$demo/ftp" update demo-secret \
  <"$demo/ftp.stdin" >"$demo/ftp.port" 2>"$demo/ftp.log" &
ftp_pid=$!
exec 3>"$demo/ftp.stdin"
wait_for_port "$demo/ftp.port" "$ftp_pid" "$demo/ftp.log"
ftp_port=$(head -n1 "$demo/ftp.port")
echo "Serving SE3DAT.ZIP, SE3IDX.ZIP and SE3BLB.ZIP at ftp://127.0.0.1:$ftp_port/scripts/"

echo "== demo program folder and registry"
program="$demo/Program"
mkdir -p "$program/Data" "$program/Cfg" "$demo/Documents"
cp help/TD.HLP help/VELTRAMI.HLP "$program/"
echo '[]' >"$demo/empty.json"
build/tools/tidemark-tablebuilder --table TDExport --source "$demo/empty.json" \
  --output "$program/Data" >/dev/null
cat >"$demo/hklm.reg" <<REG
REGEDIT4

[Software\\Veltrami\\Network]
"HTTPReadTimeout"="5000"
"HTTPHandleRedirects"="TRUE"
"HTTPAllowCookies"="TRUE"
"HTTPPort"="80"
"HTTPProtocolVersion"="1"
"HTTPRecvBufferSize"="32768"
"HTTPRedirectMaximum"="5"
"HTTPAccept"="text/html, */*"
"HTTPContentLength"="0"
"HTTPContentRangeEnd"="0"
"HTTPContentRangeStart"="0"
"HTTPSendBufferSize"="32768"
"HTTPRetryTimes"="3"
"ProxyAuth"="FALSE"
"ProxyHost"=""
"ProxyPort"="0"
"ProxyUsername"=""
"ProxyPassword"=""
"FTPHost"="127.0.0.1"
"FTPPort"="$ftp_port"
"FTPTDUserName"="update"
"FTPTDPassword"="demo-secret"
"FTPHostPath"="scripts"
"FTPRecvBuff"="8192"
"FTPSendBuff"="8192"
"FTPTrsfrType"="1"
"FTPReadTimeout"="10000"
"FTPLastSE3"=""

[Software\\Veltrami\\File Locations]
"ExeFolder"="$program/"
"DataFolder"="$program/Data/"
"Cfg"="$program/Cfg/"
"TDExportFolder"="$demo/Documents"
"TablePassword"="$password"
REG
export TIDEMARK_HKLM="$demo/hklm.reg"
# Each demo holds its own single-instance lock, so a Tidemark already running elsewhere does not
# end this one at once.
export XDG_RUNTIME_DIR="$demo/runtime"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
echo "Registry hive: $TIDEMARK_HKLM; program folder: $program (no scripts yet)"

term="blue widgets"
site=$(curl -fsS "$base/__site?engine=borealis&term=blue%20widgets&rank=13")
app=build/program/tidemark
cd "$program"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "== Tidemark"
  # The term and the URL stand on lines of their own, so that nothing next to them is typed too.
  cat <<TEXT
Tidemark starts now. Click "OK" to fetch the scripts from the local update server; the update
window runs by itself and closes. Then select the engines (Ctrl+A in the list, or Ctrl-click).
Type this search term into the box "Search Term":

    $term

and this URL into the box "URL":

    $site

Press Go: the rows show the site's ranks (Borealis lists it at rank 13). Close the window to end
the demo; Esc closes Tidemark at once, without asking.
TEXT
  "$OLDPWD/$app" || true
elif command -v xvfb-run >/dev/null; then
  echo "== Tidemark on a virtual display"
  echo "No display (DISPLAY or WAYLAND_DISPLAY is not set): Tidemark runs for a few seconds on a"
  echo "virtual display (xvfb-run) and its first window is pictured, since no one can answer it."
  picture="$demo/tidemark-first-start.png"
  xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    "$1" & pid=$!
    sleep 5
    if command -v import >/dev/null; then import -window root "$2" 2>/dev/null || true; fi
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; true' _ "$OLDPWD/$app" "$picture" ||
    true
  if [ -s "$picture" ]; then
    export TIDEMARK_DEMO_KEEP=1
    echo "Picture of the first start: $picture"
  fi
  echo "To use Tidemark, run this script on a desktop."
  echo "== the same poll through the console driver"
  echo "The poll a user would run, on every demo engine at depth 60 with the scripts the update"
  echo "server holds (tidemark-poll-console runs the program's poll), for the search term"
  echo "    $term"
  echo "and the URL"
  echo "    $site"
  sed "s|^\"DataFolder\"=.*|\"DataFolder\"=\"$demo/table/\"|" "$demo/hklm.reg" >"$demo/console.reg"
  if ! TIDEMARK_HKLM="$demo/console.reg" "$OLDPWD/build/tools/tidemark-poll-console" \
    --term "$term" --url "$site" --depth 60; then
    echo "The console poll failed. Its settings come from the hive $demo/console.reg, which this"
    echo "demo wrote above; an installation makes its hive with: tidemark-regimport FILE.reg"
    exit 1
  fi
else
  echo "No display (DISPLAY or WAYLAND_DISPLAY is not set) and no xvfb-run, so Tidemark is not"
  echo "started. Run this script on a desktop, or install xvfb and run it again."
fi
