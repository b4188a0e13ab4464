#!/usr/bin/env python3
"""Fails when a file includes, or a library links, a folder across the layer order.

The order is cmake/Layers.cmake, which the build reads too. Checked:
  - every `#include "..."` under src/<folder>/ and tests/<folder>/, written from the source root or
    relative to the including file, names the folder itself or one it may use; a relative include
    may not climb out of the including file's folder;
  - tests/support headers use only the engine and the binding layer, and a test that includes one
    may use what that header uses;
  - every tessary_* library a src/<folder>/CMakeLists.txt or a tests/<folder>/CMakeLists.txt links
    is of a folder it may use;
  - every grant of cmake/Layers.cmake is used by an include of its folder;
  - no `FindClass("Name")` in src/ looks up a class registered in another folder: the registry
    serves scripts, scene files and tools, not wiring between folders;
  - no name of scripts/old-names.txt is left in src/, tests/, content/, examples/ or docs/;
  - only src/lua and the native script modules of src/framework include the Lua headers.
Prints one line per violation and exits 1 if there is any. `--edges` prints each folder's direct
uses as the code has them, to compare with the table.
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
    # Weapons and wingmen play the material tween that the camera layer hands to the scene layer's
    # hook; their tests put a real one on the body.
    "scene": {"camera"},
    # Templates are tested with the UI's rectangle transforms, whose fields they must keep, and
    # scene data is read back through the script binding.
    "engine/serial": {"engine/ui", "lua"},
    # Engine classes are tested through their script registrations, against the real binding.
    "engine/anim": {"lua"},
    "engine/input": {"lua"},
    "engine/physics": {"lua"},
    "engine/render": {"lua"},
    # The packer's default loading panel is made of UI components, which must be registered.
    "packer": {"engine/ui"},
}
# The test support headers are shared by the tests of every folder at or above the binding layer.
SUPPORT_USES = {"lua", "engine"}
LUA_HEADER = re.compile(r'#\s*include\s*[<"](lua\.hpp|lua\.h|lauxlib\.h|lualib\.h|luajit\.h)[>"]')
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
LAYER = re.compile(r"^\s*tessary_layer\(\s*(\S+)(?:\s+USES\s+([^)]*))?\)", re.M)
LINKS = re.compile(r"\b(tessary_[a-z_]+)\b")
FIND_CLASS = re.compile(r'\bFindClass\(\s*"([^"]+)"')
REGISTER = re.compile(r'\bRegister<[^>]*>\(\s*"([^"]+)"')
NOT_FOLDERS = {"tessary_glm", "tessary_stb", "tessary_library", "tessary_test_support", "tessary_tests"}
SOURCE_SUFFIXES = (".h", ".cpp")
# Where an old name must not come back (scripts/old-names.txt).
DENY_TREES = ("src", "tests", "content", "examples", "docs", "bench", "fuzz")
DENY_SUFFIXES = (".h", ".cpp", ".lua", ".json", ".md", ".txt", ".prefab", ".scene")
# The one place the old names are written down on purpose: the table of renames for game teams.
DENY_EXEMPT = {"docs/script-api.md", "scripts/old-names.txt"}


def read_layers():
    text = (ROOT / "cmake/Layers.cmake").read_text()
    uses = {}
    for folder, used in LAYER.findall(text):
        uses[folder] = used.split() if used else []
    return uses


def expand(uses, folder, used):
    engine = [f for f in uses if f.startswith("engine/")]
    if used == "ALL":
        return [f for f in uses if f != folder]
    if used == "engine":
        return engine
    return [used]


def closure(uses, folder):
    seen, todo = set(), [folder]
    while todo:
        current = todo.pop()
        for used in uses.get(current, []):
            for item in expand(uses, current, used):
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


def resolve(path, included, top):
    """The include as a path below src/ or tests/ (the form `folder_of` reads), and whether it is
    written relative to the including file and climbs out of that file's folder."""
    if included.startswith("."):
        target = (path.parent / included).resolve()
        climbs = not target.is_relative_to(path.parent.resolve())
        for root in (ROOT / "src", ROOT / "tests"):
            if target.is_relative_to(root):
                return target.relative_to(root).as_posix(), climbs
        return None, climbs
    return included, False


def sources(top):
    for path in sorted((ROOT / top).rglob("*")):
        if path.suffix in SOURCE_SUFFIXES:
            yield path


def support_folders(uses):
    """The folders each tests/support header uses, through the support headers it includes."""
    direct = {}
    for path in sources("tests/support"):
        name = path.relative_to(ROOT / "tests").as_posix()
        direct[name] = set(INCLUDE.findall(path.read_text(errors="replace")))
    result = {}
    for name in direct:
        seen, todo, folders = set(), [name], set()
        while todo:
            for included in direct.get(todo.pop(), ()):
                if included in direct and included not in seen:
                    seen.add(included)
                    todo.append(included)
                elif (target := folder_of(included, uses)) is not None:
                    folders.add(target)
        result[name] = folders
    return result


