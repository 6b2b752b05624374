#!/usr/bin/env bash
# Fails unless every executable given was built with Debian's usual hardening: position-independent,
# full RELRO (read-only relocations, immediate binding), stack protector and fortified libc calls.
# Uses hardening-check (package devscripts) when it is installed, else readelf. A binary whose
# libc calls all take buffers of sizes the compiler cannot know has nothing to fortify; that is
# reported, not failed.
set -uo pipefail
status=0
for binary in "$@"; do
  if command -v hardening-check >/dev/null; then
    report=$(hardening-check --nocfprotection "$binary" 2>&1)
    failed=$(grep -E ": no|: unknown" <<<"$report" |
      grep -v -e "only unprotected functions found" -e "Stack clash" -e "(ignored)")
    if [ -n "$failed" ]; then
      echo "$binary:"
      echo "$failed"
      status=1
    else
      echo "$binary: hardened$(grep -q "only unprotected" <<<"$report" && echo " (no call to fortify)")"
    fi
    continue
  fi
  headers=$(readelf -W -h -l -d "$binary") || { status=1; continue; }
  symbols=$(readelf -W --dyn-syms "$binary")
  problems=()
  grep -q "Type:.*DYN" <<<"$headers" && grep -q "FLAGS_1.*PIE" <<<"$headers" || problems+=("not PIE")
  grep -q "GNU_RELRO" <<<"$headers" || problems+=("no RELRO")
  grep -Eq "BIND_NOW|FLAGS_1.*NOW" <<<"$headers" || problems+=("no immediate binding")
  grep -q "__stack_chk_fail" <<<"$symbols" || problems+=("no stack protector")
  note=""
  grep -Eq "__[a-z0-9_]+_chk(@|$| )" <<<"$symbols" || note=" (no fortified call)"
  if ((${#problems[@]})); then
    echo "$binary: ${problems[*]}"
    status=1
  else
    echo "$binary: hardened$note"
  fi
done
exit $status
