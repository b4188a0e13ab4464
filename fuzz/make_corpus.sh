#!/usr/bin/env bash
# Writes small seed inputs for every fuzz target into CORPUS/<target>/ (default build/fuzzer/corpus).
# Real content comes from the packer: `tessary pack` of a tiny source tree gives bundles written by
# AssetBundleBuilder, a "data.korvane", "files.txt" and an android package; the rest are the
# documented examples. Seeds are generated, never committed.
#
#   fuzz/make_corpus.sh TESSARY_BINARY FUZZ_BUILD_DIR [CORPUS]
set -euo pipefail

tessary=${1:?usage: make_corpus.sh TESSARY_BINARY FUZZ_BUILD_DIR [CORPUS]}
fuzzdir=${2:?usage: make_corpus.sh TESSARY_BINARY FUZZ_BUILD_DIR [CORPUS]}
corpus=${3:-$fuzzdir/corpus}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

seed() { mkdir -p "$corpus/$1"; cat > "$corpus/$1/$2"; }
copy() { mkdir -p "$corpus/$1"; cp "$2" "$corpus/$1/$3"; }

# Short sounds in every format a bundle carries, synthesised by sox.
mkdir -p "$corpus/audio_decoder"
sox -n -r 8000 -c 1 -b 16 "$corpus/audio_decoder/seed.wav" synth 0.05 sine 440
sox -n -r 11025 -c 2 "$corpus/audio_decoder/seed.flac" synth 0.05 sine 440
sox -n -r 8000 -c 1 -C 0 "$corpus/audio_decoder/seed.ogg" synth 0.1 sine 440

# Small fonts of a few glyphs each (HarfBuzz's subsetter): Latin with a composite, Arabic with its
# joining tables, colour emoji.
mkdir -p "$corpus/text_font"
hb-subset --text="Hello AÄ1" --output-file="$corpus/text_font/latin.ttf" /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
hb-subset --text="مرحبا" --output-file="$corpus/text_font/arabic.ttf" /usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf
hb-subset --text="नमस्ते" --output-file="$corpus/text_font/devanagari.ttf" /usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf

# Pages: the demo's news page and a few shapes litehtml takes apart differently.
mkdir -p "$corpus/content_html_page"
cp "$here/../examples/demo/data/news/index.html" "$corpus/content_html_page/news.html"
printf '<table border=1><tr><td>a<td>b<tr><td colspan=2>c</table><ol><li>x<li>y</ol>' > "$corpus/content_html_page/table.html"
printf '<style>p{float:left;width:50%%;border:2px solid red}</style><p>one<p>two<a href=x>link</a><pre>  pre</pre>' > "$corpus/content_html_page/style.html"
printf '<div style="position:absolute;left:10px;top:-5px">abs</div><p dir=rtl>שלום עולם</p><img src=a.png>' > "$corpus/content_html_page/mixed.html"

# A PNG (with alpha) and a JPEG of a few pixels, written by the texture target itself.
TESSARY_FUZZ_WRITE_SEED="$work" "$fuzzdir/fuzz/fuzz_render_texture"

material='{"name": "HeroBody", "shader": "Standard", "renderQueue": 2000, "properties": {
  "_Color": {"color": [1, 0.8, 0.8, 1]}, "_RimWidth": 0.7, "_Steps": {"int": 3},
  "_P1": {"vector": [0.5, 0.5, 16, 0.03]},
  "_MainTex": {"texture": "white", "offset": [0, 0], "scale": [1, 1]}}}'
clip='{"name": "attack", "length": 0.8, "loop": false, "frameRate": 30,
  "curves": [{"path": "View/Render", "property": "localPosition.y", "keys": [[0, 0], [0.4, 0.5, 0, 0], [0.8, 0]]}],
  "events": [{"time": 0.3, "function": "OnFrameEvent", "int": 2}]}'
controller='{"name": "Hero", "clips": [{"name": "idle", "length": 1, "loop": true}],
  "parameters": [{"name": "State", "type": "int", "default": 0}, {"name": "Hit", "type": "trigger"}],
  "states": [{"name": "Idle", "clip": "idle"}, {"name": "Run", "clip": "run", "speed": 1.2, "loop": true}],
  "defaultState": "Idle",
  "transitions": [{"from": "*", "to": "Run", "conditions": [{"parameter": "State", "mode": "equals", "threshold": 1}]},
                  {"from": "Run", "to": "Idle", "exitTime": 1.0}]}'
