#!/usr/bin/env python3
"""Has Open Babel read every coordinate file of generated sites, and checks what it read.

For each .xyz file in SITE/data_molecules:
  * an empty file (a molecule without atoms) is skipped with a note;
  * `obabel -ixyz FILE -oxyz` must convert exactly one molecule without a warning or error, with
    the atom count of the file's first line, the same element symbols and the same coordinates.
For each data set of the given data-set folders written in the common forms (see plain_geometry),
the Cartesian atoms must stand where the data set puts them, each bond length (1e-4 A) and bond
angle that the data set gives must come out of the coordinates Open Babel read, and so must
every interatomic distance of the geometry rebuilt here from the data set by the textbook rule.

Usage: check_coordinates.py [--all-atoms] SITE_FOLDER [DATASET_FOLDER ...]
  --all-atoms  every molecule of the site has atoms: an empty coordinate file is a failure
Exit status 0 when every check passed, 1 otherwise.
"""
import math
import os
import subprocess
import sys

LENGTH_TOLERANCE = 1e-4  # A
ANGLE_TOLERANCE = 0.01  # degrees; the files hold 5 decimals of A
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


def check_coordinate_file(path, every_molecule_has_atoms):
    """Returns Open Babel's atoms for a non-empty file that passed, else None."""
    name = os.path.basename(path)
    own = own_atoms(path)
    if own is None:
        if every_molecule_has_atoms:
            fail(f"{name}: empty coordinate file, but every molecule of this site has atoms")
        else:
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


class Atom:
    def __init__(self, symbol, values, na, nb, nc):
        self.symbol = symbol  # "X" for a dummy atom
        self.values = values  # x, y, z (A) or bond length (A), angle and dihedral (degrees)
        self.na, self.nb, self.nc = na, nb, nc


def element_symbol(field):
    """Chemical symbol of an element field (symbol or atomic number), "X" for a dummy atom, or
    None for anything else (isotopes, pseudo-elements)."""
    if field.isdigit():
        z = int(field)
        return ELEMENT_LIST[z - 1].capitalize() if 1 <= z <= len(ELEMENT_LIST) else None
    if field.upper().startswith("X") and field.isalnum():
        return "X"
    if field.isalpha() and field.upper() in ELEMENT_LIST and field.upper() not in ("D", "T"):
        return field.capitalize()
    return None


def plain_geometry(path):
    """The atoms of a data set written in the common forms, else None.

    Common forms: "element value flag value flag value flag NA NB NC" with the trailing fields
    left out for Cartesian atoms, "element x y z" and "x y z element"; an element is a chemical
    symbol, an atomic number or a dummy atom X...; labels in parentheses (below 27 characters)
    are dropped; the third atom may use the shorthands "... 1 2" and "... 2 1". Data sets with
    keywords that change how lines are read, isotopes, pseudo-elements or references to later
    atoms given by internal coordinates are not plain."""
    with open(path, encoding="utf-8", errors="replace") as handle:
        lines = [line.rstrip("\r\n") for line in handle]
    head = [k for k, line in enumerate(lines) if not line.startswith("*")][:3]
    if len(head) < 3:
        return None
    keywords = " " + lines[head[0]].upper() + " "
    if any(word in keywords for word in (" KEVRO", " IRC", " DRC")):
        return None
    atoms = []
    for line in lines[head[2] + 1 :]:
        if not line.strip():
            break
        if line.count("(") != line.count(")") or line.count("(") > 1 or '"' in line:
            return None
        if "(" in line and line.index(")") - line.index("(") > 27:
            return None  # labels of 27 characters or more have rules of their own
        if "(" in line:
            line = line[: line.index("(")] + " " + line[line.index(")") + 1 :]
        words = line.replace(",", " ").replace("\t", " ").split()
        k = len(atoms) + 1
        if len(words) == 4 and number(words[0]) is not None and words[3].isalpha():
            words = [words[3], words[0], "1", words[1], "1", words[2], "1"]  # x y z element
        elif len(words) == 4:
            words = [words[0], words[1], "1", words[2], "1", words[3], "1"]  # element x y z
        symbol = element_symbol(words[0])
        if symbol is None or (words[0].isdigit() and int(words[0]) == 0):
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
        if k == 3 and flags[2] == 2 and flags[0] != 2 and flags[1] != 2:
            na, nb, values[2] = 1, 2, 0.0  # "... 1 2": bonded to atom 1, angle to atom 2
        elif k == 3 and flags[2] == 1 and len(words) > 5 and words[5] == "2":
            na, nb, values[2] = 2, 1, 0.0  # "... 2 1"
        if na == 0:
            nb = nc = 0
        elif k == 2:
            nb = nc = 0
        elif k == 3:
            nc = 0
        atoms.append(Atom(symbol, values, na, nb, nc))
    if not atoms:
        return None
    for k, atom in enumerate(atoms, start=1):
        if atom.na == 0:
            continue
        refs = [atom.na, atom.nb, atom.nc][: min(k - 1, 3)]
        if len(set(refs)) != len(refs) or k in refs:
            return None
        for ref in refs:
            if not 1 <= ref <= len(atoms) or (ref > k and atoms[ref - 1].na != 0):
                return None
        if k == 2 and atom.na != 1 or k == 3 and atoms[1].na != 1:
            return None  # the first atoms' frame is fixed only for a Z-matrix start
    return atoms


def sub(p, q):
    return [a - b for a, b in zip(p, q)]


def cross(u, v):
    return [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]


def unit(u):
    length = math.hypot(*u)
    return [a / length for a in u]


