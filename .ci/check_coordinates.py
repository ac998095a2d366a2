#!/usr/bin/env python3
"""Has Open Babel read every coordinate file of generated sites, and checks what it read.

For each .xyz file in SITE/data_molecules:
  * an empty file (a molecule without atoms) is skipped with a note;
  * `obabel -ixyz FILE -oxyz` must convert exactly one molecule without a warning or error, with
    the atom count of the file's first line, the same element symbols and the same coordinates.
For each data set of the given data-set folders that is plain (no labels, dummy atoms or reader
switches), the positions of its Cartesian atoms and, for atoms given by internal coordinates,
the bond lengths (1e-4 A), bond angles and cosines of the dihedrals are recomputed from the
coordinates Open Babel read and compared with the data set's values.

Usage: check_coordinates.py SITE_FOLDER [DATASET_FOLDER ...]
Exit status 0 when every check passed, 1 otherwise.
"""
import math
import os
import subprocess
import sys

LENGTH_TOLERANCE = 1e-4  # A
ANGLE_TOLERANCE = 0.01  # degrees; the files hold 5 decimals of A
COSINE_TOLERANCE = 1e-3
# Symbols that are not chemical elements: Open Babel reads them as something else or as "*".
PSEUDO_ELEMENTS = {"Mi", "XX", "+3", "-3", "Cb", "++", "+", "--", "-", "Tv"}

failures = []
notes = []


def fail(message):
    failures.append(message)
    print("FAIL  " + message)


def note(message):
    notes.append(message)
    print("note  " + message)


def obabel_read(path):
    """Atoms (symbol, x, y, z) of FILE as Open Babel reads it, or None after reporting a failure."""
    result = subprocess.run(["obabel", "-ixyz", path, "-oxyz"], capture_output=True, text=True)
    name = os.path.basename(path)
    if result.returncode != 0:
        fail(f"{name}: obabel exited with {result.returncode}: {result.stderr.strip()}")
        return None
    if "Error" in result.stderr or "Warning" in result.stderr:
        fail(f"{name}: obabel complained: {result.stderr.strip()}")
        return None
    if "1 molecule converted" not in result.stderr:
        fail(f"{name}: obabel did not convert one molecule: {result.stderr.strip()}")
        return None
    lines = result.stdout.splitlines()
    count = int(lines[0])
    atoms = []
    for line in lines[2 : 2 + count]:
        words = line.split()
        atoms.append((words[0], float(words[1]), float(words[2]), float(words[3])))
    if len(atoms) != count:
        fail(f"{name}: obabel wrote {count} atoms but listed {len(atoms)}")
        return None
    return atoms


def own_atoms(path):
    """(count, atoms) as molsite wrote them, or None for an empty file."""
    with open(path, encoding="utf-8") as handle:
        lines = handle.read().splitlines()
    if not lines:
        return None
    count = int(lines[0])
    atoms = []
    for line in lines[2:]:
        atoms.append((line[0:2].strip(), float(line[2:14]), float(line[14:26]), float(line[26:38])))
    return count, atoms


def check_coordinate_file(path):
    """Returns Open Babel's atoms for a non-empty file that passed, else None."""
    name = os.path.basename(path)
    own = own_atoms(path)
    if own is None:
        note(f"{name}: empty coordinate file (a molecule without atoms), skipped")
        return None
    count, atoms = own
    if len(atoms) != count:
        fail(f"{name}: first line says {count} atoms, the file lists {len(atoms)}")
        return None
    read = obabel_read(path)
    if read is None:
        return None
    if len(read) != count:
        fail(f"{name}: obabel read {len(read)} atoms, the first line says {count}")
        return None
    failures_before = len(failures)
    for k, (mine, theirs) in enumerate(zip(atoms, read), start=1):
        symbol = mine[0]
        if symbol in PSEUDO_ELEMENTS:
            note(f"{name}: atom {k} is the pseudo-element {symbol!r}, which obabel reads as {theirs[0]!r}")
        elif symbol != theirs[0]:
            fail(f"{name}: atom {k} is {symbol!r}, obabel read {theirs[0]!r}")
        if any(abs(a - b) > 1e-5 for a, b in zip(mine[1:], theirs[1:])):
            fail(f"{name}: atom {k} at {mine[1:]}, obabel read {theirs[1:]}")
    if len(failures) != failures_before:
        return None
    print(f"ok    {name}: {count} atoms read by obabel")
    return read


