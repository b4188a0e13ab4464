#!/usr/bin/env bash
# Times the startup of the real player beside reference commands in one run and prints the ratios.
# Every comparison times whole processes on both sides, alternates the two in pairs and prints the
# median of the pairs' ratios.
#   first-run extraction of 5,000 entries / 200 MB  against tar -xf of the same files (throughput,
#                                                   reference time / our time, target >= 1.00), with
#                                                   free memory and after 4 GB have been written
#   its peak resident memory                        against the same player starting without an
#                                                   archive (target: at most 32 MB above), for the
#                                                   200 MB archive and a 2 GB one
#   a second start with matching stamps             against the same start without the archive
#                                                   (target <= 1.20, our time / reference time)
# TESSARY may name the player binary; otherwise build/release is used. PAIRS sets the number of
# pairs (default 11); BIG=0 leaves out the 2 GB archive. SMOKE=1 runs every step once on 500 files
# of 20 MB, without the 4 GB write or the 2 GB archive, to show that the script still works.
set -euo pipefail
cd "$(dirname "$0")/../.."
BIN="${TESSARY:-build/release/src/app/tessary}"
[ -x "$BIN" ] || { echo "the tessary player is not built ($BIN)" >&2; exit 1; }
BIN="$(realpath "$BIN")"
PAIRS="${PAIRS:-11}"
BIG="${BIG:-1}"
FILES=5000
MEGABYTES=200
if [ "${SMOKE:-0}" = 1 ]; then PAIRS=1; BIG=0; FILES=500; MEGABYTES=20; fi
for t in tar python3 /usr/bin/time; do
  command -v "$t" >/dev/null || { echo "$t is not installed" >&2; exit 1; }
done

WORK="$(mktemp -d "${TMPDIR:-/tmp}/compare-startup-XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

