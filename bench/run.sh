#!/usr/bin/env bash
# Runs every benchmark program and reference comparison script; each prints its own ratios.
set -uo pipefail
cd "$(dirname "$0")/.."
BIN=build/release/bench
status=0
for prog in $(find "$BIN" -maxdepth 2 -type f -executable -name 'bench_*' | sort); do
  echo "== $(basename "$prog")"
  "$prog" || status=1
done
for script in $(find bench -maxdepth 2 -name 'compare_*.sh' | sort); do
  echo "== $script"
  bash "$script" || status=1
done
exit $status
