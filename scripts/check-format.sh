#!/usr/bin/env bash
# Fails when a tracked C++ file is not as clang-format (the repository's .clang-format) writes it,
# listing the files; `scripts/check-format.sh --fix` formats them instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files -- 'src/*.h' 'src/*.cpp' 'tests/*.h' 'tests/*.cpp' 'bench/*.h' 'bench/*.cpp' \
  'fuzz/*.h' 'fuzz/*.cpp')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
off=()
for f in "${files[@]}"; do
  if ! clang-format --dry-run -Werror "$f" >/dev/null 2>&1; then
    off+=("$f")
  fi
done
if [ ${#off[@]} -gt 0 ]; then
  printf '%s\n' "${off[@]}"
  echo "${#off[@]} file(s) not formatted; run scripts/check-format.sh --fix"
  exit 1
fi
