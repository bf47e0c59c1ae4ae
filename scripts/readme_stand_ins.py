#!/usr/bin/env python3
"""Rewrites README.md's "Not built yet, by subsystem" lines from the stand-ins in
app/pending_calls*.cpp (tests/app/readme_stand_ins_test.cpp checks that they agree)."""
import glob
import os
import re

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
subsystems = [
    ("plat_", "Platform layer"), ("sys_", "Game system core"), ("fld_", "Field engine"),
    ("evt_", "Story events"), ("btl_", "Battle system"), ("area_", "Area handlers"),
    ("fx_", "Field effect objects"), ("abl_", "Ability effects"),
    ("menu_", "Camp menu and services"), ("mini_", "Extra games"),
]
names = {}
for path in sorted(glob.glob(os.path.join(root, "app", "pending_calls*.cpp"))):
    for n in re.findall(r'PENDING_SAY\("([A-Za-z0-9_]+)"\)', open(path).read()):
        for prefix, title in subsystems:
            if n.startswith(prefix):
                names.setdefault(title, [])
                if n not in names[title]:
                    names[title].append(n)
                break
        else:
            raise SystemExit(f"stand-in {n} has no subsystem prefix")
lines = [f"  - {title}: " + " ".join(f"`{n}`" for n in names[title])
         for _, title in subsystems if title in names]
readme = os.path.join(root, "README.md")
text = open(readme).read().split("\n")
start = next(i for i, l in enumerate(text) if l.startswith("- Not built yet, by subsystem"))
i = start + 1
while i < len(text) and not text[i].startswith("  - "):
    i += 1  # the item's own wrapped lines
j = i
while j < len(text) and text[j].startswith("  - "):
    j += 1
text[i:j] = lines
open(readme, "w").write("\n".join(text))
