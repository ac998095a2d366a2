#!/usr/bin/env python3
"""Checks and figures for bench/run.sh.

  check.py site SITE WORK LIST_NAME
      Every molecule of WORK/files.txt has its viewer page and coordinate file, the index page
      LIST_NAME.html has one row per molecule, and every coordinate file holds the atoms of
      WORK/reference.xyz (same elements, coordinates within 1e-4 A). Exit status 1 otherwise.
  check.py obabel FOLDER WORK
      The .xyz files Open Babel wrote into FOLDER hold the molecules of WORK/reference.xyz: same
      atom counts and elements, and the same geometry up to a proper rotation and a translation
      (distances to atoms 1, 2, 3 and the handedness about them, within 1e-3 A).
  check.py snapshot SITE FILE
      Writes the modification time, inode and size of every file of SITE to FILE.
  check.py touched SITE FILE [EXPECTED ...]
      Compares SITE with the snapshot FILE. Without EXPECTED: prints how many files were
      rewritten (modification time or inode changed), the index page apart. With EXPECTED (paths
      relative to SITE): whether exactly those files changed. Prints PASS or "-", never fails.
  check.py same SITE_A SITE_B
      Whether the two sites hold the same files with the same bytes, the date line of the index
      pages aside. Prints "identical" or the differences; exit status 1 when they differ.
  check.py report TIMES_TSV
      The table of medians and ratios from the timings run.sh recorded.
"""
import json
import math
import os
import statistics
import sys

COORDINATE_TOLERANCE = 1e-4
SHAPE_TOLERANCE = 1e-3


def frames(path):
    """(file name, [(element, x, y, z), ...]) of each molecule of a multi-molecule .xyz file, one
    after the other (the file of the longest list holds ten million atoms)."""
    with open(path, encoding="utf-8") as handle:
        for count_line in handle:
            name = handle.readline().strip()
            yield name, [parse_atom(handle.readline()) for _ in range(int(count_line))]


def parse_atom(line):
    words = line.split()
    return words[0], float(words[1]), float(words[2]), float(words[3])


def read_xyz(path):
    """Atoms of a one-molecule .xyz file, or None when the count line and the atoms disagree."""
    with open(path, encoding="utf-8") as handle:
        lines = handle.read().splitlines()
    if not lines:
        return []
    count = int(lines[0])
    atoms = [parse_atom(line) for line in lines[2 : 2 + count] if line.strip()]
    return atoms if len(atoms) == count else None


def molecule_names(work):
    """Data-set names of the records of WORK/files.txt, in order."""
    with open(os.path.join(work, "files.txt"), encoding="utf-8") as handle:
        blocks = handle.read().split("++++\n")
    lines = [line for line in blocks[2].splitlines()]
    names = []
    k = 0
    while k < len(lines):
        names.append(lines[k + 1])
        k += 2
        while k < len(lines) and lines[k].startswith("REF:"):
            k += 1
        k += 1  # species line
    return names


def check_site(site, work, list_name):
    names = molecule_names(work)
    pages = os.path.join(site, "data_molecules")
    missing, wrong = [], []
    atoms = 0
    for name in names:
        page = os.path.join(pages, name + "_jmol.html")
        if not os.path.isfile(page):
            missing.append(os.path.basename(page))
    for xyz_name, want in frames(os.path.join(work, "reference.xyz")):
        if not os.path.isfile(os.path.join(pages, xyz_name)):
            missing.append(xyz_name)
            continue
        got = read_xyz(os.path.join(pages, xyz_name))
        atoms += len(want)
        if got is None or len(got) != len(want):
            wrong.append(f"{xyz_name}: {'a count line that disagrees' if got is None else len(got)} "
                         f"atoms, {len(want)} expected")
            continue
        for k, (a, b) in enumerate(zip(got, want), start=1):
            if a[0] != b[0] or max(abs(p - q) for p, q in zip(a[1:], b[1:])) > COORDINATE_TOLERANCE:
                wrong.append(f"{xyz_name}: atom {k} is {a}, expected {b}")
                break
    with open(os.path.join(site, list_name + ".html"), encoding="utf-8", errors="replace") as index:
        rows = index.read().count("_jmol.html\"> (JSmol)</a>")
    files = len(os.listdir(pages))
    print(f"  site: {files} files in data_molecules, {len(missing)} missing, {rows} index rows for "
          f"{len(names)} molecules, {len(names) - len(missing) - len(wrong)} coordinate files with "
          f"the expected {atoms} atoms")
    for line in (missing + wrong)[:5]:
        print("   ", line)
    return 0 if not missing and not wrong and rows == len(names) else 1


