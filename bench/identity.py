#!/usr/bin/env python3
"""Checks that molsite still writes the same site, byte for byte, for two generated lists:

  small   300 molecules of 30 to 60 atoms in every form the generator writes;
  large   10 molecules of 1000 atoms.

Each list is made by bench/generate.py with a fixed seed and built by the given molsite into an
empty site folder. The SHA-256 of the list's inputs (control file, data sets, notes) and of what the
run gives (every file of the site by its path, the date line of the index page left out, and the
run's exit status and console output) are compared with the values pinned in bench/identity.sha256.
The record of a list's files that molsite keeps in the site (".LIST.molsite-files") is left out:
it is molsite's bookkeeping, not what the site shows, and has tests of its own.
When the inputs differ, the generator changed and the pinned values say nothing about molsite.

Usage: identity.py MOLSITE WORK_FOLDER [--update]
  The lists are generated into WORK_FOLDER once, and again when the generator changes; each run
  builds the sites afresh and leaves them there to be looked at. --update writes the values found
  into bench/identity.sha256 instead of comparing: only for a change of the output that is meant.
"""
import hashlib
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
GENERATOR = os.path.join(HERE, "generate.py")
PINNED = os.path.join(HERE, "identity.sha256")
SEED = "22"
LISTS = (("small", 300, 30, 60), ("large", 10, 1000, 1000))
DATE_LINE = re.compile(rb"^ Date:\w{3} \w{3} [ \d]\d \d\d:\d\d:\d\d \d{4}$", re.MULTILINE)


def files_of(folder, leave_out=lambda path: False):
    """Every file under `folder`, by its path relative to it, in a fixed order."""
    found = []
    for root, dirs, names in os.walk(folder):
        dirs.sort()
        for name in names:
            path = os.path.relpath(os.path.join(root, name), folder)
            if not leave_out(path):
                found.append(path)
    return sorted(found)


def is_list_record(path):
    """The record of a list's files in the site's folder."""
    return os.sep not in path and path.startswith(".") and path.endswith(".molsite-files")


def digest_of(folder, paths, normalise=lambda data: data):
    """SHA-256 over each file's path, size and content, in turn."""
    digest = hashlib.sha256()
    for path in paths:
        with open(os.path.join(folder, path), "rb") as f:
            data = normalise(f.read())
        digest.update(path.encode() + b"\0" + str(len(data)).encode() + b"\0" + data)
    return digest.hexdigest()


def generated(work, molecules, low, high):
    """The list's work folder, generated unless it is there from the same generator."""
    with open(GENERATOR, "rb") as f:
        stamp = hashlib.sha256(f.read()).hexdigest() + f" {molecules} {low} {high} {SEED}\n"
    stamp_file = os.path.join(work, "generated")
    try:
        with open(stamp_file, encoding="utf-8") as f:
            if f.read() == stamp:
                return os.path.join(work, "work")
    except FileNotFoundError:
        pass
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    subprocess.run([sys.executable, GENERATOR, os.path.join(work, "work"), str(molecules), str(low),
                    str(high), SEED], check=True, stdout=subprocess.DEVNULL)
    with open(stamp_file, "w", encoding="utf-8") as f:
        f.write(stamp)
    return os.path.join(work, "work")


def inputs_digest(work):
    paths = ["files.txt"] + [p for p in files_of(work) if p.startswith("data_sets" + os.sep)]
    paths += sorted(p for p in os.listdir(work) if p.endswith(".txt") and p != "files.txt")
    return digest_of(work, paths)


def site_digest(molsite, work):
    """Builds the site into an empty folder (beside the work folder) and returns its digest."""
    site = os.path.join(os.path.dirname(work), "HTML Files")
    shutil.rmtree(site, ignore_errors=True)
    for name in os.listdir(work):
        if name.startswith("."):  # the record of an earlier build would make this one a rebuild
            os.remove(os.path.join(work, name))
    run = subprocess.run([molsite, "files.txt", "data_sets"], cwd=work, stdin=subprocess.DEVNULL,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, check=False)
    digest = hashlib.sha256(digest_of(site, files_of(site, is_list_record),
                                      lambda data: DATE_LINE.sub(b" Date:", data)).encode())
    digest.update(f"exit {run.returncode}\n".encode() + run.stdout)
    return digest.hexdigest()


def main(argv):
    args = [a for a in argv[1:] if a != "--update"]
    if len(args) != 2:
        print(__doc__)
        return 2
    molsite, folder = os.path.abspath(args[0]), os.path.abspath(args[1])
    found = {}
    for name, molecules, low, high in LISTS:
        work = generated(os.path.join(folder, name), molecules, low, high)
        found[f"{name} inputs"] = inputs_digest(work)
        found[f"{name} site"] = site_digest(molsite, work)

    if "--update" in argv[1:]:
        with open(PINNED, "w", encoding="utf-8") as f:
            f.writelines(f"{value}  {key}\n" for key, value in found.items())
        print(f"pinned in {PINNED}")
        return 0

    with open(PINNED, encoding="utf-8") as f:
        pinned = {key: value for value, key in (line.rstrip("\n").split("  ", 1) for line in f if line.strip())}
    status = 0
    for key, value in found.items():
        if pinned.get(key) == value:
            print(f"same   {key}")
            continue
        status = 1
        if key.endswith("inputs"):
            print(f"FAIL   {key}: the generator writes other data sets now; the pinned sites no longer "
                  "tell whether molsite's output changed")
        else:
            print(f"FAIL   {key}: molsite writes another site than the one pinned (kept in "
                  f"{os.path.join(folder, key.split()[0], 'HTML Files')})")
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
