#!/usr/bin/env bash
# Runs every fuzz target for SECONDS each, JOBS at a time, from the seed corpus, and prints one line
# per target: its executions, the run's time and whether it found something (artifacts go to
# FUZZ_BUILD/art/<target>/). The targets are the sources in this folder (fuzz/<name>.cpp builds
# fuzz_<name>), so a new one runs without being listed here, and one that was not built is reported
# and fails the run instead of being skipped.
#
#   fuzz/run_all.sh TESSARY_BINARY FUZZ_BUILD [SECONDS] [JOBS]
set -uo pipefail
tessary=${1:?usage: run_all.sh TESSARY_BINARY FUZZ_BUILD [SECONDS] [JOBS]}
fuzzdir=$(realpath "${2:?usage: run_all.sh TESSARY_BINARY FUZZ_BUILD [SECONDS] [JOBS]}")
seconds=${3:-600}
jobs=${4:-4}
here=$(cd "$(dirname "$0")" && pwd)
[ -d "$fuzzdir/corpus" ] || bash "$here/make_corpus.sh" "$tessary" "$fuzzdir" >/dev/null
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$here/ubsan.supp"
export LSAN_OPTIONS="suppressions=$here/lsan.supp"

run_one() {
  local target=$1 name=${1#fuzz_}
  mkdir -p "$fuzzdir/corpus/$name" "$fuzzdir/art/$name"
  "$fuzzdir/fuzz/$target" "$fuzzdir/corpus/$name" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
    -artifact_prefix="$fuzzdir/art/$name/" > "$fuzzdir/art/$name.log" 2>&1
  local status=$?
  local done_line
  done_line=$(grep -E "^Done [0-9]+ runs" "$fuzzdir/art/$name.log" | tail -1)
  printf '%-28s %s%s\n' "$name" "${done_line:-no summary}" "$([ $status -ne 0 ] && echo "  FOUND: see art/$name/ and art/$name.log")"
}
export -f run_one
export fuzzdir seconds
targets=()
missing=0
for source in "$here"/*.cpp; do
  target=fuzz_$(basename "$source" .cpp)
  if [ -x "$fuzzdir/fuzz/$target" ]; then
    targets+=("$target")
  else
    printf '%-28s NOT BUILT: %s (cmake --build --preset fuzz)\n' "${target#fuzz_}" "$fuzzdir/fuzz/$target"
    missing=1
  fi
done
printf '%s\n' "${targets[@]}" | sort | xargs -P "$jobs" -I{} bash -c 'run_one {}'
exit $missing
