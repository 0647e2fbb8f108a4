#!/usr/bin/env bash
# Column-list benchmark: appends 10,000 and 100,000 rows of three columns
# while frozen, sorts, thaws, draws and scrolls page by page, on this
# toolkit and, when their development packages are present (the script
# offers to install them), on FLTK's Fl_Browser and Motif's XmList, all
# under a private Xvfb.  It prints each step's time; it asserts nothing.
#
#   bench/clist.sh [build-dir] [row counts...]   (default: build, 10000 100000)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
counts=("$@")
((${#counts[@]})) || counts=(10000 100000)

. bench/peers.sh
install_peer_packages || true

[ -f "$dir/build.ninja" ] || cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake "$dir" >/dev/null
targets=(clist_workload)
known=$(ninja -C "$dir" -t targets all)
for peer in clist_workload_fltk clist_workload_motif; do
  grep -q "^$peer:" <<<"$known" && targets+=("$peer")
done
ninja -C "$dir" "${targets[@]}" >/dev/null

. tools/private-xvfb.sh
private_xvfb

# A peer whose list grows worse than linearly may take very long at the
# larger counts; each run gets ten minutes.
for n in "${counts[@]}"; do
  for program in "${targets[@]}"; do
    timeout 600 "$dir/bin/$program" "$n" || echo "$program $n rows: stopped after 10 minutes"
  done
done