def coordinate_stem(dataset_name):
    """File stem of the coordinate file of a molecule whose data set is DATASET_NAME.kvi."""
    stem = ""
    for ch in dataset_name.rstrip(" "):
        stem += {"+": "plus", "[": "(", "]": ")", "/": "_", "\\": "_"}.get(ch, ch)
    stem = stem[:240].rstrip(" ")
    return "".join("_" if ch in " ,()'" else ch for ch in stem)


def number(word):
    """Value of a plain decimal number word (exponent letters e or d allowed), else None."""
    try:
        return float(word.upper().replace("D", "E"))
    except ValueError:
        return None


def plain_geometry(path):
    """Atoms (symbol, x-or-r, y-or-angle, z-or-dihedral, NA, NB, NC) of a plain data set, else None.

    Plain: atom lines of the full form "symbol value flag value flag value flag NA NB NC" (with
    the trailing fields left out for Cartesian atoms) or of the forms "symbol x y z" and
    "x y z symbol"; chemical elements only (no labels, dummy atoms, isotopes or pseudo-elements);
    no keyword that changes how the lines are read or the geometry is put out; no shorthand for
    the connectivity of the third atom. Angles in degrees."""
    with open(path, encoding="utf-8", errors="replace") as handle:
        lines = [line.rstrip("\r\n") for line in handle]
    head = [k for k, line in enumerate(lines) if not line.startswith("*")][:3]
    if len(head) < 3:
        return None
    keywords = " " + lines[head[0]].upper() + " "
    if any(word in keywords for word in (" KEVRO", " IRC", " DRC", " XYZ", "SADDLE", " LOCATE-TS", " INT ")):
        return None
    atoms = []
    for line in lines[head[2] + 1 :]:
        if not line.strip():
            break
        if "(" in line or ")" in line or '"' in line:
            return None
        words = line.replace(",", " ").replace("\t", " ").split()
        k = len(atoms) + 1
        if len(words) == 4 and number(words[0]) is not None and words[3].isalpha():
            words = [words[3], words[0], "1", words[1], "1", words[2], "1"]  # x y z symbol
        elif len(words) == 4:
            words = [words[0], words[1], "1", words[2], "1", words[3], "1"]  # symbol x y z
        symbol = words[0]
        if not symbol.isalpha() or symbol.upper() not in ELEMENTS:
            return None
        if len(words) > 10 or any(number(word) is None for word in words[1:]):
            return None
        fields = [number(word) for word in words[1:]] + [0.0] * (10 - len(words))
        values = fields[0:6:2]
        flags = fields[1:6:2]
        if any(n != round(n) for n in fields[6:9]) or (len(words) > 7 and "." in words[7]):
            return None
        na, nb, nc = (int(n) for n in fields[6:9])
        if k == 1:
            na = 0
        if na == 0:
            nb = nc = 0
        if k == 3 and (flags[2] == 2 or (flags[2] == 1 and len(words) > 5 and words[5] == "2")):
            return None  # the shorthands for the third atom's connectivity
        if na < 0 or na > 0 and (nb < 0 or nc < 0 or (k >= 3 and nb == 0) or (k >= 4 and nc == 0)):
            return None
        atoms.append((symbol.capitalize(), values[0], values[1], values[2], na, nb, nc))
    if not atoms or any(max(a[4:]) > len(atoms) for a in atoms):
        return None
    return atoms


def distance(p, q):
    return math.dist(p, q)


def angle(p, q, r):
    """Angle p-q-r in degrees."""
    u = [a - b for a, b in zip(p, q)]
    v = [a - b for a, b in zip(r, q)]
    cosine = sum(a * b for a, b in zip(u, v)) / (math.hypot(*u) * math.hypot(*v))
    return math.degrees(math.acos(max(-1.0, min(1.0, cosine))))