def positions(atoms):
    """Cartesian positions of all atoms (dummy atoms included), placed by the textbook rule: the
    new atom at its bond length from NA, at its angle to NB, at its dihedral about NA-NB from NC.
    Atom 2 lies on +x from atom 1 and atom 3 in the plane z = z1."""
    place = {}
    for k, atom in enumerate(atoms, start=1):
        if atom.na == 0:
            place[k] = list(atom.values)
    for k, atom in enumerate(atoms, start=1):
        if atom.na == 0:
            continue
        r, theta, phi = atom.values[0], math.radians(atom.values[1]), math.radians(atom.values[2])
        a = place[atom.na]
        if k == 2:
            place[k] = [a[0] + r, a[1], a[2]]
            continue
        b = place[atom.nb]
        if k == 3:
            direction = unit(sub(b, a))  # along the x axis
            place[k] = [a[0] + r * math.cos(theta) * direction[0], a[1] + r * math.sin(theta), a[2]]
            continue
        c = place[atom.nc]
        ab = unit(sub(a, b))
        n = cross(sub(b, c), ab)
        if math.hypot(*n) < 1e-8:
            return None  # the dihedral's reference frame is collinear
        n = unit(n)
        m = cross(n, ab)
        d = [-r * math.cos(theta), r * math.sin(theta) * math.cos(phi), r * math.sin(theta) * math.sin(phi)]
        place[k] = [a[i] + d[0] * ab[i] + d[1] * m[i] + d[2] * n[i] for i in range(3)]
    return [place[k] for k in range(1, len(atoms) + 1)]


def distance(p, q):
    return math.dist(p, q)


def angle(p, q, r):
    """Angle p-q-r in degrees."""
    u, v = sub(p, q), sub(r, q)
    cosine = sum(a * b for a, b in zip(u, v)) / (math.hypot(*u) * math.hypot(*v))
    return math.degrees(math.acos(max(-1.0, min(1.0, cosine))))


def check_geometry(dataset, xyz, read):
    """Compares the atoms Open Babel read from XYZ with the geometry of DATASET."""
    atoms = plain_geometry(dataset)
    name = os.path.basename(dataset)
    if atoms is None:
        note(f"{name}: not written in the common forms; its geometry is not recomputed")
        return
    real = [k for k, atom in enumerate(atoms, start=1) if atom.symbol != "X"]
    if len(real) != len(read):
        fail(f"{name}: {len(real)} atoms in the data set, {len(read)} in {xyz}")
        return
    failures_before = len(failures)
    # Place in the coordinate file of each atom that is not a dummy atom.
    position = {k: read[i][1:] for i, k in enumerate(real)}
    for i, k in enumerate(real):
        if atoms[k - 1].symbol != read[i][0]:
            fail(f"{name}: atom {k} is {atoms[k - 1].symbol} in the data set, {read[i][0]} in {xyz}")

    # Each bond length and bond angle that the data set gives between atoms of the file.
    bonds = angles = 0
    for k, atom in enumerate(atoms, start=1):
        if k not in position:
            continue
        if atom.na == 0:
            if any(abs(a - b) > 1e-5 for a, b in zip(position[k], atom.values)):
                fail(f"{name}: atom {k} is at {position[k]}, the data set says {atom.values}")
            continue
        if atom.na in position:
            got = distance(position[k], position[atom.na])
            if abs(got - atom.values[0]) > LENGTH_TOLERANCE:
                fail(f"{name}: atom {k}: bond to atom {atom.na} is {got:.6f} A, the data set says "
                     f"{atom.values[0]}")
            bonds += 1
        if k >= 3 and atom.na in position and atom.nb in position:
            got = angle(position[k], position[atom.na], position[atom.nb])
            if abs(got - atom.values[1]) > ANGLE_TOLERANCE:
                fail(f"{name}: atom {k}: angle {k}-{atom.na}-{atom.nb} is {got:.4f} deg, the data set "
                     f"says {atom.values[1]}")
            angles += 1

    # Every interatomic distance, against the geometry rebuilt here from the data set.
    pairs = 0
    rebuilt = positions(atoms)
    if rebuilt is None:
        note(f"{name}: a dihedral refers to three atoms on a line; distances not compared")
    else:
        for i, k in enumerate(real):
            for l in real[i + 1 :]:
                want = distance(rebuilt[k - 1], rebuilt[l - 1])
                got = distance(position[k], position[l])
                if abs(got - want) > LENGTH_TOLERANCE:
                    fail(f"{name}: atoms {k} and {l} are {got:.6f} A apart, the data set makes it {want:.6f} A")
                pairs += 1
    if len(failures) == failures_before:
        print(f"ok    {name}: {bonds} bond lengths, {angles} bond angles and {pairs} interatomic distances "
              f"agree with the data set")


ELEMENT_LIST = (
    """H HE LI BE B C N O F NE NA MG AL SI P S CL AR K CA SC TI V CR MN FE CO NI CU ZN GA GE AS SE
    BR KR RB SR Y ZR NB MO TC RU RH PD AG CD IN SN SB TE I XE CS BA LA CE PR ND PM SM EU GD TB DY HO
    ER TM YB LU HF TA W RE OS IR PT AU HG TL PB BI PO AT RN FR RA AC TH PA U NP PU AM CM BK""".split()
)


def main(argv):
    if len(argv) < 2 or argv[1:] == ["--all-atoms"]:
        print(__doc__)
        return 2
    args = argv[1:]
    every_molecule_has_atoms = "--all-atoms" in args
    args = [arg for arg in args if arg != "--all-atoms"]
    site, dataset_folders = args[0], args[1:]
    folder = os.path.join(site, "data_molecules")
    files = sorted(f for f in os.listdir(folder) if f.endswith(".xyz"))
    if not files:
        fail(f"{folder}: no coordinate file")
    read = {f: check_coordinate_file(os.path.join(folder, f), every_molecule_has_atoms) for f in files}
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
