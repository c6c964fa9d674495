#!/usr/bin/env bash
# Whole-program speed of glificatore: encodes and then decodes a random file
# through the real program, driven by a pilot file, and in the same run times
# base64, base64 -d and cat on the same file. Prints MB/s of source bytes,
# the ratios against base64 encoding, and the peak resident size of the
# codec's runs next to that of a 1 MB round trip.
#
#   bench/glificatore_velocita.sh [build folder] [megabytes]
set -euo pipefail
build="$(cd "${1:-build-release}" && pwd)"
mb="${2:-100}"
bin="$build/bin/glificatore"
[ -x "$bin" ] || { echo "no program at $bin" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

now() { date +%s%N; }
# Runs a command and prints its elapsed nanoseconds. Its processor time
# (user plus system, seconds) and peak resident size (kB) go to the file named
# by $rss; the machine may be shared, so both clocks are reported.
timed() {
  local t0 t1
  t0=$(now)
  /usr/bin/time -f "%U %S %M" -o "$rss" "$@"
  t1=$(now)
  echo $((t1 - t0))
}
rss="$work/rss"
cpu() { awk '{ printf "%.0f", ($1 + $2) * 1e9 }' "$rss"; }
peak() { awk '{ print $3 }' "$rss"; }

# One encoding and one decoding of dati.bin; sets enc_ns, dec_ns, enc_kb, dec_kb.
round_trip() {
  rm -f glificatoreini.txt glificatoreinu.txt dati.bin.txt dati.bin.txt.bin2345
  printf '1\n"dati.bin"\n' > glificatoreini.txt
  enc_ns=$(timed sh -c "printf '1\n5\n\n' | '$bin' > enc.out")
  enc_kb=$(peak); enc_cpu=$(cpu)
  rm glificatoreini.txt
  printf '0\n"dati.bin.txt" ".bin"\n' > glificatoreinu.txt
  dec_ns=$(timed sh -c "printf '5\n\n' | '$bin' > dec.out")
  dec_kb=$(peak); dec_cpu=$(cpu)
  cmp -s dati.bin dati.bin.txt.bin2345 || { echo "round trip differs" >&2; exit 1; }
}

head -c $((1 << 20)) /dev/urandom > dati.bin
round_trip
small_enc_kb=$enc_kb
small_dec_kb=$dec_kb

head -c $((mb << 20)) /dev/urandom > dati.bin
round_trip
b64_ns=$(timed sh -c "base64 dati.bin > dati.b64"); b64_cpu=$(cpu)
b64d_ns=$(timed sh -c "base64 -d dati.b64 > dati.back"); b64d_cpu=$(cpu)
cat_ns=$(timed sh -c "cat dati.bin > dati.copy"); cat_cpu=$(cpu)

bytes=$((mb << 20))
rate() { awk -v b="$bytes" -v ns="$1" 'BEGIN { printf "%8.1f", b / 1048576 / (ns / 1e9) }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%5.2f", b / a }'; }

echo "source: $mb MB of random bytes; MB/s of source bytes; ratio = speed / base64 encoding speed"
echo "                    elapsed time           processor time"
line() {
  printf '%-18s %s MB/s  ratio %s    %s MB/s  ratio %s\n' "$1" "$(rate "$2")" "$(ratio "$2" "$b64_ns")" \
    "$(rate "$3")" "$(ratio "$3" "$b64_cpu")"
}
line "glificatore encode" "$enc_ns" "$enc_cpu"
line "glificatore decode" "$dec_ns" "$dec_cpu"
line "base64" "$b64_ns" "$b64_cpu"
line "base64 -d" "$b64d_ns" "$b64d_cpu"
line "cat" "$cat_ns" "$cat_cpu"
echo "peak resident size, kB: encode $enc_kb (1 MB: $small_enc_kb), decode $dec_kb (1 MB: $small_dec_kb)"
