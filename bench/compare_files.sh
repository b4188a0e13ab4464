#!/usr/bin/env bash
# Times the file helpers beside the standard tools on the same data in one run and prints the
# throughput ratios (reference time / our time; above 1.00 means faster than the reference):
#   Util.md5file of a 512 MB file        against md5sum   (page cache warm)
#   Tools.Compress of 5,000 files/200 MB against zip -r -q
#   Tools.Decompress of that archive     against unzip -q
# Each side is a whole process, the two alternate in pairs, and the median and spread of the pairs'
# ratios are printed. FILES_TOOL may name the files_tool binary; otherwise build/release or
# build/files is used. PAIRS sets the pairs (5); SMOKE=1 runs one pair on 32 MB and 500 files.
set -euo pipefail
cd "$(dirname "$0")/.."
TOOL="${FILES_TOOL:-}"
for candidate in build/release/bench/files/files_tool build/files/bench/files/files_tool; do
  if [ -z "$TOOL" ] && [ -x "$candidate" ]; then TOOL="$candidate"; fi
done
if [ -z "$TOOL" ]; then echo "files_tool is not built" >&2; exit 1; fi
TOOL="$(realpath "$TOOL")"
for t in md5sum zip unzip python3; do
  command -v "$t" >/dev/null || { echo "$t is not installed" >&2; exit 1; }
done

WORK="$(mktemp -d "${TMPDIR:-/tmp}/compare-files-XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

PAIRS="${PAIRS:-5}"
BIG_MB=512
FILES=5000
if [ "${SMOKE:-0}" = 1 ]; then PAIRS=1; BIG_MB=32; FILES=500; fi

echo "making data in $WORK"
head -c "${BIG_MB}M" /dev/urandom > "$WORK/big.bin"
python3 - "$WORK/tree" "$FILES" <<'PY'
import os, random, sys
root, files = sys.argv[1], int(sys.argv[2])
rng = random.Random(1234)
words = [b"alpha", b"beta", b"gamma", b"delta", b"monster", b"hero", b"skill", b"level", b"\xe4\xb8\xad"]
# 4,000 small, 900 medium and 100 large files, half of them compressible text: about 200 MB.
sizes = [rng.randint(1_000, 12_000) for _ in range(files * 4 // 5)] + \
        [rng.randint(60_000, 140_000) for _ in range(files * 9 // 50)] + \
        [rng.randint(900_000, 1_100_000) for _ in range(files // 50)]
for i, size in enumerate(sizes):
    folder = os.path.join(root, "d%02d" % (i % 40), "s%d" % (i % 7))
    os.makedirs(folder, exist_ok=True)
    if i % 2:
        data = os.urandom(size)
    else:
        data = b" ".join(rng.choice(words) for _ in range(size // 5))[:size]
    with open(os.path.join(folder, "f%05d.dat" % i), "wb") as f:
        f.write(data)
PY
echo "tree: $(find "$WORK/tree" -type f | wc -l) files, $(du -sm "$WORK/tree" | cut -f1) MB"

# Warm the page cache so both sides read memory, not the disk.
cat "$WORK/big.bin" > /dev/null
find "$WORK/tree" -type f -exec cat {} + > /dev/null

ours_md5=$("$TOOL" md5file "$WORK/big.bin" 2>/dev/null)
ref_md5=$(md5sum "$WORK/big.bin" | cut -d' ' -f1)
[ "$ours_md5" = "$ref_md5" ] || { echo "md5 differs: $ours_md5 $ref_md5" >&2; exit 1; }
(cd "$WORK/tree" && zip -r -q "$WORK/ref.zip" .)
python3 - "$PAIRS" "$TOOL" "$WORK" <<'PY'
import os, shutil, statistics, subprocess, sys, time
pairs, tool, work = int(sys.argv[1]), sys.argv[2], sys.argv[3]
def run(cmd, cwd=None):
    subprocess.run(cmd, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
def timed(prepare, cmd, cwd=None):
    prepare()
    t = time.perf_counter_ns()
    run(cmd, cwd)
    return time.perf_counter_ns() - t
def gone(*paths):
    def clear():
        for p in paths:
            if os.path.isdir(p):
                shutil.rmtree(p)
            elif os.path.exists(p):
                os.remove(p)
    return clear
def paired(label, ref, ours):
    r, tr, to = [], [], []
    for i in range(pairs):
        if i % 2 == 0:
            a = timed(*ref); b = timed(*ours)
        else:
            b = timed(*ours); a = timed(*ref)
        tr.append(a); to.append(b); r.append(a / b)
    print("%-12s %s %.2fs, ours %.2fs: throughput ours / reference, median of %d pairs %.2f (spread %.2f-%.2f)"
          % (label, ref[1][0], statistics.median(tr) / 1e9, statistics.median(to) / 1e9, pairs,
             statistics.median(r), min(r), max(r)))
nothing = lambda: None
paired("md5:", (nothing, ["md5sum", work + "/big.bin"]), (nothing, [tool, "md5file", work + "/big.bin"]))
paired("compress:", (gone(work + "/ref2.zip"), ["zip", "-r", "-q", work + "/ref2.zip", "."], work + "/tree"),
       (gone(work + "/ours.zip"), [tool, "compress", work + "/tree", work + "/ours.zip"]))
paired("decompress:", (gone(work + "/by-unzip"), ["unzip", "-q", work + "/ref.zip", "-d", work + "/by-unzip"]),
       (gone(work + "/by-ours"), [tool, "decompress", work + "/ref.zip", work + "/by-ours"]))
print("archive sizes: zip -r -q %d MB, ours %d MB" % (os.path.getsize(work + "/ref2.zip") >> 20,
                                                     os.path.getsize(work + "/ours.zip") >> 20))
PY
diff -r -q "$WORK/tree" "$WORK/by-ours" >/dev/null || { echo "decompressed tree differs" >&2; exit 1; }
rm -rf "$WORK/by-ours"
"$TOOL" decompress "$WORK/ours.zip" "$WORK/by-ours" 2>/dev/null
diff -r -q "$WORK/tree" "$WORK/by-ours" >/dev/null || { echo "our archive does not round-trip" >&2; exit 1; }
echo "both archives unpack to the original tree"
