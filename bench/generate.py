#!/usr/bin/env python3
"""Writes a working folder for a large molsite run: files.txt, one data set per molecule, and the
same geometries as Gaussian Z-matrix inputs for Open Babel.

The molecules look chemical: a skeleton of carbon chains and branches, benzene and pyridine rings,
carbonyl, hydroxyl, ether, amine, amide, ester, thiol and phosphine oxide groups, with a few
halogens, every valence filled with hydrogen. Bond lengths and angles are the usual ones for each
pair of atoms (with a little scatter, as in optimised structures), chains are staggered, and two
atoms more than two bonds apart stay at least 1.9 A (hydrogen and hydrogen), 2.2 A (hydrogen and
another atom) or 2.6 A (other atoms) apart.

The data sets are written in mixed forms: Z-matrices (full form with flags, sometimes with commas,
atomic numbers, labels, or a symmetry block for methyl groups), Cartesian coordinates (full form
with flags, "symbol x y z", "x y z symbol") and Z-matrices with Cartesian atoms among the internal
ones. The same seed always gives the same files.

Usage: generate.py WORK_FOLDER MOLECULES MIN_ATOMS MAX_ATOMS [SEED] [--records-only]
  Writes into WORK_FOLDER:
    files.txt            the list (at most 9989 molecules are allowed; the records of more are
                         written, their data sets not, since the run stops before reading any)
    data_sets/*.kvi      one data set per molecule ("bench 00001.kvi", ...)
    *.txt                notes files of some molecules
    gzmat/*.gzmat        the same geometries as Gaussian Z-matrix inputs (obabel -igzmat)
    reference.xyz        the Cartesian coordinates molsite should write, molecule after molecule,
                         each with its coordinate-file name on its title line
    changed/*.kvi        one data set (the middle molecule's) with its last atom moved by 0.01 A
  --records-only writes files.txt alone.
"""
import itertools
import math
import multiprocessing
import os
import random
import sys

MAX_MOLECULES = 9989

# Atomic numbers of the elements the molecules use.
ATOMIC_NUMBER = {"H": 1, "C": 6, "N": 7, "O": 8, "F": 9, "P": 15, "S": 16, "Cl": 17, "Br": 35,
                 "Ne": 10}
TETRAHEDRAL = 109.4712

# Closest approach of two atoms that are not bonded and share no bonded neighbour.
CONTACT_HEAVY = 2.6
CONTACT_MIXED = 2.2
CONTACT_HYDROGEN = 1.9
CELL = CONTACT_HEAVY


# ---- vectors (tuples) ------------------------------------------------------------------------

def add(p, q):
    return (p[0] + q[0], p[1] + q[1], p[2] + q[2])


def sub(p, q):
    return (p[0] - q[0], p[1] - q[1], p[2] - q[2])


def scale(p, s):
    return (p[0] * s, p[1] * s, p[2] * s)


def dot(p, q):
    return p[0] * q[0] + p[1] * q[1] + p[2] * q[2]


def cross(p, q):
    return (p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0])


def unit(p):
    length = math.sqrt(dot(p, p))
    return (p[0] / length, p[1] / length, p[2] / length)


def perpendicular(u, reference):
    """Unit vector perpendicular to the unit vector U, in the plane of U and REFERENCE."""
    v = sub(reference, scale(u, dot(reference, u)))
    if dot(v, v) < 1e-12:
        v = cross(u, (1.0, 0.0, 0.0) if abs(u[0]) < 0.9 else (0.0, 1.0, 0.0))
    return unit(v)


def bond_directions(u, reference, theta, psis):
    """Directions from an atom whose bond to its parent points along -U: each at THETA degrees
    from that bond and at torsion psi (degrees) from REFERENCE (a direction from the parent)."""
    v = perpendicular(u, reference)
    w = cross(u, v)
    c, s = math.cos(math.radians(theta)), math.sin(math.radians(theta))
    out = []
    for psi in psis:
        cp, sp = math.cos(math.radians(psi)), math.sin(math.radians(psi))
        out.append((-u[0] * c + s * (cp * v[0] + sp * w[0]), -u[1] * c + s * (cp * v[1] + sp * w[1]),
                    -u[2] * c + s * (cp * v[2] + sp * w[2])))
    return out


def place(a, b, c, r, theta, phi):
    """Position at R from A, at angle THETA (degrees) X-A-B and dihedral PHI X-A-B-C."""
    bc = unit(sub(a, b))
    n = unit(cross(sub(b, c), bc))
    m = cross(n, bc)
    t, p = math.radians(theta), math.radians(phi)
    d0, d1, d2 = -r * math.cos(t), r * math.sin(t) * math.cos(p), r * math.sin(t) * math.sin(p)
    return (a[0] + d0 * bc[0] + d1 * m[0] + d2 * n[0], a[1] + d0 * bc[1] + d1 * m[1] + d2 * n[1],
            a[2] + d0 * bc[2] + d1 * m[2] + d2 * n[2])


