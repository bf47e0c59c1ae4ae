#!/usr/bin/env python3
"""Rewrites README.md's "Not built yet, by subsystem" lines from the stand-ins that the built tarn
really links: the functions left in its stand-in section (app/pending.h), however their source
spells them (tests/app/readme_stand_ins_test.cpp checks that README and the program agree).

    python3 scripts/readme_stand_ins.py [path/to/tarn]   (default: build/app/tarn)
"""
import os
import re
import subprocess
import sys

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SECTION = "tarn_stand_ins"
subsystems = [
    ("plat_", "Platform layer"), ("sys_", "Game system core"), ("fld_", "Field engine"),
    ("evt_", "Story events"), ("btl_", "Battle system"), ("area_", "Area handlers"),
    ("fx_", "Field effect objects"), ("abl_", "Ability effects"),
    ("menu_", "Camp menu and services"), ("mini_", "Extra games"),
]


def linked_stand_ins(program):
    """The names of the functions in the program's stand-in section, in address order."""
    if not os.path.exists(program):
        raise SystemExit(f"{program} is missing: build tarn first")
    out = subprocess.run(["nm", "-f", "sysv", "-C", "--defined-only", "-n", program],
                         check=True, capture_output=True, text=True).stdout
    names = []
    for line in out.splitlines():
        cols = [c.strip() for c in line.split("|")]
        if len(cols) < 7 or cols[6] != SECTION or cols[3] != "FUNC":
            continue
        name = cols[0].split("(")[0]
        if name not in names:
            names.append(name)
    return names


program = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build", "app", "tarn")
linked = linked_stand_ins(program)
readme = os.path.join(root, "README.md")
text = open(readme).read().split("\n")
start = next((i for i, l in enumerate(text) if l.startswith("- Not built yet, by subsystem")), None)
if start is None:
    if linked:
        raise SystemExit("README.md has no \"- Not built yet, by subsystem\" item for: " + " ".join(linked))
    sys.exit(0)  # nothing stands in, nothing to list
i = start + 1
while i < len(text) and not text[i].startswith("  - "):
    i += 1  # the item's own wrapped lines
j = i
while j < len(text) and text[j].startswith("  - "):
    j += 1
# Names already listed keep their places, so the list changes only where the program did.
listed = re.findall(r"`([A-Za-z0-9_]+)`", " ".join(text[i:j]))
order = {n: k for k, n in enumerate(listed)}
names = {}
for n in sorted(linked, key=lambda n: (order.get(n, len(order)), n)):
    for prefix, title in subsystems:
        if n.startswith(prefix):
            names.setdefault(title, []).append(n)
            break
    else:
        raise SystemExit(f"stand-in {n} has no subsystem prefix")
text[i:j] = [f"  - {title}: " + " ".join(f"`{n}`" for n in names[title])
             for _, title in subsystems if title in names]
open(readme, "w").write("\n".join(text))
