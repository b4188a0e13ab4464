#!/usr/bin/env python3
"""Writes the skinned glTF characters of content/models/characters: hero, slime and golem, each
with the clips idle, walk, attack, hit and die, and the side file that gives them their state
machine, clip events and components.

    python3 scripts/make-characters.py [OUT_FOLDER]            (default content/models/characters)
    python3 scripts/make-characters.py --crowd FILE.glb       the benchmark's character: 2,000
                                                              triangles on 30 joints
    python3 scripts/make-characters.py --large FILE.glb       the same skeleton cut finely, a file
                                                              of about 10 MB (the import benchmark)

Characters are built from boxes, one per bone, each cut into rings along the bone so that the
rings near a joint blend between the bone and its parent. The output is deterministic: the same
script writes the same bytes.
"""
import json
import math
import os
import struct
import sys

# ---------------------------------------------------------------- maths (quaternions x, y, z, w)


def quat_axis(axis, degrees):
    h = math.radians(degrees) / 2
    s = math.sin(h)
    n = math.sqrt(sum(a * a for a in axis))
    return [axis[0] / n * s, axis[1] / n * s, axis[2] / n * s, math.cos(h)]


def quat_mul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return [aw * bx + ax * bw + ay * bz - az * by,
            aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw,
            aw * bw - ax * bx - ay * by - az * bz]


def euler(x=0.0, y=0.0, z=0.0):
    return quat_mul(quat_mul(quat_axis([0, 1, 0], y), quat_axis([1, 0, 0], x)), quat_axis([0, 0, 1], z))


# ---------------------------------------------------------------- skeleton and body


class Bone:
    def __init__(self, name, parent, head, size, color, rings=4):
        self.name, self.parent, self.head = name, parent, head  # head: bind-pose position in the model
        self.size = size  # (width, length, depth); the box runs from the head along -y or +y
        self.color, self.rings = color, rings
        self.index = -1


def box_part(bone, bones, direction, mesh, material):
    """A box along `direction` (+1 up, -1 down) from the bone's head, cut into rings; the first
    ring blends half with the parent bone."""
    w, length, d = bone.size
    hx, hy, hz = bone.head
    parent = bones[bone.parent].index if bone.parent is not None else bone.index
    verts, tris = mesh[material]
    rings = bone.rings

    def weight(t):
        if t == 0 and bone.parent is not None:
            return [bone.index, parent, 0, 0], [0.5, 0.5, 0, 0]
        return [bone.index, 0, 0, 0], [1, 0, 0, 0]

    # Four sides, each a strip of quads along the bone.
    corners = [(-w / 2, -d / 2), (w / 2, -d / 2), (w / 2, d / 2), (-w / 2, d / 2)]
    normals = [(0, 0, -1), (1, 0, 0), (0, 0, 1), (-1, 0, 0)]
    for side in range(4):
        (ax, az), (bx, bz) = corners[side], corners[(side + 1) % 4]
        n = normals[side]
        base = len(verts)
        for r in range(rings + 1):
            t = r / rings
            y = hy + direction * length * t
            j, wt = weight(r)
            verts.append(((hx + ax, y, hz + az), n, (side / 4, t), j, wt))
            verts.append(((hx + bx, y, hz + bz), n, ((side + 1) / 4, t), j, wt))
        for r in range(rings):
            a, b, c, e = base + 2 * r, base + 2 * r + 1, base + 2 * r + 2, base + 2 * r + 3
            # Counter-clockwise seen from outside (glTF's front faces); flipped for boxes hanging down.
            if direction > 0:
                tris += [a, b, e, a, e, c]
            else:
                tris += [a, e, b, a, c, e]
    # The two caps.
    for cap, t in ((0, 0.0), (1, 1.0)):
        y = hy + direction * length * t
        outward = -direction if cap == 0 else direction
        n = (0, outward, 0)
        j, wt = weight(0 if cap == 0 else rings)
        base = len(verts)
        for (ax, az) in corners:
            verts.append(((hx + ax, y, hz + az), n, (0.5, t), j, wt))
        if outward > 0:
            tris += [base, base + 3, base + 2, base, base + 2, base + 1]
        else:
            tris += [base, base + 1, base + 2, base, base + 2, base + 3]