def distance(p, q):
    d = sub(p, q)
    return math.sqrt(dot(d, d))


def angle(p, q, r):
    u, v = unit(sub(p, q)), unit(sub(r, q))
    return math.degrees(math.acos(max(-1.0, min(1.0, dot(u, v)))))


def dihedral(p0, p1, p2, p3):
    b0, b1, b2 = sub(p0, p1), unit(sub(p2, p1)), sub(p3, p2)
    v = sub(b0, scale(b1, dot(b0, b1)))
    w = sub(b2, scale(b1, dot(b2, b1)))
    return math.degrees(math.atan2(dot(cross(b1, v), w), dot(v, w)))


# ---- bond lengths ----------------------------------------------------------------------------

def bond_length(parent, child):
    """Usual length (A) of a bond between atoms of the given kinds ("C3" sp3 carbon, "CA"
    aromatic, "C2" carbonyl carbon, "N3" amine, "N2" amide, "O", "S", "P", "H", halogens)."""
    pair = frozenset((parent, child))
    if "H" in pair:
        other = parent if child == "H" else child
        return {"C3": 1.090, "CA": 1.083, "C2": 1.100, "N3": 1.012, "N2": 1.010, "O": 0.965,
                "S": 1.340, "P": 1.420}[other]
    table = {
        frozenset(("C3",)): 1.530, frozenset(("C3", "CA")): 1.510, frozenset(("C3", "C2")): 1.515,
        frozenset(("CA",)): 1.490, frozenset(("CA", "C2")): 1.490, frozenset(("C2",)): 1.520,
        frozenset(("C3", "N3")): 1.465, frozenset(("CA", "N3")): 1.400, frozenset(("C2", "N2")): 1.345,
        frozenset(("C3", "N2")): 1.455, frozenset(("C2", "N3")): 1.360, frozenset(("CA", "N2")): 1.410,
        frozenset(("C3", "O")): 1.425, frozenset(("CA", "O")): 1.362, frozenset(("C2", "O")): 1.340,
        frozenset(("C3", "S")): 1.815, frozenset(("CA", "S")): 1.770,
        frozenset(("C2", "O2")): 1.215, frozenset(("P", "O2")): 1.480,
        frozenset(("C3", "P")): 1.830, frozenset(("CA", "P")): 1.800,
        frozenset(("C3", "F")): 1.385, frozenset(("CA", "F")): 1.350,
        frozenset(("C3", "Cl")): 1.775, frozenset(("CA", "Cl")): 1.740,
        frozenset(("C3", "Br")): 1.940, frozenset(("CA", "Br")): 1.900,
        frozenset(("C2", "F")): 1.350, frozenset(("C2", "Cl")): 1.760, frozenset(("C2", "Br")): 1.920,
    }
    return table[pair]


ELEMENT_OF_KIND = {"C3": "C", "CA": "C", "C2": "C", "N3": "N", "N2": "N", "NA": "N", "O": "O", "O2": "O",
                   "S": "S", "P": "P", "H": "H", "F": "F", "Cl": "Cl", "Br": "Br", "Ne": "Ne"}


# ---- building a molecule ---------------------------------------------------------------------