def shape(atoms):
    """Distances of every atom to atoms 1, 2 and 3 and its side of their plane: the geometry up to
    a proper rotation and a translation."""
    if len(atoms) < 3:
        return [math.dist(a[1:], atoms[0][1:]) for a in atoms]
    p1, p2, p3 = (atoms[k][1:] for k in range(3))
    u = [b - a for a, b in zip(p1, p2)]
    v = [b - a for a, b in zip(p1, p3)]
    n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]
    length = math.sqrt(sum(c * c for c in n))
    n = [c / length for c in n]
    out = []
    for atom in atoms:
        p = atom[1:]
        out += [math.dist(p, p1), math.dist(p, p2), math.dist(p, p3),
                sum(c * (b - a) for c, a, b in zip(n, p1, p))]
    return out


def check_obabel(folder, work):
    missing, wrong = [], []
    molecules = 0
    for xyz_name, want in frames(os.path.join(work, "reference.xyz")):
        molecules += 1
        # obabel -m names the files after the input files, behind the output name's stem "m".
        path = os.path.join(folder, "m" + xyz_name)
        if not os.path.isfile(path):
            missing.append(xyz_name)
            continue
        got = read_xyz(path)
        if got is None or [a[0] for a in got] != [a[0] for a in want]:
            wrong.append(f"{xyz_name}: {len(got) if got else 0} atoms read, {len(want)} expected")
            continue
        if max(abs(a - b) for a, b in zip(shape(got), shape(want))) > SHAPE_TOLERANCE:
            wrong.append(f"{xyz_name}: another geometry")
    print(f"  obabel: {molecules - len(missing)} of {molecules} molecules written, "
          f"{molecules - len(missing) - len(wrong)} with the atoms and geometry of the data sets")
    for line in (missing + wrong)[:5]:
        print("   ", line)
    return 0 if not missing and not wrong else 1


def snapshot(site):
    state = {}
    for folder, _, files in os.walk(site):
        for name in files:
            path = os.path.join(folder, name)
            st = os.stat(path)
            state[os.path.relpath(path, site)] = [st.st_mtime_ns, st.st_ino, st.st_size]
    return state


def touched(site, before_file, expected):
    with open(before_file, encoding="utf-8") as handle:
        before = json.load(handle)
    after = snapshot(site)
    changed = sorted(p for p in after if p in before and after[p][:2] != before[p][:2])
    added = sorted(p for p in after if p not in before)
    removed = sorted(p for p in before if p not in after)
    index = [p for p in after if os.sep not in p]
    if not expected:
        others = [p for p in changed if p not in index]
        verdict = "PASS" if not others and not added and not removed else "-"
        print(f"  {verdict:4}  rebuild, nothing changed: {len(others)} of {len(after) - len(index)} pages "
              f"and coordinate files rewritten; index page "
              f"{'rewritten' if any(p in changed for p in index) else 'untouched'}")
    else:
        verdict = "PASS" if set(changed) <= set(expected) and set(expected) - set(index) <= set(changed) \
            and not added and not removed else "-"
        print(f"  {verdict:4}  rebuild, one data set changed: {len(changed)} files rewritten "
              f"(expected: {', '.join(sorted(expected))})")
        if verdict != "PASS" and 0 < len(changed) <= 5:
            print("        rewritten:", ", ".join(changed))
    if added or removed:
        print(f"        {len(added)} files added, {len(removed)} removed")
    return 0


def without_date(data):
    """An index page without its date line, which changes from run to run."""
    lines = data.split(b"\n")
    return b"\n".join(line for line in lines if not line.startswith(b" Date:"))


def same(site_a, site_b):
    files_a = set(snapshot(site_a))
    files_b = set(snapshot(site_b))
    differ = []
    for path in sorted(files_a & files_b):
        with open(os.path.join(site_a, path), "rb") as a, open(os.path.join(site_b, path), "rb") as b:
            data_a, data_b = a.read(), b.read()
        if os.sep not in path:
            data_a, data_b = without_date(data_a), without_date(data_b)
        if data_a != data_b:
            differ.append(path)
    only = sorted(files_a ^ files_b)
    if not differ and not only:
        print(f"identical ({len(files_a)} files)")
        return 0
    print(f"DIFFERENT: {len(differ)} files differ, {len(only)} in one site only"
          f" (first: {', '.join((differ + only)[:3])})")
    return 1


# The goals of bench/run.sh: the most molsite / cp may be, by list, regime and processors ("all"
# or "2", under taskset -c 0-1); Open Babel / molsite at least OBABEL_GOAL; the peak memory of the
# longest list below MEMORY_GOAL_MB.
GOALS = {("list9989", "first", "all"): 0.6,
         ("list200x1000", "first", "all"): 1.0,
         ("list200x1000", "first", "2"): 2.5,
         ("list9989", "rebuild", "all"): 0.05,
         ("list200x1000", "rebuild", "all"): 0.05}