# make_tree DIR MEGABYTES: a game source tree with $FILES data files of mixed sizes.
make_tree() {
  mkdir -p "$1/lua" "$1/data/config"
  cp examples/hello/lua/*.lua "$1/lua/"
  cp examples/hello/data/config/hello.txt "$1/data/config/"
  python3 - "$1/data" "$2" "$FILES" <<'PY'
import os, random, sys
root, megabytes, files = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
rng = random.Random(7)
total = megabytes * 1024 * 1024
sizes = [rng.choice([512, 4096, 16384, 65536]) for _ in range(files - 1)]
sizes.append(max(1, total - sum(sizes)))
block = os.urandom(1 << 20)
for i, size in enumerate(sizes):
    folder = os.path.join(root, "bulk", str(i % 50))
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "f%d.bin" % i), "wb") as f:
        left = size
        while left > 0:
            n = min(left, len(block))
            f.write(block[:n] if size < (1 << 20) else os.urandom(n))
            left -= n
PY
}

# timed OUTVAR CMD...: wall time of one whole process, in seconds.
timed() {
  local var=$1; shift
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  printf -v "$var" '%s' "$(( end - start ))"
}

median() { python3 -c 'import statistics,sys; print("%.2f" % statistics.median(float(x) for x in sys.argv[1:]))' "$@"; }
spread() { python3 -c 'import sys; v=sorted(float(x) for x in sys.argv[1:]); print("%.2f-%.2f" % (v[0], v[-1]))' "$@"; }
ratio() { python3 -c "print($1 / $2)"; }

# extract_pairs APP TAR FRAMES LABEL: ours against tar -xf, alternating, PAIRS times.
extract_pairs() {
  local app=$1 tarball=$2 frames=$3 label=$4 ratios=() t_ours t_tar
  for i in $(seq "$PAIRS"); do
    rm -rf "$WORK/data" "$WORK/tarout"; mkdir "$WORK/tarout"; sync
    if (( i % 2 )); then
      timed t_ours "$BIN" run "$app" --platform desktop --data "$WORK/data" --frames "$frames" --log-level error
      rm -rf "$WORK/tarout"; mkdir "$WORK/tarout"; sync
      timed t_tar tar -xf "$tarball" -C "$WORK/tarout"
    else
      timed t_tar tar -xf "$tarball" -C "$WORK/tarout"
      sync
      timed t_ours "$BIN" run "$app" --platform desktop --data "$WORK/data" --frames "$frames" --log-level error
    fi
    [ -f "$WORK/data/game/fileInfoMD5.korvaneinfo" ] || { echo "the extraction did not finish" >&2; exit 1; }
    ratios+=("$(ratio "$t_tar" "$t_ours")")
  done
  echo "extraction ($label): throughput ours / tar -xf, median of $PAIRS pairs $(median "${ratios[@]}")" \
       "(spread $(spread "${ratios[@]}"), target >= 1.00)"
}

# peak_kb APP DATA FRAMES: peak resident memory of one run, in kB; a failed run ends the script,
# since its figure would be no baseline.
peak_kb() {
  if ! /usr/bin/time -q -f "%M" -o "$WORK/rss" "$BIN" run "$1" --platform desktop --data "$2" --frames "$3" \
    --log-level error >/dev/null 2>&1; then
    echo "the run of $1 over $2 failed" >&2
    exit 1
  fi
  cat "$WORK/rss"
}

# memory APP FRAMES LABEL: peak memory of an extraction against a start without the archive.
memory() {
  local app=$1 frames=$2 label=$3
  rm -rf "$WORK/bare"; cp -r "$app" "$WORK/bare"; rm "$WORK/bare/StreamingAssets/data.korvane"
  local ours bare
  rm -rf "$WORK/data"; ours=$(peak_kb "$app" "$WORK/data" "$frames")
  # The bare start plays over the folder that extraction just filled: its stamp matches, so it
  # unpacks nothing, needs no archive, and starts the game as the extracting run did.
  rm -rf "$WORK/bare-data"; cp -r "$WORK/data" "$WORK/bare-data"
  bare=$(peak_kb "$WORK/bare" "$WORK/bare-data" "$frames")
  echo "extraction ($label): peak memory ${ours} kB, without the archive ${bare} kB," \
       "above it $(( (ours - bare) / 1024 )) MB (target <= 32 MB)"
}

echo "making $FILES files ($MEGABYTES MB, mixed sizes) in $WORK"
make_tree "$WORK/src" "$MEGABYTES"
"$BIN" pack "$WORK/src" "$WORK/app" --platform desktop >/dev/null 2>&1
(cd "$WORK/src/data" && tar -cf "$WORK/ref.tar" .)
# Enough frames for 5,000 entries at twelve a frame, and the start of the scripts.
FRAMES=520

extract_pairs "$WORK/app" "$WORK/ref.tar" $FRAMES "$MEGABYTES MB, free memory"
memory "$WORK/app" $FRAMES "$MEGABYTES MB"

if [ "${SMOKE:-0}" != 1 ]; then
  echo "writing 4 GB first, so the page cache is full of dirty and written pages"
  dd if=/dev/zero of="$WORK/fill" bs=16M count=256 status=none
  extract_pairs "$WORK/app" "$WORK/ref.tar" $FRAMES "$MEGABYTES MB, after writing 4 GB"
  rm -f "$WORK/fill"
fi

# Second start: matching stamps, against the same application without the archive.
rm -rf "$WORK/bare"; cp -r "$WORK/app" "$WORK/bare"; rm "$WORK/bare/StreamingAssets/data.korvane"
rm -rf "$WORK/data"; "$BIN" run "$WORK/app" --platform desktop --data "$WORK/data" --frames $FRAMES \
  --log-level error >/dev/null 2>&1
rm -rf "$WORK/bare-data"; cp -r "$WORK/data" "$WORK/bare-data"
ratios=()
for i in $(seq "$PAIRS"); do
  if (( i % 2 )); then
    timed a "$BIN" run "$WORK/app" --platform desktop --data "$WORK/data" --frames 5 --log-level error
    timed b "$BIN" run "$WORK/bare" --platform desktop --data "$WORK/bare-data" --frames 5 --log-level error
  else
    timed b "$BIN" run "$WORK/bare" --platform desktop --data "$WORK/bare-data" --frames 5 --log-level error
    timed a "$BIN" run "$WORK/app" --platform desktop --data "$WORK/data" --frames 5 --log-level error
  fi
  ratios+=("$(ratio "$a" "$b")")
done
echo "second start: ours / without the archive, median of $PAIRS pairs $(median "${ratios[@]}")" \
     "(spread $(spread "${ratios[@]}"), target <= 1.20)"

if [ "$BIG" = 1 ]; then
  rm -rf "$WORK/src" "$WORK/app" "$WORK/ref.tar" "$WORK/data" "$WORK/bare" "$WORK/bare-data"
  echo "making 5,000 files (2 GB) in $WORK"
  make_tree "$WORK/src" 2048
  "$BIN" pack "$WORK/src" "$WORK/app" --platform desktop >/dev/null 2>&1
  rm -rf "$WORK/src"
  memory "$WORK/app" $FRAMES "2 GB"
fi
