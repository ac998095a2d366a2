#!/bin/sh
# Installs what building and testing molsite needs beyond a C++ compiler and CMake, where it can:
#   libopenbabel-dev          Open Babel's library, for molsite-import (without it molsite-import
#                             is not built; molsite itself does not need it)
#   libgtest-dev              GoogleTest, for the tests
#   chemical-structures-data  reference structures that one import test reads
#   libxxhash-dev             the hash behind the build record's fingerprints
#   libtomlplusplus-dev       the reader of a collection's collection.toml
#   nlohmann-json3-dev        a JSON reader, with which the tests read back the JSON molsite writes
#   libarchive-dev            the writer of the zip archive of a collection (--archive)
#   help2man                  makes the man pages from the programs' --help
#   dpkg-dev                  dpkg-shlibdeps, with which cpack -G DEB declares the libraries
#                             that the programs of the Debian package need
#   python3-ase               an outside reader of the archive's extended XYZ file, for the tests
#                             and a CI check
#   python3-yaml, python3-bibtexparser
#                             outside readers of CITATION.cff and of the catalogue's BibTeX entry,
#                             for the tests
#   unzip                     lists, tests and unpacks the archive in the tests
#   chromium                  the browser that the browser tests drive (headless)
#   nodejs, npm               to install the viewer kit's 3Dmol.js and the browser tests' driver,
#                             pinned by package-lock.json (npm ci); without npm the viewer kit is
#                             left out of the build and the browser tests are skipped
# It installs with apt-get when run as root, or through sudo when that needs no password. Where it
# cannot (another system, no permission, no network) it says what is missing and what that costs,
# and ends with status 0 so that the build goes on with what there is.
# MOLSITE_NO_INSTALL=1 only reports.
set -u

packages="libopenbabel-dev libgtest-dev chemical-structures-data libxxhash-dev libtomlplusplus-dev
  nlohmann-json3-dev libarchive-dev help2man dpkg-dev python3-ase python3-yaml python3-bibtexparser unzip
  chromium"

installed() {
  [ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null)" = installed ]
}

missing_packages() {
  for package in $packages; do
    installed "$package" || printf '%s ' "$package"
  done
}

consequence() {
  case "$1" in
    libopenbabel-dev) echo "molsite-import is not built" ;;
    libgtest-dev) echo "the tests cannot be built (configure with -DMOLSITE_TESTS=OFF to build without them)" ;;
    chemical-structures-data) echo "the import test over reference structures is skipped" ;;
    libxxhash-dev) echo "molsite cannot be built" ;;
    libtomlplusplus-dev) echo "molsite cannot be built" ;;
    nlohmann-json3-dev) echo "the tests cannot be built" ;;
    libarchive-dev) echo "molsite cannot be built" ;;
    help2man) echo "the man pages are not made" ;;
    dpkg-dev) echo "cpack -G DEB cannot make the Debian package" ;;
    python3-ase) echo "the tests of the archive's extended-XYZ file fail" ;;
    python3-yaml | python3-bibtexparser | unzip) echo "the tests of the citations and the archive fail" ;;
    chromium) echo "the browser tests are skipped" ;;
    npm) echo "the viewer kit is left out of molsite and the browser tests are skipped" ;;
  esac
}

report() {
  for package in $1; do
    echo "setup.sh: $package is not installed: $(consequence "$package")"
  done
  echo "setup.sh: on Debian or Ubuntu: sudo apt-get install $1"
}

if ! command -v dpkg-query >/dev/null 2>&1; then
  echo "setup.sh: no Debian package tools here; install Open Babel 3 with its development files and"
  echo "setup.sh: GoogleTest yourself (the build finds them); without Open Babel molsite-import is not built"
  exit 0
fi

# The npm packages pinned by package-lock.json, installed into node_modules/ beside this script.
npm_packages() {
  command -v npm >/dev/null 2>&1 || return 0
  here="$(cd "$(dirname "$0")" && pwd)"
  if [ ! -f "$here/node_modules/.package-lock.json" ] || [ "$here/package-lock.json" -nt "$here/node_modules/.package-lock.json" ]; then
    echo "setup.sh: installing the npm packages of package-lock.json"
    (cd "$here" && npm ci --no-audit --no-fund --loglevel=error >/dev/null 2>&1) ||
      echo "setup.sh: npm ci failed: the viewer kit is left out and the browser tests are skipped"
  fi
}

missing="$(missing_packages)"
command -v npm >/dev/null 2>&1 || missing="$missing nodejs npm "
missing="${missing% }"
missing="${missing# }"
if [ -z "$missing" ]; then
  [ "${MOLSITE_NO_INSTALL:-0}" = 1 ] || npm_packages
  exit 0
fi

if [ "${MOLSITE_NO_INSTALL:-0}" = 1 ]; then
  report "$missing"
  exit 0
fi
if [ "$(id -u)" -eq 0 ]; then
  as_root=""
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  as_root="sudo -n"
else
  echo "setup.sh: not root and no password-free sudo, so nothing is installed"
  report "$missing"
  exit 0
fi
if ! command -v apt-get >/dev/null 2>&1; then
  report "$missing"
  exit 0
fi

echo "setup.sh: installing $missing"
$as_root apt-get update -qq >/dev/null 2>&1 || echo "setup.sh: apt-get update failed; trying the package lists there are"
# One package at a time, so that one the archive lacks does not hold back the others.
for package in $missing; do
  $as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$package" \
    >/dev/null 2>&1 || echo "setup.sh: apt-get could not install $package"
done

npm_packages
still_missing="$(missing_packages)"
command -v npm >/dev/null 2>&1 || still_missing="$still_missing npm "
still_missing="${still_missing% }"
still_missing="${still_missing# }"
if [ -n "$still_missing" ]; then
  report "$still_missing"
else
  echo "setup.sh: done"
fi
exit 0
