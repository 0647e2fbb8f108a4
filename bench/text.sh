#!/usr/bin/env bash
# Text benchmark: builds the Rux+ text program and, when their development
# files are there (installed here when missing), the FLTK and Motif peers in
# a release build, and runs each for every size under a private Xvfb:
# insert the text, scroll through it a page at a time, type 1000
# characters in the middle.  Prints milliseconds per step; asserts nothing.
#
#   bench/text.sh [build-dir] [lines...]     (default: build, 2000 5000 10000 20000)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
sizes=("$@")
((${#sizes[@]})) || sizes=(2000 5000 10000 20000)

. bench/peers.sh
install_peer_packages

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
programs=(bench_text_rux)
targets=$(ninja -C "$dir" -t targets all)
for peer in bench_text_fltk bench_text_motif; do
  grep -q "^$peer:" <<<"$targets" && programs+=("$peer")
done
ninja -C "$dir" "${programs[@]}" >/dev/null

. tools/private-xvfb.sh
private_xvfb

for n in "${sizes[@]}"; do
  for program in "${programs[@]}"; do
    "$dir/bin/$program" "$n"
  done
done
