#!/usr/bin/env python3
"""Fails, naming the file and the include, when a file of the platform layer (platform/ and its
tests) includes a header of a folder above it: the platform reaches the game only through its
table of game hooks (platform/game_hooks.h).

    check_layers.py [ROOT]     checks the tree at ROOT (default: this script's tree)
    check_layers.py --self-test  plants an include in a scratch tree and expects the refusal
"""
import os
import re
import sys
import tempfile

# The folders above the platform: every game subsystem, the program and its tools.
ABOVE_PLATFORM = ["core", "field", "events", "battle", "areas", "effects", "abilities", "menus",
                  "extras", "app"]
CHECKED = ["platform", os.path.join("tests", "platform")]
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def violations(root):
    found = []
    for checked in CHECKED:
        for folder, _, files in os.walk(os.path.join(root, checked)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp", ".hpp", ".inc", ".S")):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if m and m.group(1).split("/")[0] in ABOVE_PLATFORM:
                            found.append(f"{os.path.relpath(path, root)}:{number}: includes "
                                         f"{m.group(1)}, a header above the platform layer")
    return found


def self_test():
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "platform", "gfx"))
        with open(os.path.join(root, "platform", "gfx", "clean.cpp"), "w") as f:
            f.write('#include "platform/packets.h"\n#include <cstdio>\n')
        if violations(root):
            print("self-test: a clean tree was refused")
            return 1
        with open(os.path.join(root, "platform", "gfx", "planted.cpp"), "w") as f:
            f.write('// planted\n#include "platform/packets.h"\n#include "core/ui/text.h"\n')
        found = violations(root)
        want = os.path.join("platform", "gfx", "planted.cpp") + ":3: includes core/ui/text.h"
        if len(found) != 1 or not found[0].startswith(want):
            print("self-test: the planted include was not named:", found)
            return 1
    print("self-test: the planted include was refused")
    return 0


def main(argv):
    if len(argv) > 1 and argv[1] == "--self-test":
        return self_test()
    root = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    found = violations(root)
    for v in found:
        print(v)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