scene='{"name": "Arena", "objects": [
  {"name": "Player", "tag": "Player", "layer": 8, "active": true,
   "transform": {"position": [0, 0, -4], "rotation": [0, 90, 0], "scale": [1, 1, 1]},
   "children": [{"name": "Hand", "transform": {"position": [0.4, 1.2, 0.2]},
                 "children": [{"name": "Sword", "active": false}]}]},
  {"name": "Goblin", "transform": {"position": [3, 0, 6], "rotation": {"x": 0, "y": 0, "z": 0, "w": 1}}}]}'
manifest='{"bundles": {"common.quenta3d": {"dependencies": [], "allDependencies": []},
  "heroes.quenta3d": {"dependencies": ["common.quenta3d"], "allDependencies": ["common.quenta3d"]}}}'

# The source tree: scripts, two bundles (one needing the other) with every asset kind, data, patch.
src=$work/src
mkdir -p "$src/lua" "$src/bundles/common" "$src/bundles/heroes" "$src/data/config"
echo 'Main = {} function Main.main() print("seed") end' > "$src/lua/Main.lua"
cp "$work/seed.png" "$src/bundles/common/white.png"
echo "$material" > "$src/bundles/common/hero.mat.json"
echo "$clip" > "$src/bundles/heroes/attack.anim.json"
echo "$controller" > "$src/bundles/heroes/hero.controller.json"
echo '{"name": "Knight", "objects": [{"name": "Knight"}]}' > "$src/bundles/heroes/Knight.prefab.json"
echo common > "$src/bundles/heroes/dependencies.txt"
echo hello > "$src/data/config/hello.txt"
echo '{"B_ID": 3, "P_ID": 1}' > "$src/patch_info.json"
"$tessary" pack "$src" "$work/desktop" --platform desktop > /dev/null
"$tessary" pack "$src" "$work/game.apk" --platform android > /dev/null

