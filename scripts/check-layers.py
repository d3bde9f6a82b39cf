#!/usr/bin/env python3
"""Checks that the sources keep the layer order of the program.

Every folder of src/ belongs to one layer. A file may include headers of its
own folder and of any layer below its own; a header of its own layer's other
folders (a sibling feature, say) or of a layer above is refused. The same
order rules the libraries each folder's CMakeLists.txt links.

    scripts/check-layers.py [--root DIR]

Prints every crossing and exits 1 when there is one, 0 otherwise.
"""
import argparse
import pathlib
import re
import sys

# The layers, from the bottom up (docs/ARCHITECTURE.md draws the same table).
LAYERS = [
    ("platform", ["platform"]),
    ("data, pictures, updates", ["dovra", "imbrel", "updatecore"]),
    ("portal services, local databases", ["services", "localdb", "choice"]),
    ("window kit", ["ui"]),
    ("features", ["catalogue", "fairs", "favourites", "member", "update"]),
    ("programs", ["app", "updater"]),
]

# The CMake libraries of each folder, for the link check.
LIBRARIES = {
    "varnelle_core": "platform",
    "Dovra": "dovra",
    "Imbrel": "imbrel",
    "varnelle_updatecore": "updatecore",
    "varnelle_services": "services",
    "varnelle_localdb": "localdb",
    "varnelle_choice": "choice",
    "varnelle_ui": "ui",
    "varnelle_catalogue": "catalogue",
    "varnelle_fairs": "fairs",
    "varnelle_favourites": "favourites",
    "varnelle_favourites_data": "favourites",
    "varnelle_member": "member",
    "varnelle_update": "update",
    "varnelle_app": "app",
    "varnelle_updater": "updater",
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([A-Za-z0-9_]+)/[^"]+"', re.MULTILINE)
LINK = re.compile(r"target_link_libraries\s*\(([^)]*)\)", re.DOTALL)


def layer_of(folder):
    for rank, (_, folders) in enumerate(LAYERS):
        if folder in folders:
            return rank
    return None


def allowed(source_folder, target_folder):
    if source_folder == target_folder:
        return True
    source, target = layer_of(source_folder), layer_of(target_folder)
    return source is not None and target is not None and target < source


def check(root):
    src = root / "src"
    problems = []
    for folder in sorted(p for p in src.iterdir() if p.is_dir()):
        if layer_of(folder.name) is None:
            problems.append(f"src/{folder.name}: a folder that is in no layer (add it to LAYERS)")
            continue
        for path in sorted(folder.rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            for match in INCLUDE.finditer(text):
                target = match.group(1)
                if (src / target).is_dir() and not allowed(folder.name, target):
                    line = text.count("\n", 0, match.start()) + 1
                    problems.append(f"{path.relative_to(root)}:{line}: includes {target}/ "
                                    f"({describe(target)}) from {folder.name}/ ({describe(folder.name)})")
        cmake = folder / "CMakeLists.txt"
        if cmake.exists():
            text = cmake.read_text(encoding="utf-8")
            for match in LINK.finditer(text):
                for word in match.group(1).split():
                    target = LIBRARIES.get(word)
                    if target and not allowed(folder.name, target):
                        problems.append(f"{cmake.relative_to(root)}: links {word} ({describe(target)}) "
                                        f"from {folder.name}/ ({describe(folder.name)})")
    return problems


def describe(folder):
    rank = layer_of(folder)
    return "no layer" if rank is None else f"layer {rank}, {LAYERS[rank][0]}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", type=pathlib.Path, default=pathlib.Path(__file__).resolve().parent.parent)
    args = parser.parse_args()
    problems = check(args.root)
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} crossing(s) of the layer order")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
