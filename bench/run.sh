#!/usr/bin/env bash
# Times molsite on large lists of generated molecules, against copying the site it writes and
# against Open Babel converting the same geometries:
#   list9989       9989 molecules (the most a list may hold) of 30 to 60 atoms, mixed forms;
#   list200x1000   200 molecules of 1000 atoms;
#   list9989x1000  9989 molecules of 1000 atoms (the most a list and a geometry may hold: 2.2 GB
#                  written), for the time of a first build against `cp -r` and the peak memory;
#   list9990       one molecule too many: the run must stop with its message and exit status 1.
# For each of the first two lists, in rounds taken in turn (BENCH_REPEAT rounds):
#   first build  molsite into an empty site folder ("HTML Files" removed before each run), then
#                `cp -r` of that site into an empty folder, then both again on two processors
#                (`taskset -c 0-1`), then `obabel` converting the same geometries (Gaussian
#                Z-matrix inputs, one call over all files) to .xyz files in an empty folder;
#   rebuild      molsite over its existing site, nothing changed, then `cp -rT` of the site over
#                an existing copy, then both again on two processors.
# For list9989x1000, first builds only (BENCH_REPEAT_LONGEST rounds), without Open Babel (about a
# minute a round) and with the rebuild's peak memory measured once.
# It reports the medians, the medians of the ratios of the runs of one round (molsite / cp,
# obabel / molsite), and the peak memory; checks that the site is complete and its coordinates
# right, that Open Babel read the same molecules, that a rebuild after changing one data set
# gives the site a first build gives, and that the too-long list stops; and prints as observed
# facts (PASS or -) whether a rebuild leaves unchanged files untouched.
#
# Every timed command starts after `sync`, so that the write-back of the previous run is not
# charged to it, and with its inputs in the page cache: before the timed rounds each command runs
# once untimed. The wall time is taken with bash's own clock around the command started from a
# subshell, the same way for every command; the peak memory is measured with /usr/bin/time -v in
# untimed runs (a first build, and a rebuild with nothing changed).
#
#   BENCH_MOLSITE         the program to measure (default: the release build of this checkout,
#                         built into build-release/)
#   BENCH_MOLSITE_BEFORE  a second program, measured in the same rounds of both regimes (before
#                         molsite in each round), so that "before" and "after" figures come from
#                         one run; whether its site is the same is reported. A program that
#                         rewrites the site's files in the rebuild rounds leaves them with new
#                         time stamps, which molsite's rebuild must then read back: take rebuild
#                         figures from a run without it
#   BENCH_REPEAT          rounds per regime and list (default 7); medians are reported
#   BENCH_REPEAT_LONGEST  rounds of list9989x1000 (default 3)
#   BENCH_SEED            seed of the generator (default 1)
#   BENCH_LISTS           lists to measure (default "list9989 list200x1000 list9989x1000")
#   BENCH_OPTIONS         options given to the program measured (not to the program before) in
#                         every run, split at blanks: "--archive" times the site with its archive
#   BENCH_KEEP            set to keep the temporary folder: each list's work folder and its site
set -euo pipefail
cd "$(dirname "$0")/.."
[ -n "${EPOCHREALTIME:-}" ] || { echo "bench/run.sh needs bash 5 or later (EPOCHREALTIME)"; exit 2; }
root="$(pwd)"
seed="${BENCH_SEED:-1}"
repeat="${BENCH_REPEAT:-7}"
repeat_longest="${BENCH_REPEAT_LONGEST:-3}"
lists="${BENCH_LISTS:-list9989 list200x1000 list9989x1000}"
# Two processors of the machine's, for molsite and its copy alike.
two_cores=(taskset -c 0-1)
read -r -a options <<<"${BENCH_OPTIONS:-}"

need_package() {  # need_package COMMAND PACKAGE
  if ! command -v "$1" >/dev/null 2>&1; then
    echo "installing $2"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$2" >/dev/null
  fi
}
[ -x /usr/bin/time ] || need_package /usr/bin/time time
need_package obabel openbabel
[ "$(nproc --all)" -ge 2 ] || { echo "bench/run.sh needs a machine of at least two processors"; exit 2; }

if [ -n "${BENCH_MOLSITE:-}" ]; then
  molsite="$(realpath "$BENCH_MOLSITE")"
