#!/usr/bin/env python3
"""Fails when a file includes, or a library links, a folder across the layer order.

The order is cmake/Layers.cmake, which the build reads too. Checked:
  - every `#include "<folder>/..."` under src/<folder>/ and tests/<folder>/ names the folder
    itself or one it may use (tests may also use tests/support);
  - every tessary_* library a src/<folder>/CMakeLists.txt links is of a folder it may use;
  - only src/lua and the native script modules of src/framework include the Lua headers.
Prints one line per violation and exits 1 if there is any.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent

# Lua modules opened into every interpreter, and the script manager that runs the interpreter.
LUA_HEADERS_ALLOWED = {
    "src/framework/LuaManager.cpp",
    "src/framework/LuaLooper.cpp",
    "src/framework/LuaPb.cpp",
    "src/framework/NativeModules.cpp",
}
# What the tests of a folder use beyond the folder's own layers.
TEST_USES = {
    # The registry is tested on real object classes, which the scene layer defines.
    "engine/reflect": {"engine/scene"},
    # Weapons and wingmen drive the camera layer's material tween, found by its registered name;
    # their tests put a real one on the body.
    "scene": {"camera"},
    # Templates are tested with the UI's rectangle transforms, whose fields they must keep.
    "engine/serial": {"engine/ui"},
}
LUA_HEADER = re.compile(r'#\s*include\s*[<"](lua\.hpp|lua\.h|lauxlib\.h|lualib\.h|luajit\.h)[>"]')
INCLUDE = re.compile(r'#\s*include\s*"([^"]+)"')
LAYER = re.compile(r"^\s*tessary_layer\(\s*(\S+)(?:\s+USES\s+([^)]*))?\)", re.M)
LINKS = re.compile(r"\b(tessary_[a-z_]+)\b")
NOT_FOLDERS = {"tessary_glm", "tessary_stb", "tessary_library", "tessary_test_support", "tessary_tests"}


def read_layers():
    text = (ROOT / "cmake/Layers.cmake").read_text()
    uses = {}
    for folder, used in LAYER.findall(text):
        uses[folder] = used.split() if used else []
    return uses


def closure(uses, folder):
    engine = [f for f in uses if f.startswith("engine/")]
    seen, todo = set(), [folder]
    while todo:
        for used in uses.get(todo.pop(), []):
            expanded = list(uses) if used == "ALL" else engine if used == "engine" else [used]
            for item in expanded:
                if item != folder and item not in seen:
                    seen.add(item)
                    todo.append(item)
    return seen


def folder_of(path, uses):
    """The layer folder a path like engine/ui/Canvas.h or startup/X.h belongs to, or None."""
    parts = pathlib.PurePosixPath(path).parts
    for n in (2, 1):
        candidate = "/".join(parts[:n])
        if len(parts) > n and candidate in uses:
            return candidate
    return None


def library_folder(lib, uses):
    for folder in uses:
        if lib == "tessary_" + folder.replace("/", "_"):
            return folder
    return None


def main():
    uses = read_layers()
    problems = []
    for top in ("src", "tests"):
        for path in sorted((ROOT / top).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            rel = path.relative_to(ROOT).as_posix()
            own = folder_of(path.relative_to(ROOT / top).as_posix(), uses)
            text = path.read_text(errors="replace")
            if LUA_HEADER.search(text) and not (
                rel.startswith("src/lua/") or rel in LUA_HEADERS_ALLOWED or top == "tests"
            ):
                problems.append(f"{rel}: includes the Lua headers; only src/lua speaks to Lua")
            if own is None:
                continue
            allowed = closure(uses, own) | {own}
            if top == "tests":
                for extra in TEST_USES.get(own, ()):
                    allowed |= closure(uses, extra) | {extra}
            for included in INCLUDE.findall(text):
                target = folder_of(included, uses)
                if target is not None and target not in allowed:
                    problems.append(
                        f"{rel}: includes {included}: {own} may not use {target} (cmake/Layers.cmake)"
                    )
    for cmake in sorted((ROOT / "src").rglob("CMakeLists.txt")):
        own = cmake.parent.relative_to(ROOT / "src").as_posix()
        if own not in uses:
            problems.append(f"src/{own}: not in cmake/Layers.cmake")
            continue
        allowed = closure(uses, own)
        for lib in LINKS.findall(cmake.read_text()):
            target = library_folder(lib, uses)
            if lib in NOT_FOLDERS or target is None or target == own:
                continue
            if target not in allowed:
                problems.append(f"src/{own}/CMakeLists.txt: links {lib}: {own} may not use {target}")
    for line in problems:
        print(line)
    if problems:
        print(f"{len(problems)} layer violation(s); the order is cmake/Layers.cmake")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
