#!/bin/sh
# Runs the browser tests (node --test on this folder), or skips them with status 77 and the
# reason when node, Chromium or the npm packages of ./setup.sh are missing.
here="$(cd "$(dirname "$0")" && pwd)"
source_dir="$(cd "$here/../.." && pwd)"
node="${MOLSITE_NODE:-node}"
chromium="${MOLSITE_CHROMIUM:-/usr/bin/chromium}"
skip() {
  echo "browser tests skipped: $1 (./setup.sh installs it)"
  exit 77
}
case "$node" in *NOTFOUND | "") node=node ;; esac
command -v "$node" >/dev/null 2>&1 || skip "node is not installed"
[ -x "$chromium" ] || skip "no Chromium at $chromium"
[ -f "$source_dir/node_modules/puppeteer-core/package.json" ] || skip "node_modules/puppeteer-core is missing"
[ -f "$source_dir/node_modules/3dmol/build/3Dmol-min.js" ] || skip "node_modules/3dmol is missing"
exec "$node" --test "$here/"