for bundle in "$work"/desktop/server/*.quenta3d "$work"/desktop/Resources/builtin.quenta3d; do
    copy bundle_read "$bundle" "$(basename "$bundle")"
    copy zip_decompress "$bundle" "$(basename "$bundle")"
    copy zip_read_entry "$bundle" "$(basename "$bundle")"
done
copy startup_korvane "$work/desktop/StreamingAssets/data.korvane" data.korvane
copy startup_files_list "$work/desktop/server/files.txt" files.txt
copy content_url_package "$work/game.apk" game.apk
# The packer's first scene boots the whole game (the component "Main"), which is not the reader's
# business; the sample scene of C++ components is.
copy scene_file "$(dirname "$0")/../content/sample/first.scene.json" sample.scene.json

# Small archives with the entry names the readers ask for, stored and deflated.
python3 - "$work" <<'PY'
import sys, zipfile
work = sys.argv[1]
for name, method in (("stored.zip", zipfile.ZIP_STORED), ("deflated.zip", zipfile.ZIP_DEFLATED)):
    with zipfile.ZipFile(f"{work}/{name}", "w", method) as z:
        z.writestr("a", "alpha")
        z.writestr("a.txt", "text " * 20)
        z.writestr("x/", "")
        z.writestr("assets/a.txt", "inside")
        z.writestr("assets/patch_info.json", '{"B_ID": 3, "P_ID": 1}')
PY
for z in stored deflated; do
    copy zip_decompress "$work/$z.zip" "$z.zip"
    copy zip_read_entry "$work/$z.zip" "$z.zip"
    copy content_url_package "$work/$z.zip" "$z.zip"
done

echo "$manifest" | seed bundle_manifest manifest.json
echo "$scene" | seed scene_file arena.scene.json
echo "$material" | seed render_material hero.mat.json
echo "$clip" | seed anim_controller attack.anim.json
echo "$controller" | seed anim_controller hero.controller.json
copy render_texture "$work/seed.png" seed.png
copy render_texture "$work/seed.jpg" seed.jpg
printf 'data/config/hello.txt|5a105e8b9d40e1329780d62ea2265d8a\nlua.quenta3d|0123456789abcdef0123456789abcdef\n' |
    seed startup_files_list small.txt
printf 'tessary digests 1\n5 1700000000000000000 1700000000000000001 42 5a105e8b9d40e1329780d62ea2265d8a data/config/hello.txt\n' |
    seed startup_digest_cache one.txt
printf '{"B_ID": 3, "P_ID": 2}\0{"bid": 3, "pid": 1}' | seed startup_patch_decision same_base.bin
printf '{"B_ID": "4", "P_ID": 0}\0{"bid": 2, "pid": 7}' | seed startup_patch_decision older_base.bin
printf '\x08\x96\x01\x12\x04text\x1a\x03\x01\x02\x03\x22\x02\x08\x01' | seed pb_decode fields.bin
printf '\x00\x01\x02\x03\x04\x05\x06\x07\x00\x00\x00\x2a\x00\x03abc\x00\x00\x00\x02xy\x3f\x80\x00\x00' |
    seed framework_byte_buffer frame.bin
printf '%s' '[["hero_zoom",[[0,0,0,0,0],[2,90,0,0,0]],[],[[0,3.5,0,0,0]],[[0,1.2,0,0,0]]]]' |
    seed cutscene_closeup_file Closeup_data.json
printf '%s' '[["say \"hi\" \u4e2d\ud83d\ude00",[[0.0312,-2.5,1E+15,0.3333,0]],"x",{},null,5]] tail' |
    seed cutscene_closeup_file escapes.json
cat <<'FEED' | seed input_feed drag.txt
# drag, then scroll
frame 1
press 0 100 200
frame 2
move 130 200
axis "Mouse X" 0.5
frame 3
release 0 160 200
wheel 0 1
key space down
touch 1 began 10 10
frame 4
key space up
axis "Mouse X" off
touch 1 ended 12 10
FEED
printf '%s' '{"title": "Arena", "width": 1280, "height": 720, "fullscreen": false, "vsync": true, "fps": 60}' |
    seed game_settings game.json
printf '%s' '{"title": "x\u0001y", "width": 12.0, "extra": [1, {"a": null}]}' | seed game_settings odd.json
# A skinned triangle with one clip, as a text model with its buffer inline, and the content
# characters as binary models.
mkdir -p "$corpus/model_import" "$corpus/render_mesh_file"
python3 - "$corpus/model_import/triangle.gltf" <<'PY'
import base64, json, struct, sys
pos = struct.pack("<9f", 0, 0, 0, 1, 0, 0, 0, 1, 0)
joints = struct.pack("<12B", 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0)
weights = struct.pack("<12f", 1, 0, 0, 0, 1, 0, 0, 0, 0.5, 0.5, 0, 0)
idx = struct.pack("<3H", 0, 1, 2) + b"\0\0"
ibm = struct.pack("<32f", *([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1] * 2))
times = struct.pack("<2f", 0, 1)
rot = struct.pack("<8f", 0, 0, 0, 1, 0, 0, 0.7071, 0.7071)
parts = [(pos, 5126, 3, "VEC3"), (joints, 5121, 3, "VEC4"), (weights, 5126, 3, "VEC4"), (idx[:6], 5123, 3, "SCALAR"),
         (ibm, 5126, 2, "MAT4"), (times, 5126, 2, "SCALAR"), (rot, 5126, 2, "VEC4")]
buf, views, accs = b"", [], []
for data, ctype, count, typ in parts:
    views.append({"buffer": 0, "byteOffset": len(buf), "byteLength": len(data)})
    accs.append({"bufferView": len(views) - 1, "componentType": ctype, "count": count, "type": typ})
    buf += data + b"\0" * ((4 - len(data) % 4) % 4)
gltf = {"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0, 1]}],
        "nodes": [{"name": "Body", "mesh": 0, "skin": 0}, {"name": "Hips", "children": [2]}, {"name": "Spine", "translation": [1, 0, 0]}],
        "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "JOINTS_0": 1, "WEIGHTS_0": 2}, "indices": 3}]}],
        "skins": [{"joints": [1, 2], "inverseBindMatrices": 4}],
        "animations": [{"name": "wave", "samplers": [{"input": 5, "output": 6}], "channels": [{"sampler": 0, "target": {"node": 2, "path": "rotation"}}]}],
        "buffers": [{"byteLength": len(buf), "uri": "data:application/octet-stream;base64," + base64.b64encode(buf).decode()}],
        "bufferViews": views, "accessors": accs}
open(sys.argv[1], "w").write(json.dumps(gltf))
PY
for model in "$here"/../content/models/*/*.glb; do
    [ -f "$model" ] && cp "$model" "$corpus/model_import/"
done
mkdir -p "$corpus/nav_mesh"
TESSARY_FUZZ_WRITE_SEED="$corpus/nav_mesh/floor.navmesh" "$fuzzdir/fuzz/fuzz_nav_mesh"

echo "seeds written under $corpus"
