#!/usr/bin/env bash
# The demo: installs what is missing, builds everything, builds the demo script table from
# tools/demo/se3-demo.json, writes a demo registry hive, starts the local demo search engine on
# 127.0.0.1, runs a poll against it, then starts the program's window when there is one.
# Everything the demo writes stays in one folder under /tmp (kept with TIDEMARK_DEMO_KEEP=1); the
# demo search engine is stopped when the script ends, however it ends.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
tidemark_install_packages

echo "== build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"

demo=$(mktemp -d /tmp/tidemark-demo-XXXXXX)
engine_pid=
cleanup() {
  if [ -n "$engine_pid" ]; then
    kill "$engine_pid" 2>/dev/null || true
    wait "$engine_pid" 2>/dev/null || true
  fi
  if [ "${TIDEMARK_DEMO_KEEP:-0}" = 1 ]; then
    echo "The demo files stay in $demo"
  else
    rm -rf "$demo"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

echo "== demo search engine"
build/tools/tidemark-demo-engine --port-file "$demo/port" >"$demo/engine.log" 2>&1 &
engine_pid=$!
for _ in $(seq 100); do
  [ -s "$demo/port" ] && break
  kill -0 "$engine_pid" 2>/dev/null || { cat "$demo/engine.log"; exit 1; }
  sleep 0.1
done
[ -s "$demo/port" ] || { echo "The demo search engine did not start."; exit 1; }
base="http://127.0.0.1:$(cat "$demo/port")"
echo "Serving five made-up search engines at $base/ (every site they list is made up)."

echo "== demo script table and registry"
mkdir -p "$demo/Data" "$demo/Cfg" "$demo/Exports"
# A fresh table password for this demo only; the program reads it from the registry.
password=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
sed "s|@BASE@|$base|g" tools/demo/se3-demo.json >"$demo/se3-demo.json"
TIDEMARK_TABLE_PASSWORD=$password build/tools/tidemark-tablebuilder --table SE3 \
  --source "$demo/se3-demo.json" --output "$demo/Data"
echo '[]' >"$demo/empty.json"
build/tools/tidemark-tablebuilder --table TDExport --source "$demo/empty.json" \
  --output "$demo/Data" >/dev/null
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
"FTPLastSE3"=""

[Software\\Veltrami\\File Locations]
"ExeFolder"="$demo/"
"DataFolder"="$demo/Data/"
"Cfg"="$demo/Cfg/"
"TDExportFolder"="$demo/Exports"
"TablePassword"="$password"
REG
export TIDEMARK_HKLM="$demo/hklm.reg"
echo "Registry hive: $TIDEMARK_HKLM; scripts: $demo/Data/SE3.*"

echo "== a poll through the console driver"
term="blue widgets"
site=$(curl -fsS "$base/__site?engine=borealis&term=blue%20widgets&rank=13")
# Two failures on purpose, so the retries show in the progress captions.
curl -fsS "$base/__fail?engine=aurora&kinds=500,short" >/dev/null
echo "The main window cannot run a poll yet, so this demo runs one with the program's own poll"
echo "run through the console driver tidemark-poll-console: every demo engine, the term"
echo "\"$term\", the site $site, depth 60."
if ! build/tools/tidemark-poll-console --term "$term" --url "$site" --depth 60; then
  echo "The console poll failed. Its settings come from the hive $TIDEMARK_HKLM, which this demo"
  echo "wrote above; an installation makes its hive with: tidemark-regimport FILE.reg"
  exit 1
fi

app=build/mainwindow/tidemark
if [ ! -x "$app" ]; then
  echo "The program itself was not built (no Qt); the console poll above is the demo."
elif [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display (DISPLAY or WAYLAND_DISPLAY is not set), so the program's window is not started."
else
  echo "== the program"
  echo "Starting $app with the demo settings. Its main window is still being built; what exists"
  echo "of the program shows now. Close its window to end the demo."
  "$app" || true
fi
