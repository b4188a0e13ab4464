#!/usr/bin/env bash
# Times the startup of the real player beside reference tools in one run and prints the ratios:
#   first-run extraction of 5,000 entries / 200 MB   against tar -xf of the same files (target >= 1.00,
#                                                    reference time / our time), and its peak memory
#                                                    against the archive size + 64 MB
#   a second start with matching stamps              against a start without any archive (target <= 1.20,
#                                                    our time / reference time)
# TESSARY may name the player binary; otherwise build/release or build/startup is used.
set -euo pipefail
cd "$(dirname "$0")/../.."
BIN="${TESSARY:-}"
for candidate in build/release/src/app/tessary build/startup/src/app/tessary; do
  if [ -z "$BIN" ] && [ -x "$candidate" ]; then BIN="$candidate"; fi
done
if [ -z "$BIN" ]; then echo "the tessary player is not built" >&2; exit 1; fi
BIN="$(realpath "$BIN")"
for t in tar python3 bc /usr/bin/time; do
  command -v "$t" >/dev/null || { echo "$t is not installed" >&2; exit 1; }
done

WORK="$(mktemp -d "${TMPDIR:-/tmp}/compare-startup-XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
now() { date +%s.%N; }
ratio() { echo "scale=2; $1 / $2" | bc -l; }

echo "making 5,000 files (200 MB, mixed sizes) in $WORK"
mkdir -p "$WORK/src/lua"
cp examples/hello/lua/*.lua "$WORK/src/lua/"
mkdir -p "$WORK/src/data/config" && cp examples/hello/data/config/hello.txt "$WORK/src/data/config/"
python3 - "$WORK/src/data" <<'PY'
import os, random, sys
root = sys.argv[1]
rng = random.Random(7)
total = 200 * 1024 * 1024
sizes = [rng.choice([512, 4096, 16384, 65536]) for _ in range(4999)]
sizes.append(max(1, total - sum(sizes)))
for i, size in enumerate(sizes):
    folder = os.path.join(root, "bulk", str(i % 50))
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "f%d.bin" % i), "wb") as f:
        f.write(os.urandom(size))
PY
"$BIN" pack "$WORK/src" "$WORK/app" --platform desktop >/dev/null 2>&1
ARCHIVE="$WORK/app/StreamingAssets/data.korvane"
ARCHIVE_BYTES=$(stat -c %s "$ARCHIVE")
(cd "$WORK/src/data" && tar -cf "$WORK/ref.tar" .)
# Enough frames for 5,000 entries at twelve a frame, and the start of the scripts.
FRAMES=520

sync
best_extract="" best_tar="" peak_kb=0
for _ in 1 2 3; do
  rm -rf "$WORK/data"
  start=$(now)
  /usr/bin/time -f "%M" -o "$WORK/rss" "$BIN" run "$WORK/app" --platform desktop --data "$WORK/data" \
    --frames $FRAMES --log-level error >/dev/null 2>&1
  t=$(echo "$(now) - $start" | bc -l)
  rss=$(cat "$WORK/rss"); [ "$rss" -gt "$peak_kb" ] && peak_kb=$rss
  if [ -z "$best_extract" ] || [ "$(echo "$t < $best_extract" | bc -l)" = 1 ]; then best_extract=$t; fi
  [ -f "$WORK/data/game/fileInfoMD5.korvaneinfo" ] || { echo "the extraction did not finish" >&2; exit 1; }

  rm -rf "$WORK/tarout"; mkdir "$WORK/tarout"
  start=$(now)
  tar -xf "$WORK/ref.tar" -C "$WORK/tarout"
  t=$(echo "$(now) - $start" | bc -l)
  if [ -z "$best_tar" ] || [ "$(echo "$t < $best_tar" | bc -l)" = 1 ]; then best_tar=$t; fi
done
limit_kb=$(( ARCHIVE_BYTES / 1024 + 64 * 1024 ))
echo "extraction: ours ${best_extract}s, tar -xf ${best_tar}s, throughput ratio $(ratio "$best_tar" "$best_extract") (target >= 1.00)"
echo "extraction: peak memory ${peak_kb} kB, limit ${limit_kb} kB (archive + 64 MB)"

# Second start: matching stamps, against the same application with no archive at all (empty stamps
# on both sides, content already in place).
cp -r "$WORK/app" "$WORK/bare"
rm "$WORK/bare/StreamingAssets/data.korvane" "$WORK/bare/StreamingAssets/fileInfoMD5.korvaneinfo"
cp -r "$WORK/data" "$WORK/bare-data"
: > "$WORK/bare-data/game/fileInfoMD5.korvaneinfo"
best_second="" best_bare=""
for _ in 1 2 3 4 5; do
  start=$(now)
  "$BIN" run "$WORK/app" --platform desktop --data "$WORK/data" --frames 5 --log-level error >/dev/null 2>&1
  t=$(echo "$(now) - $start" | bc -l)
  if [ -z "$best_second" ] || [ "$(echo "$t < $best_second" | bc -l)" = 1 ]; then best_second=$t; fi
  start=$(now)
  "$BIN" run "$WORK/bare" --platform desktop --data "$WORK/bare-data" --frames 5 --log-level error >/dev/null 2>&1
  t=$(echo "$(now) - $start" | bc -l)
  if [ -z "$best_bare" ] || [ "$(echo "$t < $best_bare" | bc -l)" = 1 ]; then best_bare=$t; fi
done
echo "second start: ours ${best_second}s, without archive ${best_bare}s, ratio $(ratio "$best_second" "$best_bare") (target <= 1.20)"