class Molecule:
    """Atoms placed one group at a time. Every free valence holds a provisional hydrogen (a
    "slot"), which a later group may replace; the slots left at the end become hydrogen atoms."""

    def __init__(self, rng):
        self.rng = rng
        self.kind = []  # atom kinds (see bond_length)
        self.pos = []
        self.parent = []  # the atom it was attached to (-1 for the first)
        self.neighbours = []
        self.slots = []  # [owner atom, position, alive, growable]
        self.grid = {}  # cell -> atom indices (>= 0) and slot indices (~index)
        self.alive = 0  # slots not replaced

    # -- spatial index
    def _cell(self, p):
        return (int(math.floor(p[0] / CELL)), int(math.floor(p[1] / CELL)), int(math.floor(p[2] / CELL)))

    def _insert(self, key, p):
        self.grid.setdefault(self._cell(p), []).append(key)

    def _remove(self, key, p):
        self.grid[self._cell(p)].remove(key)

    def clear(self, p, heavy, skip_atoms, skip_slots):
        """True when P keeps its distance from every atom and slot not in the skip sets."""
        cx, cy, cz = self._cell(p)
        grid = self.grid
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                for dz in (-1, 0, 1):
                    for key in grid.get((cx + dx, cy + dy, cz + dz), ()):
                        if key >= 0:
                            if key in skip_atoms:
                                continue
                            q = self.pos[key]
                            limit = CONTACT_HEAVY if heavy else CONTACT_MIXED
                        else:
                            if ~key in skip_slots:
                                continue
                            q = self.slots[~key][1]
                            limit = CONTACT_MIXED if heavy else CONTACT_HYDROGEN
                        d0, d1, d2 = p[0] - q[0], p[1] - q[1], p[2] - q[2]
                        if d0 * d0 + d1 * d1 + d2 * d2 < limit * limit:
                            return False
        return True

    # -- adding atoms and slots
    def add_atom(self, kind, p, parent):
        index = len(self.kind)
        self.kind.append(kind)
        self.pos.append(p)
        self.parent.append(parent)
        self.neighbours.append([])
        if parent >= 0:
            self.neighbours[parent].append(index)
            self.neighbours[index].append(parent)
        self._insert(index, p)
        return index

    def add_slot(self, owner, p, growable):
        index = len(self.slots)
        self.slots.append([owner, p, True, growable])
        self.alive += 1
        self._insert(~index, p)
        return index

    def kill_slot(self, index):
        slot = self.slots[index]
        slot[2] = False
        self.alive -= 1
        self._remove(~index, slot[1])

    def slots_of(self, atom):
        return {k for k, s in enumerate(self.slots) if s[0] == atom and s[2]}

    def count(self):
        return len(self.kind) + self.alive

    def reference_direction(self, atom, exclude_slot):
        """A direction from ATOM to another of its bonds, for torsions about a new bond."""
        for n in self.neighbours[atom]:
            return sub(self.pos[n], self.pos[atom])
        for k, s in enumerate(self.slots):
            if s[0] == atom and s[2] and k != exclude_slot:
                return sub(s[1], self.pos[atom])
        return (0.0, 0.0, 1.0)

    # -- groups
    def try_centre(self, slot_index, kind, substituents, torsions):
        """Replaces a slot by an atom of KIND with SUBSTITUENTS: (angle, torsion offset, kind of
        a fixed atom or None for a slot, growable). Tries the torsions in turn."""
        owner, slot_pos, _, _ = self.slots[slot_index]
        a = self.pos[owner]
        u = unit(sub(slot_pos, a))
        jitter = self.rng.gauss
        x = add(a, scale(u, bond_length(self.kind[owner], kind) + jitter(0.0, 0.004)))
        skip_atoms = set(self.neighbours[owner]) | {owner}
        skip_slots = self.slots_of(owner)
        if not self.clear(x, True, skip_atoms, skip_slots):
            return False
        reference = self.reference_direction(owner, slot_index)
        # The hydrogens of one atom share their bond length and angle, as in a symmetric group.
        spread, stretch = jitter(0.0, 1.0), jitter(0.0, 0.003)
        for psi0 in torsions:
            psi0 += jitter(0.0, 4.0)
            placed = []
            ok = True
            for theta, offset, fixed, growable in substituents:
                d = bond_directions(u, reference, theta + spread, (psi0 + offset,))[0]
                length = bond_length(kind, fixed if fixed else "H") + stretch
                p = add(x, scale(d, length))
                if not self.clear(p, fixed is not None, {owner}, {slot_index}):
                    ok = False
                    break
                placed.append((p, fixed, growable))
            if not ok:
                continue
            self.kill_slot(slot_index)
            centre = self.add_atom(kind, x, owner)
            for p, fixed, growable in placed:
                if fixed:
                    self.add_atom(fixed, p, centre)
                else:
                    self.add_slot(centre, p, growable)
            return True
        return False

    def try_ring(self, slot_index, nitrogen_at):
        """Replaces a slot by a benzene ring (or pyridine with N at ring place NITROGEN_AT)."""
        owner, slot_pos, _, _ = self.slots[slot_index]
        a = self.pos[owner]
        u = unit(sub(slot_pos, a))
        r0 = add(a, scale(u, bond_length(self.kind[owner], "CA")))
        centre = add(r0, scale(u, 1.395))
        reference = self.reference_direction(owner, slot_index)
        skip_atoms = set(self.neighbours[owner]) | {owner}
        skip_slots = self.slots_of(owner)
        for psi in (90.0, 30.0, 150.0, 0.0, 60.0, 120.0):
            psi += self.rng.gauss(0.0, 5.0)
            v = bond_directions(u, reference, 90.0, (psi,))[0]
            ring = []
            for j in range(6):
                c, s = math.cos(math.radians(60 * j)), math.sin(math.radians(60 * j))
                ring.append(add(centre, add(scale(u, -1.395 * c), scale(v, 1.395 * s))))
            if not all(self.clear(p, True, skip_atoms, skip_slots) if j == 0 else
                       self.clear(p, True, {owner}, {slot_index}) for j, p in enumerate(ring)):
                continue
            hydrogens = []
            for j in range(1, 6):
                if j == nitrogen_at:
                    continue
                d = unit(sub(ring[j], centre))
                hydrogens.append((j, add(ring[j], scale(d, 1.083))))
            if not all(self.clear(p, False, {owner}, {slot_index}) for _, p in hydrogens):
                continue
            self.kill_slot(slot_index)
            index = []
            for j, p in enumerate(ring):
                kind = "NA" if j == nitrogen_at else "CA"
                index.append(self.add_atom(kind, p, owner if j == 0 else index[j - 1]))
            # The ring bond that closes the ring.
            self.neighbours[index[5]].append(index[0])
            self.neighbours[index[0]].append(index[5])
            for j, p in hydrogens:
                self.add_slot(index[j], p, True)
            return True
        return False


