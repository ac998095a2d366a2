#!/usr/bin/env bash
# Times molsite on large lists and compares it with copying what it writes:
#   1. 9989 molecules (the most a list may hold) of 20 to 80 atoms in mixed forms;
#   2. 200 molecules of 1000 atoms each;
#   3. a list of 9990 molecules, which must stop with the too-many-molecules message.
# For each list it prints wall time, peak memory (max RSS), bytes written, the time of `cp -r` of
# the produced site, and the ratio molsite / cp, then checks that every page and coordinate file
# exists. Figures of one run are kept in bench/RESULTS.md.
#
#   BENCH_SEED    seed of the generator (default 1)
#   BENCH_REPEAT  runs of molsite and of cp per list; the medians are reported (default 3)
#   BENCH_KEEP    set to keep the temporary folder
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
seed="${BENCH_SEED:-1}"
repeat="${BENCH_REPEAT:-3}"

if [ ! -x /usr/bin/time ]; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq time >/dev/null
fi

cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DMOLSITE_TESTS=OFF >/dev/null
cmake --build build-release -j2 --target molsite >/dev/null
molsite="$root/build-release/molsite"

tmp="$(mktemp -d "${TMPDIR:-/tmp}/molsite-bench.XXXXXX")"
if [ -z "${BENCH_KEEP:-}" ]; then trap 'rm -rf "$tmp"' EXIT; else echo "keeping $tmp"; fi

# Seconds and kilobytes from the report of /usr/bin/time -v.
wall_seconds() { awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = 0;
  for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s }' "$1"; }
cpu_seconds() { awk -F': ' '/User time/ { u = $2 } /System time/ { s = $2 } END { printf "user %s s, system %s s", u, s }' "$1"; }
max_rss_kb() { awk -F': ' '/Maximum resident set size/ { print $2 }' "$1"; }
now() { date +%s.%N; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Every molecule of the list has its viewer page and its coordinate file, and the index has a
# row for each.
check_site() {
  local site="$1" count="$2"
  python3 - "$site" "$count" <<'EOF' || fail "site of $2 molecules incomplete"
import os, sys
site, count = sys.argv[1], int(sys.argv[2])
pages = os.path.join(site, "data_molecules")
missing = []
for m in range(1, count + 1):
    stem = f"bench {m:05d}"
    for name in (stem + "_jmol.html", stem.replace(" ", "_") + ".xyz"):
        if not os.path.isfile(os.path.join(pages, name)):
            missing.append(name)
with open(os.path.join(site, "list.html"), encoding="utf-8") as index:
    rows = index.read().count("_jmol.html")
print(f"  site: {len(os.listdir(pages))} files in data_molecules, {len(missing)} missing, "
      f"{rows} index rows for {count} molecules")
if missing or rows != count:
    print("  first missing:", missing[:5])
    sys.exit(1)
EOF
}

# bench NAME MOLECULES MIN_ATOMS MAX_ATOMS
bench() {
  local name="$1" molecules="$2" low="$3" high="$4"
  local dir="$tmp/$name"
  mkdir -p "$dir/work"
  python3 bench/generate.py "$dir/work" "$molecules" "$low" "$high" "$seed"
  local input_bytes
  input_bytes="$(du -sb "$dir/work" | cut -f1)"

  # Each of molsite and cp runs BENCH_REPEAT times into a fresh folder; the medians count.
  local k start end status run_times=() cp_times=() ratios=() rss_kb=0 rss
  for ((k = 1; k <= repeat; k++)); do
    rm -rf "$dir/HTML Files" "$dir/copy"
    sync
    status=0
    start="$(now)"
    (cd "$dir/work" && /usr/bin/time -v "$molsite" list data_sets >"$dir/out" 2>"$dir/time") || status=$?
    end="$(now)"
    [ "$status" -eq 0 ] || fail "$name: molsite exited with $status: $(tail -n 3 "$dir/out")"
    run_times+=("$(echo "$end - $start" | bc -l)")
    rss="$(max_rss_kb "$dir/time")"
    [ "$rss" -gt "$rss_kb" ] && rss_kb="$rss"

    sync
    start="$(now)"
    cp -r "$dir/HTML Files" "$dir/copy"
    end="$(now)"
    cp_times+=("$(echo "$end - $start" | bc -l)")
    ratios+=("$(echo "${run_times[-1]} / ${cp_times[-1]}" | bc -l)")
  done
  local run_s cp_s written
  run_s="$(median "${run_times[@]}")"
  cp_s="$(median "${cp_times[@]}")"
  written="$(du -sb "$dir/HTML Files" | cut -f1)"

  printf '%s: %d molecules of %d to %d atoms (%d bytes of data sets)\n' "$name" "$molecules" "$low" \
    "$high" "$input_bytes"
  printf '  molsite   wall %.2f s (median of %s; last run by time -v: %s s), max RSS %.1f MB\n' \
    "$run_s" "$(printf '%.2f ' "${run_times[@]}")" "$(wall_seconds "$dir/time")" "$(echo "$rss_kb / 1024" | bc -l)"
  printf '            last run: %s; wrote %d bytes in %d files\n' "$(cpu_seconds "$dir/time")" "$written" \
    "$(find "$dir/HTML Files" -type f | wc -l)"
  printf '  cp -r     wall %.2f s (median of %s)\n' "$cp_s" "$(printf '%.2f ' "${cp_times[@]}")"
  # The ratio of each run to the copy right after it, so that a busy moment of the machine
  # weighs on both; the median of those ratios.
  printf '  ratio     molsite / cp = %.2f (median of %s)\n' "$(median "${ratios[@]}")" \
    "$(printf '%.2f ' "${ratios[@]}")"
  check_site "$dir/HTML Files" "$molecules"
  if [ "$(echo "$rss_kb > 50 * 1024" | bc)" -eq 1 ]; then
    echo "  note: peak memory above 50 MB"
  fi
  rm -rf "$dir/copy"
}

command -v bc >/dev/null || { apt-get update -qq && apt-get install -y -qq bc >/dev/null; }

echo "molsite $("$molsite" --version 2>/dev/null | head -n 1 || true), $(nproc) cores, seed $seed"
bench list9989 9989 20 80
bench list200x1000 200 1000 1000

# One molecule too many: the run stops before any molecule with the message and exit status 1.
echo
dir="$tmp/list9990"
mkdir -p "$dir/work"
python3 bench/generate.py "$dir/work" 9990 1 1 "$seed"
status=0
(cd "$dir/work" && "$molsite" list data_sets >"$dir/out" 2>&1) || status=$?
last="$(tail -n 1 "$dir/out")"
# A console message: one blank, then the message text, which has a blank of its own.
if [ "$status" -eq 1 ] && [ "$last" = "  Too many molecules: at most 9989 are allowed" ]; then
  echo "list9990: stops with \"$last\" and exit status 1"
else
  fail "list9990: exit status $status, last line \"$last\""
fi

[ "$failures" -eq 0 ] && echo "bench: all checks passed" || { echo "bench: $failures checks FAILED"; exit 1; }