else
  cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DMOLSITE_TESTS=OFF >/dev/null
  cmake --build build-release -j2 --target molsite >/dev/null
  molsite="$root/build-release/molsite"
fi
before=""
[ -n "${BENCH_MOLSITE_BEFORE:-}" ] && before="$(realpath "$BENCH_MOLSITE_BEFORE")"
for program in "$molsite" ${before:+"$before"}; do
  [ -x "$program" ] || { echo "not an executable program: $program"; exit 2; }
done

tmp="$(mktemp -d "${TMPDIR:-/tmp}/molsite-bench.XXXXXX")"
if [ -z "${BENCH_KEEP:-}" ]; then trap 'rm -rf "$tmp"' EXIT; else echo "keeping $tmp"; fi
times="$tmp/times.tsv"
: >"$times"
check() { python3 "$root/bench/check.py" "$@"; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
facts=()

# timed CWD REPORT COMMAND...: runs COMMAND in CWD after a sync (output in REPORT.out); sets
# `seconds` and `status`. The wall time is taken around the command alone, started from a
# subshell (about 5 ms here, mostly starting a process at all): wrapping it in /usr/bin/time and
# reading the clock with `date` added about 18 ms to every run, the same for every command, which
# weighed on the ratios of the short ones.
timed() {
  local cwd="$1" report="$2" start end
  shift 2
  sync
  status=0
  # Microseconds from bash's own clock, read without starting a process (the decimal separator
  # is the locale's).
  start="${EPOCHREALTIME/[^0-9]/}"
  (cd "$cwd" && exec "$@" </dev/null >"$report.out" 2>&1) || status=$?
  end="${EPOCHREALTIME/[^0-9]/}"
  seconds="$(awk -v us="$((end - start))" 'BEGIN { printf "%.4f", us / 1e6 }')"
}
# measured CWD REPORT COMMAND...: runs COMMAND in CWD untimed, under /usr/bin/time -v (report in
# REPORT, output in REPORT.out); sets `rss_kb`, its peak memory, and `status`.
measured() {
  local cwd="$1" report="$2"
  shift 2
  status=0
  (cd "$cwd" && /usr/bin/time -v -o "$report" "$@" </dev/null >"$report.out" 2>&1) || status=$?
  rss_kb="$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$report")"
}
record() {  # record LIST REGIME SIDE ROUND: the time of a timed round
  printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$4" "$seconds" 0 >>"$times"
}
record_memory() {  # record_memory LIST REGIME SIDE: the peak memory of a measured run
  printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$1" "$2" "$3" 0 0 "${rss_kb:-0}" >>"$times"
}
expect_success() {  # expect_success WHAT
  if [ "$status" -ne 0 ]; then
    fail "$1 exited with $status: $(tail -n 3 "$tmp/report.out" | tr '\n' ' ')"
  fi
}

# Bytes of a folder's files, and the space they take on the disk.
megabytes() {
  printf '%s (%s on disk)' "$(du -sb "$1" | awk '{ printf "%.1f MB", $1 / 1e6 }')" \
    "$(du -s --block-size=1 "$1" | awk '{ printf "%.0f MB", $1 / 1e6 }')"
}
describe() {
  echo "$1 ($("$1" --version 2>/dev/null | head -n 1 || true))"
}
echo "program:  $(describe "$molsite")"
[ -n "$before" ] && echo "before:   $(describe "$before")"
echo "obabel:   $(obabel -V)"
echo "machine:  $(nproc) cores, $(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "          (two cores: ${two_cores[*]})"
echo "seed $seed, $repeat rounds; every timed command runs after sync, inputs in the page cache"
[ "${#options[@]}" -eq 0 ] || echo "options of the program measured: ${options[*]}"