# Groups: (name, atoms added to the count, kinds of parent atom it may be bonded to).
GROUPS = [
    ("methylene", 3, ("C3", "CA", "C2", "N3", "N2", "O", "S", "P")),
    ("benzene", 10, ("C3", "CA", "C2", "N3", "N2", "O")),
    ("pyridine", 9, ("C3", "CA")),
    ("carbonyl", 2, ("C3", "CA", "N3", "O")),
    ("oxygen", 1, ("C3", "CA", "C2")),
    ("amine", 2, ("C3", "CA", "C2")),
    ("sulfur", 1, ("C3", "CA")),
    ("phosphoryl", 3, ("C3", "CA")),
]
WEIGHTS = {"methylene": 10.0, "benzene": 1.0, "pyridine": 0.25, "carbonyl": 1.6, "oxygen": 2.0,
           "amine": 1.4, "sulfur": 0.2, "phosphoryl": 0.06}
STAGGERED = (180.0, 60.0, -60.0)
PLANAR = (180.0, 0.0, 90.0)


def grow_group(molecule, slot_index, group):
    rng = molecule.rng
    owner = molecule.slots[slot_index][0]
    parent_kind = molecule.kind[owner]
    conjugated = parent_kind in ("CA", "C2", "N2")
    if group == "methylene":
        subs = [(TETRAHEDRAL, 0.0, None, True), (TETRAHEDRAL, 120.0, None, True),
                (TETRAHEDRAL, 240.0, None, True)]
        return molecule.try_centre(slot_index, "C3", subs, rng.sample(STAGGERED, 3))
    if group in ("benzene", "pyridine"):
        return molecule.try_ring(slot_index, rng.choice((2, 3, 4)) if group == "pyridine" else -1)
    if group == "carbonyl":
        subs = [(121.0, 0.0, "O2", False), (117.0, 180.0, None, True)]
        return molecule.try_centre(slot_index, "C2", subs, rng.sample(PLANAR, 3))
    if group == "oxygen":
        theta = 108.5 if not conjugated else 110.0
        return molecule.try_centre(slot_index, "O", [(theta, 0.0, None, True)],
                                   rng.sample(PLANAR if conjugated else STAGGERED, 3))
    if group == "amine":
        if parent_kind == "C2":  # an amide: planar nitrogen
            subs = [(121.0, 0.0, None, True), (119.0, 180.0, None, True)]
            return molecule.try_centre(slot_index, "N2", subs, rng.sample((0.0, 180.0), 2))
        subs = [(110.0, 0.0, None, True), (110.0, 120.0, None, True)]
        return molecule.try_centre(slot_index, "N3", subs, rng.sample(STAGGERED, 3))
    if group == "sulfur":
        return molecule.try_centre(slot_index, "S", [(99.0, 0.0, None, True)], rng.sample(STAGGERED, 3))
    if group == "phosphoryl":
        subs = [(114.0, 0.0, "O2", False), (104.0, 120.0, None, True), (104.0, 240.0, None, True)]
        return molecule.try_centre(slot_index, "P", subs, rng.sample(STAGGERED, 3))
    raise ValueError(group)


def build(rng, atoms, compact):
    """A molecule of exactly ATOMS atoms, or None when this attempt got stuck. COMPACT grows
    from random free valences; otherwise mostly from the newest (long, branched chains)."""
    molecule = Molecule(rng)
    if atoms <= 3:
        # Small species: neon, hydrogen fluoride, water.
        if atoms == 1:
            molecule.add_atom("Ne", (0.0, 0.0, 0.0), -1)
        elif atoms == 2:
            first = molecule.add_atom("F", (0.0, 0.0, 0.0), -1)
            molecule.add_slot(first, (0.917, 0.0, 0.0), False)
        else:
            first = molecule.add_atom("O", (0.0, 0.0, 0.0), -1)
            molecule.add_slot(first, (0.9572, 0.0, 0.0), False)
            t = math.radians(104.52)
            molecule.add_slot(first, (0.9572 * math.cos(t), 0.9572 * math.sin(t), 0.0), False)
        return molecule
    # The first atom: ammonia's nitrogen for four atoms, else a tetrahedral carbon.
    kind = "N3" if atoms == 4 else "C3"
    first = molecule.add_atom(kind, (0.0, 0.0, 0.0), -1)
    axis = unit((rng.gauss(0, 1), rng.gauss(0, 1), rng.gauss(0, 1)))
    directions = [scale(axis, -1.0)] + bond_directions(axis, (0.3, 0.5, 0.8), TETRAHEDRAL, (0.0, 120.0, 240.0))
    for d in directions[: 3 if kind == "N3" else 4]:
        molecule.add_slot(first, scale(d, bond_length(kind, "H")), True)

    stuck = 0
    while molecule.count() < atoms:
        need = atoms - molecule.count()
        open_slots = [k for k, s in enumerate(molecule.slots) if s[2] and s[3]]
        if not open_slots or stuck > 200:
            return None
        if compact or rng.random() < 0.25:
            slot_index = rng.choice(open_slots)
        else:
            slot_index = rng.choice(open_slots[-4:])
        parent_kind = molecule.kind[molecule.slots[slot_index][0]]
        choices = [(name, WEIGHTS[name]) for name, size, parents in GROUPS
                   if size <= need and parent_kind in parents]
        if not choices:
            stuck += 1
            continue
        total = sum(w for _, w in choices)
        pick = rng.random() * total
        for name, weight in choices:
            pick -= weight
            if pick <= 0:
                break
        if grow_group(molecule, slot_index, name):
            stuck = 0
        else:
            stuck += 1
            if rng.random() < 0.3:
                molecule.slots[slot_index][3] = False  # leave this valence to hydrogen
    # A few hydrogens of carbon atoms become halogens.
    for _ in range(rng.choice((0, 0, 0, 1, 1, 2))):
        candidates = [k for k, s in enumerate(molecule.slots)
                      if s[2] and molecule.kind[s[0]] in ("C3", "CA")]
        if not candidates:
            break
        k = rng.choice(candidates)
        owner, p, _, _ = molecule.slots[k]
        halogen = rng.choice(("F", "F", "Cl", "Cl", "Br"))
        u = unit(sub(p, molecule.pos[owner]))
        q = add(molecule.pos[owner], scale(u, bond_length(molecule.kind[owner], halogen)))
        skip_atoms = set(molecule.neighbours[owner]) | {owner}
        skip_slots = molecule.slots_of(owner)
        if molecule.clear(q, True, skip_atoms, skip_slots):
            molecule.kill_slot(k)
            molecule.add_atom(halogen, q, owner)
    return molecule


