#!/usr/bin/env python3
"""Fails, naming the document, the line and the path, when a document names a file or folder of
the tree that does not exist: a markdown link (resolved from the document's folder) or a
backticked path under one of the tree's top folders (resolved from the tree's root).

A path holding a wildcard (`*`, `?`, `[...]`) names a place where such files go: the folder
before its first wildcard must exist (the files may not, as with the program's stand-in
sources, which come and go); one holding a placeholder
(`NNN`, `MMM`, `<...>`, `{...}`) is passed over, and so are build outputs (build*/) and links
that leave the tree (http:, mailto:, ...).

    check_doc_paths.py [ROOT]      checks the documents of the tree at ROOT (default: this
                                   script's tree): README.md, docs/*.md and every */README.md
    check_doc_paths.py --self-test  plants a bad path in a scratch tree and expects the refusal
"""
import os
import re
import sys
import tempfile

TOP_FOLDERS = ["platform", "core", "field", "events", "battle", "areas", "effects", "abilities",
               "menus", "extras", "app", "tools", "tests", "bench", "fuzz", "scripts", "docs",
               "cmake", ".ci"]
REPO_PATH = re.compile(r"^(?:%s)/[\w.*?\[\]<>{}/+,-]*$" % "|".join(re.escape(t) for t in TOP_FOLDERS))
PLACEHOLDER = re.compile(r"NNN|MMM|<[^>]*>|\{[^}]*\}")
WILDCARD = re.compile(r"[*?\[]")
LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)")
CODE_SPAN = re.compile(r"(`+)(.+?)\1")
FENCE = re.compile(r"^\s*(```|~~~)")


def documents(root):
    names = ["README.md"]
    names += sorted(os.path.join("docs", n) for n in os.listdir(os.path.join(root, "docs"))
                    if n.endswith(".md")) if os.path.isdir(os.path.join(root, "docs")) else []
    names += sorted(os.path.join(n, "README.md") for n in os.listdir(root)
                    if os.path.isfile(os.path.join(root, n, "README.md")))
    return [n for n in names if os.path.isfile(os.path.join(root, n))]


def exists(path):
    m = WILDCARD.search(path)
    if m:
        return os.path.isdir(os.path.dirname(path[:m.start()]) or ".")
    return os.path.exists(path)


def check_path(root, base, target):
    """The absolute path target names from base, or None when it is not checked."""
    if PLACEHOLDER.search(target):
        return None
    full = os.path.normpath(os.path.join(base, target))
    rel = os.path.relpath(full, root)
    if rel.split(os.sep)[0].startswith("build"):
        return None
    return full


def problems(root):
    found = []
    for doc in documents(root):
        doc_dir = os.path.dirname(os.path.join(root, doc))
        in_fence = False
        with open(os.path.join(root, doc), encoding="utf-8") as f:
            lines = f.read().splitlines()
        for number, line in enumerate(lines, 1):
            if FENCE.match(line):
                in_fence = not in_fence
                continue
            if in_fence:
                continue
            for m in LINK.finditer(line):
                target = m.group(1).split("#", 1)[0]
                if not target or re.match(r"^[a-z][a-z0-9+.-]*:", target):
                    continue
                full = check_path(root, doc_dir, target)
                if full is not None and not exists(full):
                    found.append(f"{doc}:{number}: link {m.group(1)} names nothing")
            for m in CODE_SPAN.finditer(line):
                for token in m.group(2).split():
                    token = token.rstrip(".,;:)")
                    if not REPO_PATH.match(token):
                        continue
                    full = check_path(root, root, token)
                    if full is not None and not exists(full):
                        found.append(f"{doc}:{number}: path {token} names nothing")
    return found


def self_test():
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "docs"))
        os.makedirs(os.path.join(root, "core", "data"))
        open(os.path.join(root, "core", "data", "flags.h"), "w").close()
        with open(os.path.join(root, "README.md"), "w") as f:
            f.write("See [the design](docs/design.md) and `core/data/flags.h`.\n"
                    "Sources: `core/data/*.h`, `areas/aNNN_MMM/`, `build/tools/x`, `TABLES\\X.TBL`.\n"
                    "[site](https://example.org/x) [here](#top)\n")
        with open(os.path.join(root, "docs", "design.md"), "w") as f:
            f.write("Back to [the readme](../README.md#top).\n")
        if problems(root):
            print("self-test: a clean tree was refused:", problems(root))
            return 1
        with open(os.path.join(root, "core", "README.md"), "w") as f:
            f.write("# Core\n\nFlags in `core/data/flag.h`.\nThe [map](../docs/map.md).\n"
                    "Saves: `core/save/*.cpp`, `core/data/*.cpp`.\n")
        found = problems(root)
        want = [os.path.join("core", "README.md") + ":3: path core/data/flag.h names nothing",
                os.path.join("core", "README.md") + ":4: link ../docs/map.md names nothing",
                os.path.join("core", "README.md") + ":5: path core/save/*.cpp names nothing"]
        if found != want:
            print("self-test: the planted paths were not named:", found)
            return 1
    print("self-test: the planted paths were refused")
    return 0


def main(argv):
    if len(argv) > 1 and argv[1] == "--self-test":
        return self_test()
    root = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    root = os.path.abspath(root)
    found = problems(root)
    for p in found:
        print(p)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