def check_includes(uses, problems, edges):
    support = support_folders(uses)
    support_allowed = set()
    for used in SUPPORT_USES:
        for item in expand(uses, "", used):
            support_allowed |= closure(uses, item) | {item}
    for name, folders in support.items():
        for target in sorted(folders - support_allowed):
            problems.append(f"tests/{name}: uses {target}; test support may use only {sorted(SUPPORT_USES)}")
    for top in ("src", "tests"):
        for path in sources(top):
            rel = path.relative_to(ROOT).as_posix()
            own = folder_of(path.relative_to(ROOT / top).as_posix(), uses)
            text = path.read_text(errors="replace")
            if LUA_HEADER.search(text) and not (
                rel.startswith("src/lua/") or rel in LUA_HEADERS_ALLOWED or top == "tests"
            ):
                problems.append(f"{rel}: includes the Lua headers; only src/lua speaks to Lua")
            allowed = set()
            if own is not None:
                allowed = closure(uses, own) | {own}
                if top == "tests":
                    for extra in TEST_USES.get(own, ()):
                        allowed |= closure(uses, extra) | {extra}
            for included in INCLUDE.findall(text):
                written = included
                included, climbs = resolve(path, included, top)
                if climbs:
                    problems.append(
                        f"{rel}: includes {written}: a relative include may not leave its folder; "
                        "write the path from the source root"
                    )
                if included is None or own is None:
                    continue
                targets = {folder_of(included, uses)}
                if top == "tests" and included in support:
                    targets = support[included]
                for target in targets - {None}:
                    if target not in allowed:
                        problems.append(
                            f"{rel}: includes {written}: {own} may not use {target} (cmake/Layers.cmake)"
                        )
                    elif top == "src" and target != own:
                        edges.setdefault(own, set()).add(target)


def check_links(uses, problems):
    for top in ("src", "tests"):
        for cmake in sorted((ROOT / top).rglob("CMakeLists.txt")):
            own = cmake.parent.relative_to(ROOT / top).as_posix()
            if top == "tests" and own in ("", "support", "integration"):
                # The integration tests drive the whole player; support is checked by its includes.
                continue
            if own not in uses:
                if top == "src":
                    problems.append(f"src/{own}: not in cmake/Layers.cmake")
                continue
            allowed = closure(uses, own)
            if top == "tests":
                for extra in TEST_USES.get(own, ()):
                    allowed |= closure(uses, extra) | {extra}
            for lib in LINKS.findall(cmake.read_text()):
                target = library_folder(lib, uses)
                if lib in NOT_FOLDERS or target is None or target == own:
                    continue
                if target not in allowed:
                    problems.append(f"{top}/{own}/CMakeLists.txt: links {lib}: {own} may not use {target}")


def check_grants(uses, problems, edges):
    for folder, grants in uses.items():
        used = edges.get(folder, set())
        for grant in grants:
            if grant == "ALL":
                continue
            if not used & set(expand(uses, folder, grant)):
                problems.append(f"cmake/Layers.cmake: {folder} is granted {grant}, which no include of src/{folder} uses")


def check_lookups(uses, problems):
    home = {}
    for path in sources("src"):
        own = folder_of(path.relative_to(ROOT / "src").as_posix(), uses)
        for name in REGISTER.findall(path.read_text(errors="replace")):
            home[name] = own
    for path in sources("src"):
        own = folder_of(path.relative_to(ROOT / "src").as_posix(), uses)
        for name in FIND_CLASS.findall(path.read_text(errors="replace")):
            if name in home and home[name] != own:
                problems.append(
                    f"{path.relative_to(ROOT).as_posix()}: looks up {name} of {home[name]} by its registered "
                    "name; use the class, or a slot of the lower folder"
                )


def read_deny_list():
    path = ROOT / "scripts/old-names.txt"
    if not path.exists():
        return []
    names = []
    for line in path.read_text().splitlines():
        line = line.split("#", 1)[0].strip()
        if line:
            names.append(line.split()[0])
    return names


def check_old_names(problems):
    names = read_deny_list()
    if not names:
        return
    pattern = re.compile(r"\b(" + "|".join(re.escape(n) for n in names) + r")\b")
    for tree in DENY_TREES:
        for path in sorted((ROOT / tree).rglob("*")):
            rel = path.relative_to(ROOT).as_posix()
            if not path.is_file() or path.suffix not in DENY_SUFFIXES or rel in DENY_EXEMPT:
                continue
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                if match := pattern.search(line):
                    problems.append(f"{rel}:{number}: {match.group(1)} was renamed (scripts/old-names.txt)")


def main():
    uses = read_layers()
    problems, edges = [], {}
    check_includes(uses, problems, edges)
    if "--edges" in sys.argv:
        for folder in uses:
            print(f"{folder}: {' '.join(sorted(edges.get(folder, ())))}")
        return 0
    check_links(uses, problems)
    check_grants(uses, problems, edges)
    check_lookups(uses, problems)
    check_old_names(problems)
    for line in problems:
        print(line)
    if problems:
        print(f"{len(problems)} layer violation(s); the order is cmake/Layers.cmake")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