def finish(molecule, rng):
    """Atoms in file order: element, position, parent (file index), neighbours. Hydrogens come
    right after their atom (depth-first order) or after all other atoms."""
    kinds = list(molecule.kind)
    pos = list(molecule.pos)
    parent = list(molecule.parent)
    neighbours = [list(n) for n in molecule.neighbours]
    for owner, p, alive, _ in molecule.slots:
        if alive:
            index = len(kinds)
            kinds.append("H")
            pos.append(p)
            parent.append(owner)
            neighbours.append([owner])
            neighbours[owner].append(index)
    children = [[] for _ in kinds]
    for k, p in enumerate(parent):
        if p >= 0:
            children[p].append(k)
    if rng.random() < 0.7:
        order = []
        stack = [0]
        while stack:
            k = stack.pop()
            order.append(k)
            hydrogens = [c for c in children[k] if kinds[c] == "H"]
            heavy = [c for c in children[k] if kinds[c] != "H"]
            order.extend(hydrogens)
            stack.extend(reversed(heavy))
    else:
        heavy = [k for k in range(len(kinds)) if kinds[k] != "H"]
        order = heavy + [k for k in range(len(kinds)) if kinds[k] == "H"]
    new = {old: i for i, old in enumerate(order)}
    atoms = []
    for old in order:
        atoms.append({
            "element": ELEMENT_OF_KIND[kinds[old]],
            "pos": pos[old],
            "parent": new[parent[old]] if parent[old] >= 0 else -1,
            "neighbours": sorted(new[n] for n in neighbours[old]),
        })
    return atoms


# ---- Z-matrix --------------------------------------------------------------------------------

def frame(atoms):
    """Moves the atoms into the Z-matrix frame: atom 1 at the origin, atom 2 on +x, atom 3 in the
    xy plane on the +y side."""
    origin = atoms[0]["pos"]
    shifted = [sub(a["pos"], origin) for a in atoms]
    if len(atoms) < 2:
        return shifted
    ex = unit(shifted[1])
    ey = perpendicular(ex, shifted[2] if len(atoms) > 2 else (0.0, 1.0, 0.0))
    ez = cross(ex, ey)
    return [(dot(p, ex), dot(p, ey), dot(p, ez)) for p in shifted]


def references(atoms, pos):
    """NA, NB, NC (file indices from 0, -1 where not used) of each atom."""
    refs = []
    for k, atom in enumerate(atoms):
        if k == 0:
            refs.append((-1, -1, -1))
            continue
        na = atom["parent"]
        if k == 1:
            refs.append((na, -1, -1))
            continue
        if k == 2:
            refs.append((na, 1 - na, -1))
            continue
        parent_of_na = atoms[na]["parent"]
        nb = parent_of_na if parent_of_na >= 0 else next(
            n for n in atoms[na]["neighbours"] if n < k)
        # The dihedral about NA-NB from an atom bonded to NB or NA, or from any earlier atom when
        # those lie nearly on the line NA-NB.
        axis = unit(sub(pos[na], pos[nb]))

        def off_axis(c):
            side = cross(axis, sub(pos[c], pos[nb]))
            return dot(side, side) > 0.5 * 0.5

        near = [atoms[nb]["parent"]] + atoms[nb]["neighbours"] + atoms[na]["neighbours"]
        nc = next((c for c in itertools.chain(near, range(k))
                   if 0 <= c < k and c not in (na, nb) and off_axis(c)), None)
        assert nc is not None, "no reference atom for a dihedral"
        refs.append((na, nb, nc))
    return refs


