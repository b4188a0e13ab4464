#!/usr/bin/env bash
# Times the file helpers beside the standard tools on the same data in one run and prints the
# throughput ratios (reference time / our time; above 1.00 means faster than the reference):
#   Util.md5file of a 512 MB file        against md5sum   (page cache warm, best of 3)
#   Tools.Compress of 5,000 files/200 MB against zip -r -q
#   Tools.Decompress of that archive     against unzip -q
# FILES_TOOL may name the files_tool binary; otherwise build/release or build/files is used.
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

now() { date +%s.%N; }
# Best wall time of N runs of a command, in seconds.
best_of() {
  local n="$1"; shift
  local best=""
  for _ in $(seq "$n"); do
    local start end t
    start=$(now); "$@" >/dev/null 2>&1; end=$(now)
    t=$(echo "$end - $start" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best="$t"; fi
  done
  echo "$best"
}
ratio() { echo "scale=2; $1 / $2" | bc -l; }

echo "making data in $WORK"
head -c 512M /dev/urandom > "$WORK/big.bin"
python3 - "$WORK/tree" <<'PY'
import os, random, sys
root = sys.argv[1]
rng = random.Random(1234)
words = [b"alpha", b"beta", b"gamma", b"delta", b"monster", b"hero", b"skill", b"level", b"\xe4\xb8\xad"]
# 4,000 small, 900 medium and 100 large files, half of them compressible text: about 200 MB.
sizes = [rng.randint(1_000, 12_000) for _ in range(4000)] + \
        [rng.randint(60_000, 140_000) for _ in range(900)] + \
        [rng.randint(900_000, 1_100_000) for _ in range(100)]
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
t_ref=$(best_of 3 md5sum "$WORK/big.bin")
t_ours=$(best_of 3 "$TOOL" md5file "$WORK/big.bin")
echo "md5 512 MB:   md5sum ${t_ref}s  md5file ${t_ours}s  ratio $(ratio "$t_ref" "$t_ours")"

start=$(now); (cd "$WORK/tree" && zip -r -q "$WORK/ref.zip" .); end=$(now)
t_ref=$(echo "$end - $start" | bc -l)
start=$(now); "$TOOL" compress "$WORK/tree" "$WORK/ours.zip" 2>/dev/null; end=$(now)
t_ours=$(echo "$end - $start" | bc -l)
echo "compress:     zip -r -q ${t_ref}s  Tools.Compress ${t_ours}s  ratio $(ratio "$t_ref" "$t_ours")" \
     "(sizes $(du -m "$WORK/ref.zip" | cut -f1) MB / $(du -m "$WORK/ours.zip" | cut -f1) MB)"

start=$(now); unzip -q "$WORK/ref.zip" -d "$WORK/by-unzip"; end=$(now)
t_ref=$(echo "$end - $start" | bc -l)
start=$(now); "$TOOL" decompress "$WORK/ref.zip" "$WORK/by-ours" 2>/dev/null; end=$(now)
t_ours=$(echo "$end - $start" | bc -l)
echo "decompress:   unzip -q ${t_ref}s  Tools.Decompress ${t_ours}s  ratio $(ratio "$t_ref" "$t_ours")"
diff -r -q "$WORK/tree" "$WORK/by-ours" >/dev/null || { echo "decompressed tree differs" >&2; exit 1; }
rm -rf "$WORK/by-ours"
"$TOOL" decompress "$WORK/ours.zip" "$WORK/by-ours" 2>/dev/null
diff -r -q "$WORK/tree" "$WORK/by-ours" >/dev/null || { echo "our archive does not round-trip" >&2; exit 1; }
echo "both archives unpack to the original tree"
