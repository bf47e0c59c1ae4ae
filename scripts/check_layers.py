#!/usr/bin/env python3
"""Fails, naming the file and the include, when a file includes a header of a layer above it:

- the platform layer (platform/ and its tests) includes nothing of the game: it reaches the game
  only through its table of game hooks (platform/game_hooks.h);
- core's services (core/data, core/party, core/ui, core/media) include only platform/ and core/,
  and nothing of core/flow/, the program's top, which alone includes the subsystems above: a
  service reaches up only through core/data/service_hooks.h, which core/flow fills.

A dependency that cannot move is listed in ALLOWED with its reason.

    check_layers.py [ROOT]     checks the tree at ROOT (default: this script's tree)
    check_layers.py --self-test  plants refused and allowed includes in a scratch tree
"""
import os
import re
import sys
import tempfile

# The folders above the platform: every game subsystem, the program and its tools.
ABOVE_PLATFORM = ["core", "field", "events", "battle", "areas", "effects", "abilities", "menus",
                  "extras", "app"]
PLATFORM_CHECKED = ["platform", os.path.join("tests", "platform")]
# Above core's services: the subsystems, the program, and the tests, tools and benchmarks.
ABOVE_CORE_SERVICES = [f for f in ABOVE_PLATFORM if f != "core"] + ["tests", "tools", "fuzz", "bench"]
CORE_SERVICES = [os.path.join("core", d) for d in ("data", "party", "ui", "media")]
CORE_TOP = "core/flow/"
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCES = (".h", ".cpp", ".hpp", ".inc", ".S")

# (including file, included header): why the include cannot move. Keep this short.
ALLOWED = {
}


def platform_refuses(header):
    if header.split("/")[0] in ABOVE_PLATFORM:
        return "a header above the platform layer"
    return None


def core_service_refuses(header):
    if header.startswith(CORE_TOP):
        return "a header of core/flow, above core's services"
    if header.split("/")[0] in ABOVE_CORE_SERVICES:
        return "a header above core's services"
    return None


def sources(root, checked):
    for folder, _, files in os.walk(os.path.join(root, checked)):
        for name in sorted(files):
            if name.endswith(SOURCES):
                yield os.path.join(folder, name)


def violations(root, allowed=None):
    allowed = ALLOWED if allowed is None else allowed
    found = []
    rules = [(c, platform_refuses) for c in PLATFORM_CHECKED] + [(c, core_service_refuses) for c in CORE_SERVICES]
    for checked, refuses in rules:
        for path in sources(root, checked):
            rel = os.path.relpath(path, root).replace(os.sep, "/")
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    why = refuses(m.group(1))
                    if why and (rel, m.group(1)) not in allowed:
                        found.append(f"{rel}:{number}: includes {m.group(1)}, {why}")
    return found


def plant(root, path, text):
    os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
    with open(os.path.join(root, path), "w") as f:
        f.write(text)


def self_test():
    with tempfile.TemporaryDirectory() as root:
        plant(root, "platform/gfx/clean.cpp", '#include "platform/packets.h"\n#include <cstdio>\n')
        plant(root, "core/ui/clean.cpp", '#include "core/ui/text.h"\n#include "platform/packets.h"\n')
        plant(root, "core/flow/top.cpp", '#include "field/field.h"\n#include "menus/menus.h"\n')
        if violations(root, {}):
            print("self-test: a clean tree was refused:", violations(root, {}))
            return 1
        plant(root, "platform/gfx/planted.cpp", '// planted\n#include "platform/packets.h"\n#include "core/ui/text.h"\n')
        plant(root, "core/media/planted.cpp", '#include "core/media/camera.h"\n#include "field/party/party.h"\n')
        plant(root, "core/data/planted.h", '#pragma once\n#include "core/flow/game_loop.h"\n')
        plant(root, "core/party/allowed.cpp", '#include "battle/battle.h"\n')
        found = violations(root, {("core/party/allowed.cpp", "battle/battle.h"): "planted"})
        want = ["platform/gfx/planted.cpp:3: includes core/ui/text.h",
                "core/media/planted.cpp:2: includes field/party/party.h",
                "core/data/planted.h:2: includes core/flow/game_loop.h"]
        if len(found) != len(want) or any(not any(f.startswith(w) for f in found) for w in want):
            print("self-test: the planted includes were not named as expected:", found)
            return 1
        if not any("allowed.cpp" in f for f in violations(root, {})):
            print("self-test: an include outside the allowed list was accepted")
            return 1
    print("self-test: the planted includes were refused and the allowed one accepted")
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