def humanoid(scale=1.0, arm=1.0, bulk=1.0, skin=(0.95, 0.78, 0.62, 1), cloth=(0.2, 0.35, 0.8, 1), rings=3):
    s = scale
    B = Bone
    bones = [
        B("Hips", None, (0, 0.95 * s, 0), (0.36 * s * bulk, 0.25 * s, 0.22 * s * bulk), cloth, rings),
        B("Spine", 0, (0, 1.2 * s, 0), (0.34 * s * bulk, 0.25 * s, 0.2 * s * bulk), cloth, rings),
        B("Chest", 1, (0, 1.45 * s, 0), (0.4 * s * bulk, 0.25 * s, 0.24 * s * bulk), cloth, rings),
        B("Head", 2, (0, 1.72 * s, 0), (0.24 * s, 0.26 * s, 0.24 * s), skin, rings),
        B("UpperArm.L", 2, (-0.26 * s * bulk, 1.66 * s, 0), (0.11 * s * arm, 0.3 * s, 0.11 * s * arm), cloth, rings),
        B("LowerArm.L", 4, (-0.26 * s * bulk, 1.36 * s, 0), (0.1 * s * arm, 0.3 * s * arm, 0.1 * s * arm), skin, rings),
        B("UpperArm.R", 2, (0.26 * s * bulk, 1.66 * s, 0), (0.11 * s * arm, 0.3 * s, 0.11 * s * arm), cloth, rings),
        B("LowerArm.R", 6, (0.26 * s * bulk, 1.36 * s, 0), (0.1 * s * arm, 0.3 * s * arm, 0.1 * s * arm), skin, rings),
        B("UpperLeg.L", 0, (-0.1 * s * bulk, 0.95 * s, 0), (0.14 * s * bulk, 0.45 * s, 0.14 * s * bulk), cloth, rings),
        B("LowerLeg.L", 8, (-0.1 * s * bulk, 0.5 * s, 0), (0.12 * s * bulk, 0.48 * s, 0.12 * s * bulk), cloth, rings),
        B("UpperLeg.R", 0, (0.1 * s * bulk, 0.95 * s, 0), (0.14 * s * bulk, 0.45 * s, 0.14 * s * bulk), cloth, rings),
        B("LowerLeg.R", 10, (0.1 * s * bulk, 0.5 * s, 0), (0.12 * s * bulk, 0.48 * s, 0.12 * s * bulk), cloth, rings),
    ]
    up = {"Hips": 1, "Spine": 1, "Chest": 1, "Head": 1}
    return bones, lambda b: up.get(b.name, -1)


def humanoid_clips(arm_swing=35.0, leg_swing=30.0):
    """Rotations per bone and key time: LINEAR quaternion keys, and Hips translation."""
    clips = {}
    t = [0, 0.5, 1.0, 1.5, 2.0]
    clips["idle"] = {"Chest": ("LINEAR", t, [euler(0), euler(3), euler(0), euler(-2), euler(0)]),
                     "Head": ("LINEAR", t, [euler(0), euler(-3), euler(0), euler(2), euler(0)]),
                     "Hips@translation": ("LINEAR", t, [[0, 0.95, 0], [0, 0.93, 0], [0, 0.95, 0], [0, 0.93, 0], [0, 0.95, 0]])}
    w = [0, 0.25, 0.5, 0.75, 1.0]
    swing = lambda a: [euler(a), euler(0), euler(-a), euler(0), euler(a)]
    clips["walk"] = {"UpperLeg.L": ("LINEAR", w, swing(leg_swing)), "UpperLeg.R": ("LINEAR", w, swing(-leg_swing)),
                     "LowerLeg.L": ("LINEAR", w, [euler(0), euler(-30), euler(0), euler(0), euler(0)]),
                     "LowerLeg.R": ("LINEAR", w, [euler(0), euler(0), euler(0), euler(-30), euler(0)]),
                     "UpperArm.L": ("LINEAR", w, swing(-arm_swing)), "UpperArm.R": ("LINEAR", w, swing(arm_swing))}
    a = [0, 0.2, 0.45, 0.8]
    clips["attack"] = {"UpperArm.R": ("LINEAR", a, [euler(0), euler(-150), euler(40), euler(0)]),
                       "LowerArm.R": ("LINEAR", a, [euler(0), euler(-40), euler(0), euler(0)]),
                       "Chest": ("LINEAR", a, [euler(0), euler(0, -25), euler(10, 20), euler(0)])}
    h = [0, 0.1, 0.4]
    clips["hit"] = {"Chest": ("LINEAR", h, [euler(0), euler(-20), euler(0)]),
                    "Head": ("LINEAR", h, [euler(0), euler(-15), euler(0)])}
    d = [0, 0.3, 0.8, 1.2]
    clips["die"] = {"Hips": ("LINEAR", d, [euler(0), euler(-20), euler(-80), euler(-90)]),
                    "Hips@translation": ("LINEAR", d, [[0, 0.95, 0], [0, 0.9, -0.1], [0, 0.35, -0.5], [0, 0.2, -0.6]]),
                    "Head": ("STEP", [0, 0.8], [euler(0), euler(20)])}
    return clips