def internal(pos, k, ref):
    na, nb, nc = ref
    r = distance(pos[k], pos[na]) if na >= 0 else 0.0
    theta = angle(pos[k], pos[na], pos[nb]) if nb >= 0 else 0.0
    phi = dihedral(pos[k], pos[na], pos[nb], pos[nc]) if nc >= 0 else 0.0
    return r, theta, phi


# ---- writing ---------------------------------------------------------------------------------

def written(value, decimals):
    """VALUE as the data set holds it."""
    return float(f"{value:.{decimals}f}")


def flag_word(value):
    return f"{value:+d}"


class Dataset:
    """The geometry of one molecule written in one of the data-set forms."""

    def __init__(self, rng, atoms, form, number, big):
        self.rng = rng
        self.atoms = atoms
        self.form = form
        pos = frame(atoms)
        self.refs = references(atoms, pos)
        n = len(atoms)
        # Which atoms are written with Cartesian coordinates.
        if form == "cartesian":
            self.cartesian = [True] * n
        elif form == "mixed":
            heavy_only = rng.random() < 0.5
            self.cartesian = [k >= 3 and ((atoms[k]["element"] != "H") if heavy_only else rng.random() < 0.3)
                              for k in range(n)]
        else:
            self.cartesian = [False] * n
        if form == "cartesian":
            # A Cartesian data set has its own frame: centred and turned.
            axis = unit((rng.gauss(0, 1), rng.gauss(0, 1), rng.gauss(0, 1)))
            ex = axis
            ey = perpendicular(ex, (rng.gauss(0, 1), rng.gauss(0, 1), rng.gauss(0, 1)))
            ez = cross(ex, ey)
            centre = scale((sum(p[0] for p in pos), sum(p[1] for p in pos), sum(p[2] for p in pos)), 1.0 / n)
            pos = [(dot(sub(p, centre), ex), dot(sub(p, centre), ey), dot(sub(p, centre), ez)) for p in pos]
        self.decimals = rng.choice((5, 6)) if not big else 5
        self.angle_decimals = rng.choice((4, 5))
        # Values in the order the file gives them; each internal atom is measured from the
        # positions the earlier written values give, so that rounding does not add up.
        self.values = []
        placed = []
        for k in range(n):
            if self.cartesian[k]:
                vals = tuple(written(c, self.decimals) for c in pos[k])
            elif k == 0:
                vals = (0.0, 0.0, 0.0)
            else:
                r, theta, phi = internal_mixed(pos, placed, k, self.refs[k])
                vals = (written(r, self.decimals), written(theta, self.angle_decimals),
                        written(phi, self.angle_decimals))
            self.values.append(vals)
            placed.append(rebuild_one(placed, vals, self.refs[k], self.cartesian[k], k))
        self.positions = placed
        # How the lines look.
        self.style = rng.choice(("full", "full", "symbol-xyz", "xyz-symbol")) if form == "cartesian" else "full"
        self.commas = form == "zmatrix" and rng.random() < 0.08
        self.numbers = form == "zmatrix" and rng.random() < 0.08
        label_kind = rng.random()
        if self.numbers:
            self.labels = None
        elif big and label_kind < 0.3:
            self.labels = "residue"
        elif label_kind < 0.15:
            self.labels = "atom"
        else:
            self.labels = None
        self.flags = [self.flag_set(k) for k in range(n)]
        self.symmetry = form == "zmatrix" and not self.labels and rng.random() < 0.3
        self.number = number

    def flag_set(self, k):
        if self.cartesian[k]:
            return (1, 1, 1) if self.rng.random() < 0.9 else (0, 0, 0)
        if k == 0:
            return (0, 0, 0)
        if k == 1:
            return (1, 0, 0)
        if k == 2:
            return (1, 1, 0)
        return (1, 1, 1) if self.rng.random() < 0.95 else (1, 1, 0)

    def label(self, k):
        element = self.atoms[k]["element"]
        if self.labels == "atom":
            same = sum(1 for a in self.atoms[: k + 1] if a["element"] == element)
            return f"({element}{same})"
        if self.labels == "residue":
            # Fixed-width labels of 27 characters: record, serial, atom name, residue, chain, number.
            residue = 1 + k // 20
            text = f"HETATM{k + 1:5d} {element + str(k % 20 + 1):<4} LIG A{residue:4d} "
            assert len(text) == 27, text
            return f"({text})"
        return ""

    def element_field(self, k):
        element = self.atoms[k]["element"]
        if self.numbers:
            return str(ATOMIC_NUMBER[element])
        return element

    def line(self, k, values=None):
        values = values or self.values[k]
        element = self.element_field(k) + self.label(k)
        d, ad = self.decimals, self.angle_decimals
        if self.cartesian[k]:
            x, y, z = values
            if self.style == "symbol-xyz":
                return f" {element:<3} {x:14.{d}f} {y:14.{d}f} {z:14.{d}f}"
            if self.style == "xyz-symbol" and not self.labels:
                return f" {x:14.{d}f} {y:14.{d}f} {z:14.{d}f}   {element}"
            fx, fy, fz = self.flags[k]
            return (f" {element:<3} {x:14.{d}f} {flag_word(fx)} {y:14.{d}f} {flag_word(fy)} "
                    f"{z:14.{d}f} {flag_word(fz)}")
        if k == 0:
            return f" {element}"
        r, theta, phi = values
        na, nb, nc = (x + 1 for x in self.refs[k])
        fr, ft, fp = self.flags[k]
        fields = [element, f"{r:.{d}f}", str(fr), f"{theta:.{ad}f}", str(ft), f"{phi:.{ad}f}", str(fp),
                  str(na), str(max(nb, 0)), str(max(nc, 0))]
        if self.commas:
            return ", ".join(fields)
        return (f" {fields[0]:<3} {fields[1]:>12} {flag_word(fr)} {fields[3]:>12} {flag_word(ft)} "
                f"{fields[5]:>12} {flag_word(fp)} {fields[7]:>5}{fields[8]:>5}{fields[9]:>5}")

    def symmetry_lines(self):
        """Methyl and methylene groups of the Z-matrix: bond lengths and angles of their hydrogens
        follow the first hydrogen."""
        lines = []
        groups = {}
        for k, atom in enumerate(self.atoms):
            if atom["element"] == "H" and not self.cartesian[k] and k >= 3:
                groups.setdefault(self.refs[k][0], []).append(k)
        for owner, hydrogens in sorted(groups.items()):
            if len(hydrogens) >= 2:
                first, rest = hydrogens[0] + 1, " ".join(f"{h + 1:4d}" for h in hydrogens[1:])
                lines.append(f"{first:4d}   1 {rest}")
                lines.append(f"{first:4d}   2 {rest}")
        return lines

    def text(self, keywords, title, changed=False):
        lines = []
        if self.number % 17 == 0:
            lines.append("* Generated geometry")
        lines += [keywords + (" SYM" if self.symmetry else ""), title, self.second_title()]
        for k in range(len(self.atoms)):
            values = self.values[k]
            if changed and k == len(self.atoms) - 1:
                values = (values[0] + 0.01,) + tuple(values[1:])
            lines.append(self.line(k, values))
        if self.symmetry:
            lines.append("")
            lines += self.symmetry_lines()
        return "\n".join(lines) + "\n"

    def second_title(self):
        forms = {"zmatrix": "Z-matrix", "cartesian": "Cartesian coordinates",
                 "mixed": "Z-matrix with Cartesian atoms"}
        return f"{forms[self.form]}, {len(self.atoms)} atoms"


