#!/usr/bin/env python3
"""Writes a working folder for a large molsite run: files.txt and one data set per molecule.

The molecules are random but valid: Cartesian geometries (full form with flags, or symbol x y z),
Z-matrices (every atom placed from earlier atoms), and mixed geometries (Cartesian atoms among
internal ones). The same seed always gives the same files.

Usage: generate.py WORK_FOLDER MOLECULES MIN_ATOMS MAX_ATOMS [SEED]
  Writes WORK_FOLDER/files.txt and WORK_FOLDER/data_sets/*.kvi.
  MOLECULES may exceed what one list allows (the data sets are then written only for the
  allowed ones, since the run stops before reading any).
"""
import os
import random
import sys

ELEMENTS = ["C", "C", "C", "C", "H", "H", "H", "H", "H", "N", "O", "O", "S", "F", "Cl", "Br", "P"]
MAX_MOLECULES = 9989


def atom_line_cartesian(rng, symbol, position):
    flags = [rng.choice((0, 1)) for _ in range(3)]
    x, y, z = position
    return f" {symbol:<2} {x:12.6f} {flags[0]:+d} {y:12.6f} {flags[1]:+d} {z:12.6f} {flags[2]:+d}"


def atom_line_internal(rng, symbol, r, angle, dihedral, na, nb, nc):
    flags = [rng.choice((0, 1)) for _ in range(3)]
    return (f" {symbol:<2} {r:10.6f} {flags[0]:+d} {angle:11.6f} {flags[1]:+d} {dihedral:11.6f} "
            f"{flags[2]:+d} {na:5d} {nb:5d} {nc:5d}")


def random_position(rng, k):
    # Spread on a loose grid so that no two Cartesian atoms come close.
    return (1.7 * (k % 7) + rng.uniform(-0.3, 0.3), 1.7 * ((k // 7) % 7) + rng.uniform(-0.3, 0.3),
            1.7 * (k // 49) + rng.uniform(-0.3, 0.3))


def geometry_lines(rng, form, atoms):
    lines = []
    for k in range(1, atoms + 1):
        symbol = rng.choice(ELEMENTS)
        cartesian = form == "cartesian" or k == 1 or (form == "mixed" and k > 3 and rng.random() < 0.3)
        if cartesian:
            position = random_position(rng, k)
            if form == "cartesian" and k % 2 == 0:
                x, y, z = position
                lines.append(f"{symbol} {x:.6f} {y:.6f} {z:.6f}")  # symbol x y z
            else:
                lines.append(atom_line_cartesian(rng, symbol, position))
            continue
        r = rng.uniform(0.95, 1.6)
        if k == 2:
            lines.append(atom_line_internal(rng, symbol, r, 0.0, 0.0, 1, 0, 0))
            continue
        angle = rng.uniform(100.0, 125.0)
        if k == 3:
            lines.append(atom_line_internal(rng, symbol, r, angle, 0.0, 2, 1, 0))
            continue
        # Three different earlier atoms, the bond partner usually a recent one.
        na = k - 1 if rng.random() < 0.6 else rng.randint(max(1, k - 6), k - 1)
        others = [a for a in range(max(1, k - 8), k) if a != na]
        nb, nc = rng.sample(others, 2)
        lines.append(atom_line_internal(rng, symbol, r, angle, rng.uniform(-180.0, 180.0), na, nb, nc))
    return lines


def main(argv):
    if len(argv) not in (5, 6):
        print(__doc__)
        return 2
    work, molecules, low, high = argv[1], int(argv[2]), int(argv[3]), int(argv[4])
    rng = random.Random(int(argv[5]) if len(argv) == 6 else 1)
    datasets = os.path.join(work, "data_sets")
    os.makedirs(datasets, exist_ok=True)
    forms = ["cartesian", "zmatrix", "mixed"]
    with open(os.path.join(work, "files.txt"), "w", encoding="utf-8") as control:
        control.write("<TITLE>Benchmark list</TITLE>\n<H2>Generated molecules</H2>\n<TABLE>\n++++\n")
        control.write("<TITLE>Benchmark molecule</TITLE>\n++++\n")
        for m in range(1, molecules + 1):
            name = f"bench {m:05d}"
            atoms = rng.randint(low, high)
            form = forms[m % 3]
            control.write(f"C{atoms}H{atoms}\n{name}\n")
            for ref in range(m % 3):
                control.write(f"REF: Reference {ref + 1} of molecule {m}, J. Bench. {2000 + m % 25}\n")
            control.write(f"Molecule {m} ({form}, {atoms} atoms)\n")
            if m > MAX_MOLECULES:
                continue
            symmetry = form == "zmatrix" and m % 10 == 0
            keywords = "PM7 CHARGE=0 PRECISE" + (" SYM" if symmetry else "")
            lines = [keywords, f"Benchmark molecule {m}", f"{form} geometry of {atoms} atoms"]
            lines += geometry_lines(rng, form, atoms)
            if symmetry:
                lines += ["", "2 1 3"]
            with open(os.path.join(datasets, name + ".kvi"), "w", encoding="utf-8") as dataset:
                dataset.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