def dihedral_cosine(p, q, r, s):
    """Cosine of the dihedral p-q-r-s, or None when either plane is ill-defined."""
    b1 = [a - b for a, b in zip(q, p)]
    b2 = [a - b for a, b in zip(r, q)]
    b3 = [a - b for a, b in zip(s, r)]

    def cross(u, v):
        return [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]

    n1, n2 = cross(b1, b2), cross(b2, b3)
    l1, l2 = math.hypot(*n1), math.hypot(*n2)
    if l1 < 0.1 * math.hypot(*b1) * math.hypot(*b2) or l2 < 0.1 * math.hypot(*b2) * math.hypot(*b3):
        return None
    return sum(a * b for a, b in zip(n1, n2)) / (l1 * l2)


def check_geometry(dataset, xyz, read):
    atoms = plain_geometry(dataset)
    name = os.path.basename(dataset)
    if atoms is None:
        note(f"{name}: not a plain data set; its geometry is not recomputed")
        return
    if len(atoms) != len(read):
        fail(f"{name}: {len(atoms)} atoms in the data set, {len(read)} in {xyz}")
        return
    position = {k: read[k - 1][1:] for k in range(1, len(read) + 1)}
    failures_before = len(failures)
    checked = 0
    for k, (symbol, r, theta, phi, na, nb, nc) in enumerate(atoms, start=1):
        if symbol != read[k - 1][0]:
            fail(f"{name}: atom {k} is {symbol} in the data set, {read[k - 1][0]} in {xyz}")
        if na == 0:  # Cartesian: the position as written
            if any(abs(a - b) > 1e-5 for a, b in zip(position[k], (r, theta, phi))):
                fail(f"{name}: atom {k} is at {position[k]}, the data set says {(r, theta, phi)}")
            checked += 1
            continue
        got = distance(position[k], position[na])
        if abs(got - r) > LENGTH_TOLERANCE:
            fail(f"{name}: atom {k}: bond to atom {na} is {got:.6f} A, the data set says {r}")
        checked += 1
        if k >= 3:
            got = angle(position[k], position[na], position[nb])
            if abs(got - theta) > ANGLE_TOLERANCE:
                fail(f"{name}: atom {k}: angle {k}-{na}-{nb} is {got:.4f} deg, the data set says {theta}")
            checked += 1
        if k >= 4 and abs(math.sin(math.radians(theta))) > 0.1:
            got = dihedral_cosine(position[k], position[na], position[nb], position[nc])
            if got is not None:
                if abs(got - math.cos(math.radians(phi))) > COSINE_TOLERANCE:
                    fail(f"{name}: atom {k}: dihedral {k}-{na}-{nb}-{nc} has cosine {got:.5f}, "
                         f"the data set's {phi} deg has {math.cos(math.radians(phi)):.5f}")
                checked += 1
    if len(failures) == failures_before:
        print(f"ok    {name}: {checked} positions, bond lengths, angles and dihedrals agree with the data set")


ELEMENTS = set(
    """H HE LI BE B C N O F NE NA MG AL SI P S CL AR K CA SC TI V CR MN FE CO NI CU ZN GA GE AS SE
    BR KR RB SR Y ZR NB MO TC RU RH PD AG CD IN SN SB TE I XE CS BA LA CE PR ND PM SM EU GD TB DY HO
    ER TM YB LU HF TA W RE OS IR PT AU HG TL PB BI PO AT RN FR RA AC TH PA U NP PU AM CM BK""".split()
)


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    site, dataset_folders = argv[1], argv[2:]
    folder = os.path.join(site, "data_molecules")
    files = sorted(f for f in os.listdir(folder) if f.endswith(".xyz"))
    if not files:
        fail(f"{folder}: no coordinate file")
    read = {f: check_coordinate_file(os.path.join(folder, f)) for f in files}
    for datasets in dataset_folders:
        for entry in sorted(os.listdir(datasets)):
            if not entry.endswith(".kvi"):
                continue
            xyz = coordinate_stem(entry[: -len(".kvi")]) + ".xyz"
            if read.get(xyz) is not None:
                check_geometry(os.path.join(datasets, entry), xyz, read[xyz])
    print(f"{site}: {len(files)} coordinate files, {len(failures)} failures, {len(notes)} notes")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