OBABEL_GOAL = 3
MEMORY_GOAL_MB = 32
MEMORY_GOAL_LIST = "list9989x1000"


def report(path):
    """Medians of the timings, and of the ratios of the runs taken in the same round."""
    rows = []
    with open(path, encoding="utf-8") as handle:
        for line in handle:
            lst, regime, side, round_, seconds, rss = line.split("\t")
            rows.append((lst, regime, side, int(round_), float(seconds), int(rss)))
    lists = list(dict.fromkeys(r[0] for r in rows))

    def times(lst, regime, side):  # round 0 holds an untimed run's peak memory
        return {r[3]: r[4] for r in rows if r[:3] == (lst, regime, side) and r[3] > 0}

    def rss(lst, side):
        values = [r[5] for r in rows if r[0] == lst and r[2] == side]
        return max(values) / 1024 if values else None

    def ratio(a, b):
        common = sorted(set(a) & set(b))
        return statistics.median(a[k] / b[k] for k in common) if common else None

    def cell(value, fmt):
        return fmt.format(value) if value is not None else "-"

    print(f"{'list':<14} {'regime':<14} {'cores':<5} {'program':<8} {'median s':>9} {'cp s':>7} "
          f"{'prog/cp':>8} {'goal':>6} {'obabel s':>9} {'obabel/prog':>12} {'peak MB':>8}")
    missed = []
    for lst in lists:
        for regime in ("first", "rebuild"):
            for cores, suffix in (("all", ""), ("2", "2")):
                cp = times(lst, regime, "cp" + suffix)
                if not cp:
                    continue
                obabel = times(lst, regime, "obabel") if cores == "all" else {}
                for side in ("after", "before"):
                    mine = times(lst, regime, side + suffix)
                    if not mine:
                        continue
                    goal = GOALS.get((lst, regime, cores)) if side == "after" else None
                    prog_cp = ratio(mine, cp)
                    obabel_prog = ratio(obabel, mine) if obabel else None
                    peak = rss(lst, side) if cores == "all" else None
                    if goal is not None and prog_cp > goal:
                        missed.append(f"{lst} {regime} on {cores} cores: {prog_cp:.2f} x cp (goal {goal})")
                    if side == "after" and obabel_prog is not None and obabel_prog < OBABEL_GOAL:
                        missed.append(f"{lst}: Open Babel {obabel_prog:.1f} x molsite (goal {OBABEL_GOAL})")
                    if side == "after" and lst == MEMORY_GOAL_LIST and peak and peak >= MEMORY_GOAL_MB:
                        missed.append(f"{lst}: peak memory {peak:.1f} MB (goal below {MEMORY_GOAL_MB})")
                    print(f"{lst:<14} {regime + (' build' if regime == 'first' else ''):<14} {cores:<5} "
                          f"{side:<8} {statistics.median(mine.values()):9.3f} "
                          f"{statistics.median(cp.values()):7.3f} {cell(prog_cp, '{:.2f}'):>8} "
                          f"{cell(goal, '{}'):>6} "
                          f"{cell(statistics.median(obabel.values()) if obabel else None, '{:.3f}'):>9} "
                          f"{cell(obabel_prog, '{:.1f}'):>12} {cell(peak, '{:.1f}'):>8}")
                after, before = times(lst, regime, "after" + suffix), times(lst, regime, "before" + suffix)
                if after and before:
                    print(f"{lst:<14} {regime + (' build' if regime == 'first' else ''):<14} {cores:<5} "
                          f"after / before = {ratio(after, before):.2f}")
    print(f"prog/cp and obabel/prog: medians of the ratios of runs taken in the same round; cores: "
          f"all the machine's or 2 (taskset -c 0-1, for molsite and cp alike); goal: the most prog/cp "
          f"may be; obabel/prog should be at least {OBABEL_GOAL}; peak memory (MiB): the "
          f"most in the untimed first build and rebuild, below {MEMORY_GOAL_MB} MB for "
          f"{MEMORY_GOAL_LIST}.")
    for line in missed:
        print("goal missed:", line)
    return 0


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    command, args = argv[1], argv[2:]
    if command == "site" and len(args) == 3:
        return check_site(*args)
    if command == "obabel" and len(args) == 2:
        return check_obabel(*args)
    if command == "snapshot" and len(args) == 2:
        with open(args[1], "w", encoding="utf-8") as handle:
            json.dump(snapshot(args[0]), handle)
        return 0
    if command == "touched" and len(args) >= 2:
        return touched(args[0], args[1], args[2:])
    if command == "same" and len(args) == 2:
        return same(*args)
    if command == "report" and len(args) == 1:
        return report(args[0])
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
