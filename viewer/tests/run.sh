#!/bin/sh
# Runs the unit tests of the browser's scripts (node --test on this folder), or skips them with
# status 77 when node is missing.
here="$(cd "$(dirname "$0")" && pwd)"
node="${MOLSITE_NODE:-node}"
case "$node" in *NOTFOUND | "") node=node ;; esac
if ! command -v "$node" >/dev/null 2>&1; then
  echo "javascript unit tests skipped: node is not installed (./setup.sh installs it)"
  exit 77
fi
exec "$node" --test "$here/"