# bench_list NAME MOLECULES MIN_ATOMS MAX_ATOMS ROUNDS [first-only]: first-only times first builds
# alone, without Open Babel, and measures the rebuild's peak memory once.
bench_list() {
  local name="$1" molecules="$2" low="$3" high="$4" repeat="$5" first_only="${6:-}"
  local dir="$tmp/$name" site="$tmp/$name/HTML Files"
  local work="$dir/work" copy="$dir/copy" converted="$dir/obabel"
  echo
  echo "== $name: $molecules molecules of $low to $high atoms"
  local start_generation
  start_generation="$(date +%s)"
  python3 bench/generate.py "$work" "$molecules" "$low" "$high" "$seed"
  local inputs=()
  mapfile -t inputs < <(cd "$work" && ls gzmat/*.gzmat)
  printf '  data sets: %s in %d files; Gaussian inputs: %s (generated in %d s)\n' \
    "$(megabytes "$work/data_sets")" "$(find "$work/data_sets" -type f | wc -l)" \
    "$(megabytes "$work/gzmat")" "$(($(date +%s) - start_generation))"

  # Untimed runs of every command: the page cache is warm for all, the outputs are checked, and
  # the peak memory of a first build is measured.
  if [ -n "$before" ]; then
    rm -rf "$site"
    measured "$work" "$tmp/report" "$before" list data_sets
    expect_success "$name: the program before"
    record_memory "$name" first before
    mv "$site" "$dir/site-before"
  fi
  rm -rf "$site"
  measured "$work" "$tmp/report" "$molsite" "${options[@]}" list data_sets
  expect_success "$name: molsite"
  record_memory "$name" first after
  check site "$site" "$work" list || fail "$name: the site is incomplete or its coordinates are wrong"
  printf '  written: %s in %d files\n' "$(megabytes "$site")" "$(find "$site" -type f | wc -l)"
  if [ -n "$before" ]; then
    facts+=("$name: site of the program before and after: $(check same "$dir/site-before" "$site" || true)")
    rm -rf "$dir/site-before"
  fi
  rm -rf "$copy"
  cp -r "$site" "$copy"
  if [ -z "$first_only" ]; then
    rm -rf "$converted" && mkdir "$converted"
    measured "$work" "$tmp/report" obabel "${inputs[@]}" -oxyz -O "$converted/m.xyz" -m
    expect_success "$name: obabel"
    check obabel "$converted" "$work" || fail "$name: Open Babel did not read the same molecules"
  fi

  local k
  echo "  first build, $repeat rounds:"
  for ((k = 1; k <= repeat; k++)); do
    local line="    round $k:" cores
    for cores in all 2; do
      local on=() suffix=""
      [ "$cores" = 2 ] && on=("${two_cores[@]}") && suffix=2 && line+=" | 2 cores:"
      if [ -n "$before" ]; then
        rm -rf "$site"
        timed "$work" "$tmp/report" "${on[@]}" "$before" list data_sets
        expect_success "$name: the program before"
        record "$name" first "before$suffix" "$k"
        line+=" before $seconds s,"
      fi
      rm -rf "$site"
      timed "$work" "$tmp/report" "${on[@]}" "$molsite" "${options[@]}" list data_sets
      expect_success "$name: molsite"
      record "$name" first "after$suffix" "$k"
      line+=" molsite $seconds s,"
      rm -rf "$copy"
      timed "$dir" "$tmp/report" "${on[@]}" cp -r "$site" "$copy"
      expect_success "$name: cp -r"
      record "$name" first "cp$suffix" "$k"
      line+=" cp -r $seconds s"
    done
    if [ -z "$first_only" ]; then
      rm -rf "$converted" && mkdir "$converted"
      timed "$work" "$tmp/report" obabel "${inputs[@]}" -oxyz -O "$converted/m.xyz" -m
      expect_success "$name: obabel"
      record "$name" first obabel "$k"
      line+=" | obabel $seconds s"
    fi
    echo "$line"
  done
  rm -rf "$converted"

  if [ -n "$first_only" ]; then
    # A rebuild with nothing changed, for its peak memory.
    measured "$work" "$tmp/report" "$molsite" "${options[@]}" list data_sets
    expect_success "$name: molsite"
    record_memory "$name" rebuild after
    rm -rf "$copy"
    [ -n "${BENCH_KEEP:-}" ] || rm -rf "$dir"
    return
  fi

  # The site and its copy exist (from the last round): a rebuild changes nothing in either.
  echo "  rebuild, $repeat rounds:"
  for ((k = 1; k <= repeat; k++)); do
    local line="    round $k:" cores
    for cores in all 2; do
      local on=() suffix=""
      [ "$cores" = 2 ] && on=("${two_cores[@]}") && suffix=2 && line+=" | 2 cores:"
      if [ -n "$before" ]; then
        timed "$work" "$tmp/report" "${on[@]}" "$before" list data_sets
        expect_success "$name: the program before"
        record "$name" rebuild "before$suffix" "$k"
        line+=" before $seconds s,"
      fi
      timed "$work" "$tmp/report" "${on[@]}" "$molsite" "${options[@]}" list data_sets
      expect_success "$name: molsite"
      record "$name" rebuild "after$suffix" "$k"
      line+=" molsite $seconds s,"
      timed "$dir" "$tmp/report" "${on[@]}" cp -rT "$site" "$copy"
      expect_success "$name: cp -rT"
      record "$name" rebuild "cp$suffix" "$k"
      line+=" cp -rT $seconds s"
    done
    echo "$line"
  done
  rm -rf "$copy"

  # Which files a rebuild rewrites: none when nothing changed; after one data set changed, that
  # molecule's page, coordinate file and thumbnail, and the index page (and the catalogue files
  # next to it, should what they say of the molecule have changed).
  facts+=("$name:")
  check snapshot "$site" "$tmp/snapshot.json"
  measured "$work" "$tmp/report" "$molsite" "${options[@]}" list data_sets
  expect_success "$name: molsite"
  record_memory "$name" rebuild after
  facts+=("$(check touched "$site" "$tmp/snapshot.json")")
  local changed stem
  changed="$(cd "$work/changed" && ls)"
  changed="${changed%.kvi}"
  stem="${changed// /_}"
  mv "$work/data_sets/$changed.kvi" "$dir/original.kvi"
  cp "$work/changed/$changed.kvi" "$work/data_sets/$changed.kvi"
  check snapshot "$site" "$tmp/snapshot.json"
  measured "$work" "$tmp/report" "$molsite" "${options[@]}" list data_sets
  expect_success "$name: molsite"
  local archive=()
  [[ " ${options[*]} " == *" --archive "* ]] && archive=(list.zip)
  facts+=("$(check touched "$site" "$tmp/snapshot.json" list.html "data_molecules/${changed}_jmol.html" \
    "data_molecules/$stem.xyz" "data_molecules/$stem.svg" list_catalogue.html list.json .list.molsite-files "${archive[@]}")")
  # The rebuilt site is the site a first build of the changed list writes.
  mkdir -p "$dir/fresh/work"
  cp "$work"/*.txt "$dir/fresh/work/"
  ln -s "$work/data_sets" "$dir/fresh/work/data_sets"
  measured "$dir/fresh/work" "$tmp/report" "$molsite" "${options[@]}" list data_sets
  expect_success "$name: molsite"
  local same_site
  same_site="$(check same "$dir/fresh/HTML Files" "$site")" ||
    fail "$name: the site rebuilt after one data set changed differs from a first build: $same_site"
  facts+=("  rebuilt site after the change against a first build: $same_site")
  mv "$dir/original.kvi" "$work/data_sets/$changed.kvi"
  rm -rf "$dir/fresh"
  [ -n "${BENCH_KEEP:-}" ] || rm -rf "$dir"
}

for name in $lists; do
  case "$name" in
    list9989) bench_list list9989 9989 30 60 "$repeat" ;;
    list200x1000) bench_list list200x1000 200 1000 1000 "$repeat" ;;
    list9989x1000) bench_list list9989x1000 9989 1000 1000 "$repeat_longest" first-only ;;
    *) echo "unknown list $name"; exit 2 ;;
  esac
done

# One molecule too many: the run stops before any molecule with the message and exit status 1.
echo
dir="$tmp/list9990"
python3 bench/generate.py "$dir/work" 9990 1 1 "$seed" --records-only
mkdir -p "$dir/work/data_sets"
status=0
(cd "$dir/work" && "$molsite" list data_sets >"$dir/out" 2>&1) || status=$?
last="$(tail -n 1 "$dir/out")"
# A console message: one blank, then the message text, which has a blank of its own.
if [ "$status" -eq 1 ] && [ "$last" = "  Too many molecules: at most 9989 are allowed" ]; then
  echo "list9990: stops with \"$last\" and exit status 1"
else
  fail "list9990: exit status $status, last line \"$last\""
fi

echo
echo "== figures (seconds: medians of $repeat rounds, of $repeat_longest for list9989x1000)"
check report "$times"
echo
echo "== rebuilds (observed; PASS once unchanged files are left alone)"
printf '%s\n' "${facts[@]}"
echo
[ "$failures" -eq 0 ] && echo "bench: all checks passed" || { echo "bench: $failures checks FAILED"; exit 1; }
