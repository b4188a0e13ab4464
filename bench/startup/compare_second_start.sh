#!/usr/bin/env bash
# A second start of the smallest game (examples/hello, stamps already matching) against a bare
# `luajit -e ''`, both timed as whole processes, alternated in pairs; the median of the pairs'
# ratios is printed (our time / reference time), with the player's own start-up timing line and
# how many shared libraries `tessary --help` loads.
# TESSARY may name the player binary; otherwise build/release is used. PAIRS sets the pairs (21).
set -euo pipefail
cd "$(dirname "$0")/../.."
BIN="${TESSARY:-build/release/src/app/tessary}"
[ -x "$BIN" ] || { echo "the tessary player is not built ($BIN)" >&2; exit 1; }
BIN="$(realpath "$BIN")"
PAIRS="${PAIRS:-21}"
for t in luajit python3 ldd; do
  command -v "$t" >/dev/null || { echo "$t is not installed" >&2; exit 1; }
done

WORK="$(mktemp -d "${TMPDIR:-/tmp}/compare-second-start-XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
"$BIN" pack examples/hello "$WORK/app" --platform desktop >/dev/null
ours() { "$BIN" run "$WORK/app" --data "$WORK/data" --log-level error; }
ours >/dev/null 2>&1 # the first start extracts; every timed one is a second start

elapsed() { local s e; s=$(date +%s%N); "$@" >/dev/null 2>&1 || true; e=$(date +%s%N); echo $(( e - s )); }
ratios=() ourTimes=() refTimes=()
for i in $(seq "$PAIRS"); do
  if (( i % 2 )); then a=$(elapsed ours); b=$(elapsed luajit -e ''); else b=$(elapsed luajit -e ''); a=$(elapsed ours); fi
  ratios+=("$(python3 -c "print($a / $b)")"); ourTimes+=("$a"); refTimes+=("$b")
done
python3 - "${#ratios[@]}" "${ratios[@]}" "${ourTimes[@]}" "${refTimes[@]}" <<'PY'
import statistics, sys
n = int(sys.argv[1]); v = [float(x) for x in sys.argv[2:]]
r, a, b = v[:n], v[n:2 * n], v[2 * n:]
print("second start of examples/hello: ours %.1f ms, luajit -e '' %.1f ms (medians)" %
      (statistics.median(a) / 1e6, statistics.median(b) / 1e6))
print("second start / luajit -e '': median of %d pairs %.2f (spread %.2f-%.2f)" %
      (n, statistics.median(r), min(r), max(r)))
PY
"$BIN" run "$WORK/app" --data "$WORK/data" --log-level info 2>&1 | grep 'start-up:' || true
echo "tessary --help maps $(ldd "$BIN" | wc -l) shared objects at start (ldd)"
