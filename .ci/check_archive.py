#!/usr/bin/env python3
"""Has outside tools read the archive of a site built with --archive, and checks what they read.

  * `unzip -t` tests SITE/LIST.zip; unpacked, `sha256sum --strict -c SHA256SUMS` passes in its
    folder LIST/, and its data_molecules/ are the site's coordinate files, byte for byte;
  * ASE (Debian python3-ase) reads LIST.xyz: one frame per coordinate file of the archive that has
    atoms, each frame's symbols and positions exactly the element lines of its molecule's
    coordinate file (the molecule's number in the frame, its file named by LIST.json);
  * Open Babel (obabel) reads LIST.xyz without an error: as many molecules, with the frames' atom
    counts.

Usage: check_archive.py SITE_FOLDER LIST_NAME
Exit status 0 when every check passed, 1 otherwise.
"""
import json
import os
import subprocess
import sys
import tempfile

import ase.data
import ase.io

# The elements of molsite's table that a coordinate file's atom lines name (1 to 97).
ELEMENTS = set(ase.data.chemical_symbols[1:98])

failures = []


def fail(message):
    failures.append(message)
    print("FAIL  " + message)


def element_lines(path):
    """The atoms of a coordinate file: (symbol, x, y, z) of its lines of an element and three numbers."""
    atoms = []
    with open(path, encoding="utf-8") as handle:
        for line in handle.read().split("\n")[2:]:
            words = line.split()
            if len(words) == 4 and words[0] in ELEMENTS:
                atoms.append((words[0], float(words[1]), float(words[2]), float(words[3])))
    return atoms


def run(command, folder):
    return subprocess.run(command, cwd=folder, capture_output=True, text=True)


def main():
    site, name = sys.argv[1], sys.argv[2]
    archive = os.path.join(site, name + ".zip")
    tested = run(["unzip", "-t", archive], site)
    if tested.returncode != 0 or "No errors detected" not in tested.stdout:
        fail(f"unzip -t {archive}: {tested.stdout[-300:]} {tested.stderr[-300:]}")
        return
    with tempfile.TemporaryDirectory() as unpacked:
        if run(["unzip", "-q", archive, "-d", unpacked], site).returncode != 0:
            fail(f"{archive} does not unpack")
            return
        folder = os.path.join(unpacked, name)
        checked = run(["sha256sum", "--strict", "-c", "SHA256SUMS"], folder)
        if checked.returncode != 0:
            fail(f"sha256sum -c: {checked.stdout[-300:]} {checked.stderr[-300:]}")
        coordinates = os.path.join(folder, "data_molecules")
        files = sorted(os.listdir(coordinates)) if os.path.isdir(coordinates) else []
        for file in files:
            with open(os.path.join(coordinates, file), "rb") as packed, open(
                os.path.join(site, "data_molecules", file), "rb"
            ) as written:
                if packed.read() != written.read():
                    fail(f"data_molecules/{file} of the archive is not the site's")

        with open(os.path.join(folder, name + ".json"), encoding="utf-8") as handle:
            molecules = {m["number"]: m for m in json.load(handle)["molecules"]}
        listing = os.path.join(folder, name + ".xyz")
        frames = ase.io.read(listing, index=":", format="extxyz") if os.path.getsize(listing) else []
        framed = []
        for frame in frames:
            molecule = molecules[int(frame.info["number"])]
            file = molecule["coordinates"]
            framed.append(os.path.basename(file))
            read = [(s, float(x), float(y), float(z)) for s, (x, y, z) in zip(frame.get_chemical_symbols(), frame.positions)]
            if read != element_lines(os.path.join(folder, file)):
                fail(f"frame of molecule {frame.info['number']}: not the atoms of {file}")
        with_atoms = [file for file in files if element_lines(os.path.join(coordinates, file))]
        if sorted(framed) != with_atoms:
            fail(f"{len(framed)} frames for {len(with_atoms)} coordinate files with atoms")

        babel = run(["obabel", "-ixyz", listing, "-oxyz"], folder)
        counts, lines = [], babel.stdout.split("\n")
        at = 0
        while at < len(lines) and lines[at].strip():
            counts.append(int(lines[at]))
            at += 2 + counts[-1]
        if babel.returncode != 0 or "error" in babel.stderr.lower():
            fail(f"obabel: {babel.stderr.strip()[-300:]}")
        elif counts != [len(frame) for frame in frames]:
            fail(f"obabel read {len(counts)} molecules, ASE {len(frames)} frames, or other atom counts")
        print(f"{name}.zip: {len(files)} coordinate files, {len(frames)} frames read alike by ASE and Open Babel")


if __name__ == "__main__":
    main()
    sys.exit(1 if failures else 0)