def internal_mixed(pos, placed, k, ref):
    """Bond length, angle and dihedral that put atom K at its place in the true geometry POS when
    its reference atoms stand where the written values put them (PLACED): the rounding of the
    written values does not add up along a chain."""
    na, nb, nc = ref
    if k == 1:
        return distance(pos[k], placed[na]), 0.0, 0.0
    if k == 2:
        return distance(pos[k], placed[na]), angle(pos[k], placed[na], placed[nb]), 0.0
    return (distance(pos[k], placed[na]), angle(pos[k], placed[na], placed[nb]),
            dihedral(pos[k], placed[na], placed[nb], placed[nc]))


def rebuild_one(placed, vals, ref, cartesian, k):
    if cartesian:
        return tuple(vals)
    if k == 0:
        return (0.0, 0.0, 0.0)
    na, nb, nc = ref
    r, theta, phi = vals
    if k == 1:
        return add(placed[na], (r, 0.0, 0.0))
    if k == 2:
        t = math.radians(theta)
        sign = 1.0 if placed[nb][0] >= placed[na][0] else -1.0
        return add(placed[na], (sign * r * math.cos(t), r * math.sin(t), 0.0))
    return place(placed[na], placed[nb], placed[nc], r, theta, phi)


def formula(atoms):
    """Hill formula: C, then H, then the other elements in alphabetical order."""
    counts = {}
    for atom in atoms:
        counts[atom["element"]] = counts.get(atom["element"], 0) + 1
    order = (["C", "H"] + sorted(e for e in counts if e not in ("C", "H"))) if "C" in counts else sorted(counts)
    return "".join(e + (str(counts[e]) if counts[e] > 1 else "") for e in order if e in counts)


