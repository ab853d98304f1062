#!/usr/bin/env python3
"""Fails when a source file includes a header of a folder it may not use.

Each folder of src/ may include its own headers and those of the folders
listed for it below; the list follows the floors of the program:
platform <- core <- encodings, definitions <- retrieval, extraction, mail,
... <- windows <- the shell (app). A folder missing from the table is an
error too, so a new subsystem has to say where it stands.
"""
import os
import re
import sys

BASE = ["platform"]
CORE = BASE + ["core"]
DATA = CORE + ["encodings", "definitions"]
ALLOWED = {
    "platform": [],
    "core": BASE,
    "encodings": CORE,
    "definitions": CORE + ["encodings"],
    "voice": DATA,
    "retrieval": DATA + ["voice"],
    "mail": DATA + ["voice"],
    "dialup": DATA + ["voice", "mail"],
    "extraction": DATA + ["retrieval"],
    "utilities": DATA + ["retrieval", "extraction"],
    "ticker": DATA + ["voice", "retrieval", "extraction", "utilities"],
    "interaction": DATA + ["voice", "retrieval", "extraction", "ticker"],
    "watch": DATA + ["voice", "retrieval", "extraction", "ticker", "interaction"],
    "dialogs": DATA + ["voice", "retrieval", "extraction", "mail", "dialup", "utilities",
                       "ticker", "interaction", "watch"],
}
# The shell sits on top of everything.
ALLOWED["app"] = sorted(set(ALLOWED) - {"app"})

INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/[^"]+"', re.M)


def main(root):
    src = os.path.join(root, "src")
    faults = []
    for folder in sorted(os.listdir(src)):
        path = os.path.join(src, folder)
        if not os.path.isdir(path):
            continue
        if folder not in ALLOWED:
            faults.append(f"src/{folder}: folder has no place in the layer table of {sys.argv[0]}")
            continue
        allowed = set(ALLOWED[folder]) | {folder}
        for dirpath, _, files in os.walk(path):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                file = os.path.join(dirpath, name)
                with open(file, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for match in INCLUDE.finditer(text):
                    target = match.group(1)
                    if target not in allowed:
                        line = text.count("\n", 0, match.start()) + 1
                        rel = os.path.relpath(file, root)
                        faults.append(f"{rel}:{line}: {folder}/ may not include {target}/ (a higher layer)")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) against the layers")
        return 1
    print("layers hold")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")))