def slime(scale=1.0, color=(0.35, 0.85, 0.4, 1)):
    s = scale
    bones = [Bone("Base", None, (0, 0, 0), (0.9 * s, 0.25 * s, 0.9 * s), color, 3),
             Bone("Body", 0, (0, 0.25 * s, 0), (0.8 * s, 0.3 * s, 0.8 * s), color, 3),
             Bone("Top", 1, (0, 0.55 * s, 0), (0.55 * s, 0.25 * s, 0.55 * s), color, 3)]
    return bones, lambda b: 1


def slime_clips():
    t = [0, 0.5, 1.0]
    # Squashing keeps the volume: y shrinks as x and z grow.
    keep = lambda y: [1 / math.sqrt(y), y, 1 / math.sqrt(y)]
    squash = lambda lo, hi: ("CUBICSPLINE", t, [keep(lo), keep(hi), keep(lo)])
    return {
        "idle": {"Body@scale": squash(1.0, 0.92)},
        "walk": {"Body@scale": squash(1.1, 0.8), "Base@translation": ("LINEAR", [0, 0.25, 0.5, 0.75, 1.0],
                                                                      [[0, 0, 0], [0, 0.15, 0], [0, 0, 0], [0, 0.15, 0], [0, 0, 0]])},
        "attack": {"Body": ("LINEAR", [0, 0.2, 0.5], [euler(0), euler(-30), euler(0)]),
                   "Top": ("LINEAR", [0, 0.2, 0.5], [euler(0), euler(-25), euler(0)])},
        "hit": {"Body@scale": ("LINEAR", [0, 0.1, 0.4], [[1, 1, 1], [1.3, 0.7, 1.3], [1, 1, 1]])},
        "die": {"Body@scale": ("LINEAR", [0, 0.6, 1.0], [[1, 1, 1], [1.6, 0.3, 1.6], [1.8, 0.1, 1.8]]),
                "Top@scale": ("STEP", [0, 0.6], [[1, 1, 1], [0.5, 0.2, 0.5]])},
    }


# ---------------------------------------------------------------- glTF writing


class Writer:
    def __init__(self):
        self.bin = bytearray()
        self.gltf = {"asset": {"version": "2.0", "generator": "tessary make-characters.py"},
                     "bufferViews": [], "accessors": []}

    def add(self, fmt, rows, type_, component, target=None, minmax=False, normalized=False):
        while len(self.bin) % 4:
            self.bin.append(0)
        offset = len(self.bin)
        for row in rows:
            self.bin += struct.pack("<" + fmt, *row)
        view = {"buffer": 0, "byteOffset": offset, "byteLength": len(self.bin) - offset}
        if target:
            view["target"] = target
        self.gltf["bufferViews"].append(view)
        acc = {"bufferView": len(self.gltf["bufferViews"]) - 1, "componentType": component, "count": len(rows),
               "type": type_}
        if normalized:
            acc["normalized"] = True
        if minmax:
            acc["min"] = [min(r[i] for r in rows) for i in range(len(rows[0]))]
            acc["max"] = [max(r[i] for r in rows) for i in range(len(rows[0]))]
        self.gltf["accessors"].append(acc)
        return len(self.gltf["accessors"]) - 1

    def glb(self):
        while len(self.bin) % 4:
            self.bin.append(0)
        self.gltf["buffers"] = [{"byteLength": len(self.bin)}]
        text = json.dumps(self.gltf, separators=(",", ":"), sort_keys=True).encode()
        text += b" " * ((4 - len(text) % 4) % 4)
        total = 12 + 8 + len(text) + 8 + len(self.bin)
        return (struct.pack("<III", 0x46546C67, 2, total) + struct.pack("<II", len(text), 0x4E4F534A) + text +
                struct.pack("<II", len(self.bin), 0x004E4942) + bytes(self.bin))


