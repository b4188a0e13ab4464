#!/usr/bin/env bash
# The update from the content server, timed as whole processes on both sides, in alternating pairs,
# the median of the pairs' ratios printed (our time / reference time, target <= 1.20):
#   the player starting a packed game whose files list names 1,000 files, 100 of them stale in the
#   data folder, updating them from nginx on loopback and quitting when the scripts start
#   against one curl process fetching the same 100 files over stale copies, one after another,
#   and against curl --parallel with as many connections as the update uses.
# Run with the digest cache in place (the usual case) and without it (a first update).
# TESSARY may name the player binary; otherwise build/release is used. PAIRS sets the pairs (11).
set -euo pipefail
cd "$(dirname "$0")/../.."
BIN="${TESSARY:-build/release/src/app/tessary}"
[ -x "$BIN" ] || { echo "the tessary player is not built ($BIN)" >&2; exit 1; }
BIN="$(realpath "$BIN")"
PAIRS="${PAIRS:-11}"
# SMOKE=1: one short pair, to show that the script still works.
if [ "${SMOKE:-0}" = 1 ]; then PAIRS=1; fi
NGINX=/usr/sbin/nginx
for t in curl python3 "$NGINX"; do
  command -v "$t" >/dev/null || { echo "$t is not installed" >&2; exit 1; }
done
CONNECTIONS=4 # GameManager::DOWNLOADS_AT_ONCE

WORK="$(mktemp -d "${TMPDIR:-/tmp}/compare-update-XXXXXX")"
NGINX_PID=""
cleanup() { [ -n "$NGINX_PID" ] && kill "$NGINX_PID" 2>/dev/null; wait 2>/dev/null; rm -rf "$WORK"; }
trap cleanup EXIT

echo "making 1,000 files in $WORK"
mkdir -p "$WORK/src/lua" "$WORK/src/data"
cp examples/hello/lua/*.lua "$WORK/src/lua/"
mkdir -p "$WORK/src/data/config" && cp examples/hello/data/config/hello.txt "$WORK/src/data/config/"
python3 - "$WORK/src/data" <<'PY'
import os, random, sys
rng = random.Random(11)
for i in range(1000):
    folder = os.path.join(sys.argv[1], "d%d" % (i % 20))
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "f%d.bin" % i), "wb") as f:
        f.write(bytes(rng.getrandbits(8) for _ in range(rng.choice([1024, 4096, 16384]))))
PY
"$BIN" pack "$WORK/src" "$WORK/app" --platform desktop --server "$WORK/server" >/dev/null
PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir -p "$WORK/nginx/tmp"
cat > "$WORK/nginx/nginx.conf" <<EOF
daemon off; master_process off; worker_processes 1; pid $WORK/nginx/nginx.pid;
error_log $WORK/nginx/error.log;
events { worker_connections 256; }
http { access_log off; client_body_temp_path $WORK/nginx/tmp; proxy_temp_path $WORK/nginx/tmp;
  fastcgi_temp_path $WORK/nginx/tmp; uwsgi_temp_path $WORK/nginx/tmp; scgi_temp_path $WORK/nginx/tmp;
  server { listen 127.0.0.1:$PORT; root $WORK/server; } }
EOF
"$NGINX" -p "$WORK/nginx/" -c "$WORK/nginx/nginx.conf" &
NGINX_PID=$!
for _ in $(seq 100); do curl -s -o /dev/null "http://127.0.0.1:$PORT/files.txt" && break; sleep 0.05; done
URL="http://127.0.0.1:$PORT/"

# The data folder after a first start, and the 100 files the update will find stale.
"$BIN" run "$WORK/app" --platform desktop --data "$WORK/data" --log-level error >/dev/null 2>&1
DATA="$WORK/data/game"
grep -oE '^d[0-9]+/[^|]*' "$WORK/server/files.txt" | sort | head -100 > "$WORK/stale.txt"
: > "$WORK/curl.cfg"
mkdir -p "$WORK/curlout"
while read -r f; do
  mkdir -p "$WORK/curlout/$(dirname "$f")"
  printf 'url = "%s%s"\noutput = "%s"\n' "$URL" "$f" "$WORK/curlout/$f" >> "$WORK/curl.cfg"
done < "$WORK/stale.txt"

# Both sides start from stale copies written again and flushed, so each replaces the same files.
make_stale() {
  while read -r f; do
    printf 'stale' > "$DATA/$f"
    printf 'stale' > "$WORK/curlout/$f"
  done < "$WORK/stale.txt"
  sync
}

elapsed() { local s e; s=$(date +%s%N); "$@" >/dev/null 2>&1 || true; e=$(date +%s%N); echo $(( e - s )); }
median() { python3 -c 'import statistics,sys; print("%.2f" % statistics.median(float(x) for x in sys.argv[1:]))' "$@"; }
spread() { python3 -c 'import sys; v=sorted(float(x) for x in sys.argv[1:]); print("%.2f-%.2f" % (v[0], v[-1]))' "$@"; }

ours() {
  "$BIN" run "$WORK/app" --platform desktop --data "$WORK/data" --log-level warning \
    --set UpdateMode=true --set "WebUrl=$URL" --log-file "$WORK/ours.log"
}
check_updated() {
  local f; f=$(head -1 "$WORK/stale.txt")
  cmp -s "$DATA/$f" "$WORK/server/$f" || {
    echo "the update did not replace $f; the player's last warnings:" >&2
    tail -n 20 "$WORK/ours.log" >&2
    exit 1
  }
  rm -f "$WORK/ours.log"
}

compare() { # LABEL, CURL ARGS...
  local label=$1; shift
  local ratios=() a b
  make_stale; ours >/dev/null 2>&1; check_updated # warms the server and the cache
  for i in $(seq "$PAIRS"); do
    [ "$CACHE" = 0 ] && rm -f "$DATA/files.digests"
    make_stale
    if (( i % 2 )); then
      a=$(elapsed ours); b=$(elapsed curl -s --config "$WORK/curl.cfg" "$@")
    else
      b=$(elapsed curl -s --config "$WORK/curl.cfg" "$@"); a=$(elapsed ours)
    fi
    check_updated
    ratios+=("$(python3 -c "print($a / $b)")")
    [ -n "${VERBOSE:-}" ] && echo "  ours $((a / 1000000)) ms, curl $((b / 1000000)) ms"
  done
  echo "update ($label): ours / curl, median of $PAIRS pairs $(median "${ratios[@]}")" \
       "(spread $(spread "${ratios[@]}"), target <= 1.20)"
}

for CACHE in 1 0; do
  name=$([ "$CACHE" = 1 ] && echo "digest cache in place" || echo "no digest cache")
  compare "$name, curl one file after another"
  compare "$name, curl --parallel --parallel-max $CONNECTIONS" --parallel --parallel-max "$CONNECTIONS"
done
