#!/usr/bin/env bash
# Whole-program speed of glificatore against base64, side by side in one run.
# On the same random file, in the same folder: glificatore encodes it and
# decodes the result through pilot files; base64 encodes it, base64 -d decodes
# that, cat copies it. Every output goes to a file in the folder, on the same
# file system, for every side alike. Each round runs every side once, in
# turn, and the rounds are repeated; the medians are reported.
#
# Page cache: the inputs are read once before the rounds, so every side reads
# from memory (warm), and pending writes are flushed with sync before each
# timed command, so no side pays for the writeback of another's output.
#
# Prints, for elapsed and processor time (user plus system) each, MB/s of
# source bytes and the ratio to base64 encoding, then the targets' ratios,
# then the peak resident sizes of the codec on this file and on a 1 MB file.
#
#   bench/glificatore_velocita.sh [build folder] [megabytes] [rounds]
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
mb="${2:-100}"
rounds="${3:-5}"
bin="$build/bin/glificatore"
[ -x "$bin" ] || { echo "no program at $bin" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (apt-get install time)" >&2; exit 2; }
[ "$rounds" -ge 3 ] || { echo "at least 3 rounds" >&2; exit 2; }
# The folder is beside the build, so that every side writes to the same disk
# the project lives on (not to a memory file system that /tmp may be).
work="$(mktemp -d "$build/velocita.XXXXXX")"
trap 'rm -rf "$work"' EXIT
cd "$work"

now() { date +%s%N; }
# timed NAME COMMAND...: runs the command after a sync, appends its elapsed
# nanoseconds, its processor nanoseconds and its peak resident kB to the
# files NAME.ns, NAME.cpu and NAME.kb.
timed() {
  local name="$1" t0 t1
  shift
  sync
  t0=$(now)
  /usr/bin/time -f "%U %S %M" -o time.out "$@"
  t1=$(now)
  echo $((t1 - t0)) >>"$name.ns"
  awk '{ printf "%.0f\n", ($1 + $2) * 1e9 }' time.out >>"$name.cpu"
  awk '{ print $3 }' time.out >>"$name.kb"
}
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

printf '1\n"dati.bin"\n' >encode.ini
printf '0\n"dati.bin.txt" ".bin"\n' >decode.ini

# One encoding and one decoding of dati.bin through the program.
round_trip() {
  rm -f dati.bin.txt dati.bin.txt.bin2345
  cp encode.ini glificatoreini.txt
  timed "$1-enc" sh -c "printf '1\n5\n\n' | '$bin' > enc.out"
  rm glificatoreini.txt
  cp decode.ini glificatoreinu.txt
  timed "$1-dec" sh -c "printf '5\n\n' | '$bin' > dec.out"
  rm glificatoreinu.txt
  cmp -s dati.bin dati.bin.txt.bin2345 || { echo "round trip differs" >&2; exit 1; }
}

head -c $((1 << 20)) /dev/urandom >dati.bin
round_trip small

head -c $((mb << 20)) /dev/urandom >dati.bin
base64 dati.bin >dati.b64
cat dati.bin dati.b64 >/dev/null # warm: both inputs in the page cache
for _ in $(seq "$rounds"); do
  round_trip codec
  rm -f dati.b64.out dati.back dati.copy
  timed b64 sh -c "base64 dati.bin > dati.b64.out"
  timed b64d sh -c "base64 -d dati.b64 > dati.back"
  timed cat sh -c "cat dati.bin > dati.copy"
  cmp -s dati.bin dati.back || { echo "base64 round trip differs" >&2; exit 1; }
done

bytes=$((mb << 20))
rate() { awk -v b="$bytes" -v ns="$1" 'BEGIN { printf "%8.1f", b / 1048576 / (ns / 1e9) }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%5.2f", b / a }'; }

echo "source: $mb MB of random bytes; medians of $rounds rounds; MB/s of source bytes"
echo "ratio = speed / speed of base64 encoding"
echo "                        elapsed time              processor time"
line() {
  local ns cpu
  ns=$(median "$2.ns")
  cpu=$(median "$2.cpu")
  printf '%-20s %s MB/s  ratio %s    %s MB/s  ratio %s\n' "$1" "$(rate "$ns")" \
    "$(ratio "$ns" "$(median b64.ns)")" "$(rate "$cpu")" "$(ratio "$cpu" "$(median b64.cpu)")"
}
line "glificatore encode" codec-enc
line "glificatore decode" codec-dec
line "base64" b64
line "base64 -d" b64d
line "cat" cat
echo "targets                 elapsed   processor"
target() {
  printf '%-22s %6s    %6s   (at least %s)\n' "$1" "$(ratio "$(median "$2.ns")" "$(median "$3.ns")")" \
    "$(ratio "$(median "$2.cpu")" "$(median "$3.cpu")")" "$4"
}
target "encode / base64" codec-enc b64 1.5
target "decode / base64" codec-dec b64 1.0
target "decode / base64 -d" codec-dec b64d 2.0
echo "peak resident size, kB: encode $(median codec-enc.kb) (1 MB: $(median small-enc.kb))," \
  "decode $(median codec-dec.kb) (1 MB: $(median small-dec.kb))"