def build(name, bones, direction_of, clips, materials):
    for i, b in enumerate(bones):
        b.index = i
    by_name = {b.name: b for b in bones}
    mesh = {m: ([], []) for m in range(len(materials))}
    for b in bones:
        box_part(b, bones, direction_of(b), mesh, 0 if b.color == materials[0] else 1)
    w = Writer()
    g = w.gltf
    primitives = []
    for m, (verts, tris) in mesh.items():
        if not tris:
            continue
        pos = w.add("3f", [v[0] for v in verts], "VEC3", 5126, 34962, minmax=True)
        nor = w.add("3f", [v[1] for v in verts], "VEC3", 5126, 34962)
        uv = w.add("2f", [v[2] for v in verts], "VEC2", 5126, 34962)
        joi = w.add("4B", [v[3] for v in verts], "VEC4", 5121, 34962)
        wei = w.add("4f", [v[4] for v in verts], "VEC4", 5126, 34962)
        big = len(verts) > 65535
        idx = w.add("I" if big else "H", [[i] for i in tris], "SCALAR", 5125 if big else 5123, 34963)
        primitives.append({"attributes": {"POSITION": pos, "NORMAL": nor, "TEXCOORD_0": uv, "JOINTS_0": joi,
                                          "WEIGHTS_0": wei}, "indices": idx, "material": m})
    g["meshes"] = [{"name": name + "Body", "primitives": primitives}]
    g["materials"] = [{"name": name + ["Skin", "Cloth"][i], "pbrMetallicRoughness": {"baseColorFactor": list(c),
                                                                                      "metallicFactor": 0.0}}
                      for i, c in enumerate(materials)]
    # Nodes: 0 View, 1 Render (the skinned mesh), then the bones (2 + index).
    nodes = [{"name": "View", "children": [1, 2]}, {"name": "Render", "mesh": 0, "skin": 0}]
    for b in bones:
        parent_head = bones[b.parent].head if b.parent is not None else (0, 0, 0)
        node = {"name": b.name, "translation": [b.head[i] - parent_head[i] for i in range(3)]}
        kids = [2 + c.index for c in bones if c.parent == b.index]
        if kids:
            node["children"] = kids
        nodes.append(node)
    g["nodes"] = nodes
    g["scenes"] = [{"name": name, "nodes": [0]}]
    g["scene"] = 0
    ibm = w.add("16f", [[1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -b.head[0], -b.head[1], -b.head[2], 1] for b in bones],
                "MAT4", 5126)
    g["skins"] = [{"name": name + "Skin", "joints": [2 + b.index for b in bones], "inverseBindMatrices": ibm,
                   "skeleton": 2}]
    animations = []
    for clip_name in ["idle", "walk", "attack", "hit", "die"]:
        samplers, channels = [], []
        for key, (interp, times, values) in sorted(clips[clip_name].items()):
            bone, _, path = key.partition("@")
            path = path or "rotation"
            inp = w.add("f", [[t] for t in times], "SCALAR", 5126, minmax=True)
            if interp == "CUBICSPLINE":
                # In-tangent, value, out-tangent per key; flat tangents ease in and out of each key.
                rows = []
                for v in values:
                    rows += [[0, 0, 0], list(v), [0, 0, 0]]
                out = w.add("3f", rows, "VEC3", 5126)
            else:
                out = w.add("4f" if path == "rotation" else "3f", values, "VEC4" if path == "rotation" else "VEC3", 5126)
            samplers.append({"input": inp, "output": out, "interpolation": interp})
            channels.append({"sampler": len(samplers) - 1, "target": {"node": 2 + by_name[bone].index, "path": path}})
        animations.append({"name": clip_name, "samplers": samplers, "channels": channels})
    g["animations"] = animations
    return w.glb(), sum(len(t) for _, t in mesh.values()) // 3


