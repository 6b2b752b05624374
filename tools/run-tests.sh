#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks, builds with warnings as errors, runs every test,
# then runs them again under AddressSanitizer and UndefinedBehaviorSanitizer, then the fuzzers.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
tidemark_install_packages
tidemark_make_test_locales

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export CTEST_OUTPUT_ON_FAILURE=1
# The locales were made above, so a test that cannot set one fails here instead of skipping.
export CI="${CI:-true}"

echo "== format"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

echo "== include directions"
python3 tools/check-includes.py

echo "== build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIDEMARK_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
echo "== tests"
ctest --test-dir build -j "$jobs" --timeout 300
echo "== window tests under the C.UTF-8 locale (a fresh Debian machine's)"
env -u LC_ALL -u LC_TIME -u LC_NUMERIC -u LC_MONETARY -u LC_MESSAGES -u LANGUAGE LANG=C.UTF-8 \
  ctest --test-dir build -j "$jobs" --timeout 300 -R '^tst_'
echo "== window tests under the de_DE.UTF-8 locale (a decimal comma)"
env -u LC_ALL -u LC_TIME -u LC_NUMERIC -u LC_MONETARY -u LC_MESSAGES -u LANGUAGE LANG=de_DE.UTF-8 \
  ctest --test-dir build -j "$jobs" --timeout 300 -R '^tst_'

echo "== sanitizer build"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTIDEMARK_WERROR=ON \
  -DTIDEMARK_SANITIZE=ON -DTIDEMARK_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs"
echo "== sanitizer tests"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  LSAN_OPTIONS=suppressions=$PWD/tools/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan -j "$jobs" --timeout 600

echo "== fuzzers"
tools/run-fuzzers.sh "${TIDEMARK_FUZZ_SECONDS:-60}"
