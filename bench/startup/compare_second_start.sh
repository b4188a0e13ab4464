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
# SMOKE=1: one short pair, to show that the script still works.
if [ "${SMOKE:-0}" = 1 ]; then PAIRS=1; fi
for t in luajit python3 ldd; do
  command -v "$t" >/dev/null || { echo "$t is not installed" >&2; exit 1; }
done

WORK="$(mktemp -d "${TMPDIR:-/tmp}/compare-second-start-XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
"$BIN" pack examples/hello "$WORK/app" --platform desktop >/dev/null
ours() { "$BIN" run "$WORK/app" --data "$WORK/data" --log-level error; }
ours >/dev/null 2>&1 # the first start extracts; every timed one is a second start

# Timed from one Python process (no shell or clock commands inside the timed span on either side).
python3 - "$PAIRS" "$BIN" "$WORK" <<'PY'
import statistics, subprocess, sys, time
pairs, binary, work = int(sys.argv[1]), sys.argv[2], sys.argv[3]
ours = [binary, "run", work + "/app", "--data", work + "/data", "--log-level", "error"]
ref = ["luajit", "-e", ""]
def timed(cmd):
    t = time.perf_counter_ns()
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter_ns() - t
a, b = [], []
for i in range(pairs):
    if i % 2 == 0:
        a.append(timed(ours)); b.append(timed(ref))
    else:
        b.append(timed(ref)); a.append(timed(ours))
r = [x / y for x, y in zip(a, b)]
print("second start of examples/hello: ours %.1f ms, luajit -e '' %.1f ms (medians)" %
      (statistics.median(a) / 1e6, statistics.median(b) / 1e6))
print("second start / luajit -e '': median of %d pairs %.2f (spread %.2f-%.2f)" %
      (pairs, statistics.median(r), min(r), max(r)))
PY
"$BIN" run "$WORK/app" --data "$WORK/data" --log-level info 2>&1 | grep 'start-up:' || true
echo "tessary --help maps $(ldd "$BIN" | wc -l) shared objects at start (ldd)"