def gzmat(name, positions, refs, atoms):
    """Gaussian Z-matrix input of the geometry: every atom by internal coordinates."""
    electrons = sum(ATOMIC_NUMBER[a["element"]] for a in atoms)
    lines = ["#Put Keywords Here, check Charge and Multiplicity.", "", f" {name}", "",
             f"0  {1 if electrons % 2 == 0 else 2}"]
    for k, atom in enumerate(atoms):
        element = atom["element"]
        if k == 0:
            lines.append(element)
            continue
        na, nb, nc = refs[k]
        r, theta, phi = internal(positions, k, refs[k])
        if k == 1:
            lines.append(f"{element:<2} {na + 1:5d} {r:11.6f}")
        elif k == 2:
            lines.append(f"{element:<2} {na + 1:5d} {r:11.6f} {nb + 1:5d} {theta:11.5f}")
        else:
            lines.append(f"{element:<2} {na + 1:5d} {r:11.6f} {nb + 1:5d} {theta:11.5f} {nc + 1:5d} {phi:11.5f}")
    return "\n".join(lines) + "\n\n"


KEYWORDS = ["PM7 PRECISE", "PM7 CHARGE=0 EF GNORM=0.1", "PM6-D3H4 XYZ", "PM7 1SCF", "PM6 PRECISE LET",
            "AM1 CHARGE=0"]


class Writer:
    """Writes the files of one molecule; returns its record of files.txt and its reference
    coordinates. Each molecule has a random generator of its own, so that the files do not
    depend on how the molecules are shared among processes."""

    def __init__(self, work, seed, low, high, changed_molecule):
        self.work, self.seed, self.low, self.high = work, seed, low, high
        self.changed_molecule = changed_molecule

    def __call__(self, m):
        rng = random.Random(f"{self.seed}/{self.low}/{self.high}/{m}")
        work = self.work
        name = f"bench {m:05d}"
        stem = name.replace(" ", "_")
        atoms_wanted = rng.randint(self.low, self.high)
        big = self.low >= 500
        molecule = None
        while molecule is None:
            molecule = build(rng, atoms_wanted, compact=not big)
        atoms = finish(molecule, rng)
        form = ("zmatrix", "cartesian", "mixed")[m % 3] if len(atoms) >= 4 else "zmatrix"
        dataset = Dataset(rng, atoms, form, m, big)
        record = [formula(atoms), name]
        record += [f"REF: Reference {ref + 1} of molecule {m}, J. Bench. Chem. {2000 + m % 25}"
                   for ref in range(m % 3)]
        record.append(f"Molecule {m} ({formula(atoms)})")
        keywords = KEYWORDS[m % len(KEYWORDS)]
        title = f"Benchmark molecule {m}"
        with open(os.path.join(work, "data_sets", name + ".kvi"), "w", encoding="utf-8") as out:
            out.write(dataset.text(keywords, title))
        if m == self.changed_molecule:
            with open(os.path.join(work, "changed", name + ".kvi"), "w", encoding="utf-8") as out:
                out.write(dataset.text(keywords, title, changed=True))
        if m % 40 == 0:
            with open(os.path.join(work, stem + ".txt"), "w", encoding="utf-8") as notes:
                notes.write(f"Notes on molecule {m}: {len(atoms)} atoms, written as {form}.\n")
        with open(os.path.join(work, "gzmat", stem + ".gzmat"), "w", encoding="utf-8") as out:
            out.write(gzmat(name, dataset.positions, dataset.refs, atoms))
        coordinates = [f"{len(atoms)}", f"{stem}.xyz"]
        coordinates += [f"{atom['element']} {p[0]:.6f} {p[1]:.6f} {p[2]:.6f}"
                        for atom, p in zip(atoms, dataset.positions)]
        return "\n".join(record) + "\n", "\n".join(coordinates) + "\n"


def main(argv):
    args = [a for a in argv[1:] if a != "--records-only"]
    records_only = "--records-only" in argv[1:]
    if len(args) not in (4, 5):
        print(__doc__)
        return 2
    work, molecules, low, high = args[0], int(args[1]), int(args[2]), int(args[3])
    seed = args[4] if len(args) == 5 else "1"
    os.makedirs(work, exist_ok=True)
    head = ("<TITLE>Benchmark list</TITLE>\n<H2>Generated molecules</H2>\n"
            "<font face=\"Courier New\"><LEFT><TABLE BORDER=0><TR><TD>\n++++\n"
            "<style>body { font-family: Arial, Helvetica, sans-serif; }</style>\n++++\n")
    with_datasets = 0 if records_only else min(molecules, MAX_MOLECULES)
    for folder in ("data_sets", "gzmat", "changed") if with_datasets else ():
        os.makedirs(os.path.join(work, folder), exist_ok=True)
    writer = Writer(work, seed, low, high, with_datasets // 2 + 1)
    with open(os.path.join(work, "files.txt"), "w", encoding="utf-8") as control:
        control.write(head)
        if with_datasets:
            with open(os.path.join(work, "reference.xyz"), "w", encoding="utf-8") as reference, \
                    multiprocessing.Pool(min(2, os.cpu_count() or 1)) as pool:
                for record, coordinates in pool.imap(writer, range(1, with_datasets + 1), chunksize=16):
                    control.write(record)
                    reference.write(coordinates)
        # Records without data sets: beyond what a list may hold, or all of them.
        for m in range(with_datasets + 1, molecules + 1):
            control.write(f"C{1 + m % 20}H{2 + m % 30}\nbench {m:05d}\nMolecule {m}\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
