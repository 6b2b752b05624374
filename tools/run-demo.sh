#!/usr/bin/env bash
# Installs what is missing, builds everything and starts what exists of the program.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
tidemark_install_packages
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
echo "The program's windows are still being built; the build is complete."
