#!/usr/bin/env bash
# The demo with a snapshot every frame against the same run drawing and reading back every frame
# without encoding (--snapshots-read-only), both whole processes, alternated in pairs; the median
# and spread of the pairs' ratios are printed, and a run that draws nothing is timed beside them.
# TESSARY may name the player binary; otherwise build/release is used. PAIRS sets the pairs (7),
# FRAMES the frames of each run (240).
set -euo pipefail
cd "$(dirname "$0")/../.."
BIN="${TESSARY:-build/release/src/app/tessary}"
[ -x "$BIN" ] || { echo "the tessary player is not built ($BIN)" >&2; exit 1; }
BIN="$(realpath "$BIN")"
PAIRS="${PAIRS:-7}"
# SMOKE=1: one short pair, to show that the script still works.
if [ "${SMOKE:-0}" = 1 ]; then PAIRS=1; FRAMES=30; fi
FRAMES="${FRAMES:-240}"
command -v python3 >/dev/null || { echo "python3 is not installed" >&2; exit 1; }

WORK="$(mktemp -d "${TMPDIR:-/tmp}/compare-snapshots-XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
"$BIN" pack examples/demo "$WORK/demo.apk" --platform android >/dev/null
# The first start extracts (its few frames run until Main.main, or the run fails); every timed run
# is a second start over the same data folder.
"$BIN" run "$WORK/demo.apk" --data "$WORK/data" --frames 30 --log-level error >/dev/null 2>&1

python3 - "$PAIRS" "$BIN" "$WORK" "$FRAMES" <<'PY'
import shutil, statistics, subprocess, sys, time
pairs, binary, work, frames = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
base = [binary, "run", work + "/demo.apk", "--data", work + "/data", "--seed", "7",
        "--input", "examples/demo/input/demo.feed", "--frames", frames, "--log-level", "error"]
encode = base + ["--snapshot-every", "1", "--out", work + "/shots"]
readback = encode + ["--snapshots-read-only"]
def timed(cmd):
    shutil.rmtree(work + "/shots", ignore_errors=True)
    t = time.perf_counter_ns()
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return time.perf_counter_ns() - t
a, b, c = [], [], []
for i in range(pairs):
    if i % 2 == 0:
        a.append(timed(encode)); b.append(timed(readback))
    else:
        b.append(timed(readback)); a.append(timed(encode))
    c.append(timed(base))
r = [x / y for x, y in zip(a, b)]
n = [x / y for x, y in zip(a, c)]
print("demo, %s frames: a snapshot every frame %.0f ms, drawing and reading back only %.0f ms, drawing nothing %.0f ms (medians)"
      % (frames, statistics.median(a) / 1e6, statistics.median(b) / 1e6, statistics.median(c) / 1e6))
print("ratio snapshot every frame / draw and read back every frame: median of %d pairs %.2fx (target <= 1.5) [spread %.2f-%.2f]"
      % (pairs, statistics.median(r), min(r), max(r)))
print("ratio snapshot every frame / a run that draws nothing: %.1fx (reported) [spread %.1f-%.1f]"
      % (statistics.median(n), min(n), max(n)))
PY
