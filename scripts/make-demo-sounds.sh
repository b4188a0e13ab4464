#!/usr/bin/env bash
# Synthesises the demo's sounds with sox into examples/demo/bundles/sounds/ (Ogg Vorbis, 44.1 kHz):
# the hit, the critical hit, the coin, the skill, the victory, the cutscene's horn and the two music
# loops (title, battle). The files are committed; run this again after changing a recipe here.
#
#   scripts/make-demo-sounds.sh [OUT_FOLDER]
set -euo pipefail
out=${1:-$(cd "$(dirname "$0")/.." && pwd)/examples/demo/bundles/sounds}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rate=44100
# sox seeds its noise from the clock unless told: -R makes every run give the same files.
s() { sox -R -V1 "$@"; }
gen() { s -n -r $rate -c 1 -b 16 "$@"; }

# hit: a short thump of filtered noise over a falling tone
gen "$work/a.wav" synth 0.14 noise lowpass 1800 fade q 0.002 0.14 0.11 gain -4
gen "$work/b.wav" synth 0.14 sine 180-60 fade q 0.002 0.14 0.1 gain -6
s -m "$work/a.wav" "$work/b.wav" -C 4 "$out/hit.ogg"

# critical: a brighter, longer crack with a ring
gen "$work/a.wav" synth 0.3 noise highpass 900 fade q 0.001 0.3 0.26 gain -6
gen "$work/b.wav" synth 0.3 square 660-220 lowpass 3000 fade q 0.002 0.3 0.25 gain -12
s -m "$work/a.wav" "$work/b.wav" -C 4 "$out/critical.ogg"

# coin: two bright notes, the second one ringing
gen "$work/a.wav" synth 0.07 sine 1319 fade q 0.002 0.07 0.01 gain -8
gen "$work/b.wav" synth 0.28 sine 1760 fade q 0.002 0.28 0.24 gain -8
s "$work/a.wav" "$work/b.wav" -C 4 "$out/coin.ogg"

# skill: a rising sweep with a shimmer
gen "$work/a.wav" synth 0.7 sine 220-1320 tremolo 18 60 fade q 0.05 0.7 0.2 gain -8
s "$work/a.wav" -C 4 "$out/skill.ogg"

# victory: a major arpeggio and a held chord
notes=""
for f in 523.25 659.25 783.99; do
  gen "$work/n$f.wav" synth 0.16 pluck $f fade q 0.002 0.16 0.04 gain -6
  notes="$notes $work/n$f.wav"
done
s -n -r $rate -c 3 -b 16 "$work/chord.wav" synth 1.2 pluck 523.25 pluck 659.25 pluck 1046.5 fade q 0.002 1.2 0.8
s "$work/chord.wav" "$work/chord1.wav" channels 1 gain -8
# shellcheck disable=SC2086
s $notes "$work/chord1.wav" -C 4 "$out/victory.ogg"

# horn_call (the cutscene's "PlaySound" cue): two saw voices a fifth apart, softened
s -n -r $rate -c 2 -b 16 "$work/h.wav" synth 1.3 sawtooth 220 sawtooth 330 fade 0.12 1.3 0.45
s "$work/h.wav" -C 4 "$out/horn_call.ogg" channels 1 lowpass 1400 gain -9

# A loop of four chords, each `len` seconds, every chord three plucked voices; one loop joins end to
# start without a gap because each chord dies out before the next begins.
loop() {
  local name=$1 len=$2 trem=$3
  shift 3
  local parts=""
  local i=0
  for chord in "$@"; do
    # shellcheck disable=SC2086
    s -n -r $rate -c 3 -b 16 "$work/c$i.wav" synth "$len" $chord fade q 0.01 "$len" 0.3
    s "$work/c$i.wav" "$work/m$i.wav" channels 1 tremolo "$trem" 40 gain -10
    parts="$parts $work/m$i.wav"
    i=$((i + 1))
  done
  # shellcheck disable=SC2086
  s $parts -C 3 "$out/$name.ogg"
}
# title: calm, C major - A minor - F - G, 2 s a chord
loop title_loop 2 3 "pluck 261.63 pluck 329.63 pluck 392.00" "pluck 220.00 pluck 261.63 pluck 329.63" \
  "pluck 174.61 pluck 220.00 pluck 261.63" "pluck 196.00 pluck 246.94 pluck 293.66"
# battle: driving, A minor - F - G - E, 1 s a chord, pulsing eight times a second
loop battle_loop 1 8 "sawtooth 110.00 sawtooth 130.81 sawtooth 164.81" \
  "sawtooth 87.31 sawtooth 110.00 sawtooth 130.81" "sawtooth 98.00 sawtooth 123.47 sawtooth 146.83" \
  "sawtooth 82.41 sawtooth 103.83 sawtooth 123.47"
ls -l "$out"