SIDE = {
    "animator": "View",
    "clips": {
        "idle": {"loop": True},
        "walk": {"loop": True},
        "attack": {"events": [{"time": 0.3, "function": "OnFrameEvent", "int": 1}]},
        "hit": {},
        "die": {"events": [{"time": 0.8, "function": "OnFrameEvent", "int": 9}]},
    },
    "controller": {
        "parameters": [{"name": "State", "type": "int", "default": 0}],
        "defaultState": "idle",
        "transitions": [{"from": "*", "to": s, "duration": 0.15,
                         "conditions": [{"parameter": "State", "mode": "equals", "threshold": i}]}
                        for i, s in enumerate(["idle", "walk", "attack", "hit", "die"])],
    },
    "nodes": {"": [{"type": "GAnimBehaviour"}], "View": [{"type": "GFrameEvent"}]},
}


def write(path, data):
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def main():
    if len(sys.argv) >= 3 and sys.argv[1] in ("--crowd", "--large"):
        crowd_character(sys.argv[2], large=sys.argv[1] == "--large")
        return
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content", "models",
                                                              "characters")
    os.makedirs(out, exist_ok=True)
    hero_bones, hero_dir = humanoid()
    golem_bones, golem_dir = humanoid(scale=1.4, arm=1.8, bulk=1.6, skin=(0.55, 0.5, 0.45, 1), cloth=(0.4, 0.36, 0.3, 1))
    slime_bones, slime_dir = slime()
    made = [("hero", hero_bones, hero_dir, humanoid_clips(), [hero_bones[3].color, hero_bones[0].color]),
            ("golem", golem_bones, golem_dir, humanoid_clips(20, 20), [golem_bones[3].color, golem_bones[0].color]),
            ("slime", slime_bones, slime_dir, slime_clips(), [slime_bones[0].color])]
    for name, bones, direction_of, clips, materials in made:
        data, triangles = build(name, bones, direction_of, clips, materials)
        write(os.path.join(out, name + ".glb"), data)
        write(os.path.join(out, name + ".model.json"), (json.dumps(SIDE, indent=2) + "\n").encode())
        print(f"{name}.glb: {len(bones)} joints, {triangles} triangles, {len(data)} bytes")


def crowd_character(path, large=False):
    """30 joints and about 2,000 triangles: the hero's skeleton with three-bone tails on hands,
    feet and head, its boxes cut into more rings."""
    bones, direction_of = humanoid(rings=8)
    ends = {"LowerArm.L": -1, "LowerArm.R": -1, "LowerLeg.L": -1, "LowerLeg.R": -1, "Head": 1, "Hips": -1}
    for end, direction in ends.items():
        parent = next(i for i, b in enumerate(bones) if b.name == end)
        for k in range(3):
            p = bones[parent]
            head = (p.head[0], p.head[1] + direction * p.size[1], p.head[2])
            bones.append(Bone(f"{end}.{k}", parent, head, (0.06, 0.08, 0.06), p.color, 8))
            parent = len(bones) - 1
    # 12 + 18 = 30 joints; 8 rings on 25 bones and 7 on 5 make 2,000 triangles (8 rings + 4 a bone).
    for b in bones[-5:]:
        b.rings = 7
    if large:
        for b in bones:
            b.rings = 650
    up = {b.name for b in bones if b.name.startswith("Head") or b.name in ("Hips", "Spine", "Chest")}
    clips = humanoid_clips()
    data, triangles = build("crowd", bones, lambda b: 1 if b.name in up else -1, clips,
                            [bones[3].color, bones[0].color])
    write(path, data)
    print(f"{path}: {len(bones)} joints, {triangles} triangles")


if __name__ == "__main__":
    main()
