#!/usr/bin/env python3
"""Every function that the framework core declares at namespace scope, the
core defines: a backend implements the core's interfaces and defines no free
function that the core declares.

Usage: core_defines_what_it_declares.py CXX NM CORE_DIR CORE_LIBRARY WORK_DIR

Compiles one source that includes every header of CORE_DIR with the
compiler's dump of the translation unit (-fdump-lang-raw), collects the
namespace-scope functions declared in those headers without a body there,
and looks each name up among the functions that CORE_LIBRARY defines (nm).
Overloads count by name: one defined overload covers the others.
"""
import pathlib
import re
import subprocess
import sys

NODE = re.compile(r"^@(\d+)\s+(\S+)\s*(.*)$")


def read_nodes(dump):
    nodes = {}
    current = None
    for line in dump.read_text(errors="replace").splitlines():
        match = NODE.match(line)
        if match:
            current = {"kind": match.group(2), "fields": []}
            nodes[match.group(1)] = current
            rest = match.group(3)
        elif current is not None:
            rest = line
        else:
            continue
        for key, value in re.findall(r"(\w+)\s*:\s*(\S+)", rest):
            current["fields"].append((key, value))
    return nodes


def field(node, key):
    for k, v in node["fields"]:
        if k == key:
            return v
    return None


def fields(node, key):
    return [v for k, v in node["fields"] if k == key]


def name_of(nodes, ref):
    node = nodes.get(ref.lstrip("@")) if ref else None
    if node is None:
        return None
    if node["kind"] == "identifier_node":
        return field(node, "strg")
    return None


def qualified(nodes, node):
    parts = [name_of(nodes, field(node, "name"))]
    scope = field(node, "scpe")
    while scope:
        parent = nodes.get(scope.lstrip("@"))
        if parent is None or parent["kind"] != "namespace_decl":
            break
        name = name_of(nodes, field(parent, "name"))
        if name in (None, "::"):
            break
        parts.insert(0, name)
        scope = field(parent, "scpe")
    return "::".join(p for p in parts if p)


def main():
    cxx, nm, core_dir, library, work_dir = sys.argv[1:6]
    core = pathlib.Path(core_dir)
    work = pathlib.Path(work_dir)
    work.mkdir(parents=True, exist_ok=True)
    headers = sorted(p.name for p in core.glob("*.h"))
    source = work / "all_core_headers.cpp"
    source.write_text("".join(f'#include "{h}"\n' for h in headers))
    dump = work / "all_core_headers.raw"
    subprocess.run([cxx, "-std=c++20", "-fsyntax-only", f"-fdump-lang-raw={dump}", f"-I{core}", str(source)],
                   check=True)
    nodes = read_nodes(dump)

    declared = {}
    for node in nodes.values():
        if node["kind"] != "function_decl":
            continue
        srcp = field(node, "srcp") or ""
        header = srcp.rsplit(":", 1)[0]
        if header not in headers:
            continue
        scope = nodes.get((field(node, "scpe") or "").lstrip("@"))
        if scope is None or scope["kind"] not in ("namespace_decl", "translation_unit_decl"):
            continue  # members, and what is local to a function
        if any(v.startswith("@") for v in fields(node, "body")):
            continue  # defined in the header
        if "artificial" in fields(node, "note"):
            continue
        name = qualified(nodes, node)
        if name:
            declared.setdefault(name, srcp)

    listing = subprocess.run([nm, "-C", "--defined-only", library], check=True, capture_output=True, text=True)
    defined = set()
    for line in listing.stdout.splitlines():
        parts = line.split(None, 2)
        if len(parts) == 3 and parts[1] in "TtWw":
            defined.add(re.sub(r"\[abi:\w+\]", "", parts[2]).split("(", 1)[0])

    missing = sorted(name for name in declared if name not in defined)
    for name in missing:
        print(f"{declared[name]}: {name} is declared by the core and defined by none of its sources")
    if not declared:
        print("no declaration found: the dump was not read")
        return 1
    print(f"{len(declared)} functions declared at namespace scope, {len(missing)} without a definition in the core")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
