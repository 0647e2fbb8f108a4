#!/usr/bin/env bash
# Start-up benchmark: builds bench_startup in a release build and runs it
# for 1 and for 2000 buttons under a private Xvfb, printing the CPU time
# and the peak memory of each run.
#
#   bench/startup.sh [build-dir] [counts...]     (default: build, 1 2000)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
counts=("$@")
((${#counts[@]})) || counts=(1 2000)
[ -f "$dir/build.ninja" ] || cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$dir" bench_startup >/dev/null

. tools/private-xvfb.sh
private_xvfb

for n in "${counts[@]}"; do
  "$dir/bin/bench_startup" "$n"
done
