#!/usr/bin/env bash
# Start-up, redraw and resize, side by side with other toolkits: builds the
# toolkit's bench_startup and its peers (bench/peers: Motif, FLTK and raw
# Xlib as the floor; their development packages are installed with apt-get
# when missing) in a release build, and runs each program in turn, one run
# of each after another, under one private Xvfb large enough for every
# button to be exposed.  Prints per scenario, count and program the median
# CPU time, wall time and peak memory, and the toolkit's ratio to each peer.
#
#   bench/startup.sh [-r runs] [build-dir] [counts...]
#                                    (default: 15 runs, build, 1 500 2000 8000)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=15
if [ "${1:-}" = -r ]; then runs=$2; shift 2; fi
dir=${1:-build}
shift || true
counts=("$@")
((${#counts[@]})) || counts=(1 500 2000 8000)

. bench/peers.sh
install_peer_packages

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
programs=(bench_startup bench_startup_motif bench_startup_fltk bench_startup_xlib)
ninja -C "$dir" "${programs[@]}" >/dev/null

. tools/private-xvfb.sh
private_xvfb 3400x5200x24

results=$(mktemp)
trap 'rm -f "$results"' EXIT
for scenario in startup redraw resize; do
  for n in "${counts[@]}"; do
    for ((run = 0; run < runs; run++)); do
      for p in "${programs[@]}"; do
        line=$("$dir/bin/$p" "$n" "$scenario")
        # buttons N SCENARIO: cpu C s (user U, system S), wall W s, peak rss M KiB
        set -- $line
        name=${p#bench_startup_}
        [ "$name" != bench_startup ] || name=rux+
        echo "$scenario $n $name $5 ${12} ${16}" >>"$results"
      done
    done
  done
done

# Medians per scenario, count and program, then the toolkit's ratios.
sort -k1,1 -k2,2n -k3,3 "$results" | awk -v runs="$runs" '
  function median(list,   n, a, i, j, t) {
    n = split(list, a, " ")
    for (i = 2; i <= n; i++) { t = a[i] + 0; for (j = i - 1; j >= 1 && a[j] + 0 > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  { key = $1 " " $2 " " $3; cpu[key] = cpu[key] " " $4; wall[key] = wall[key] " " $5; rss[key] = rss[key] " " $6
    if (!(key in seen)) { seen[key] = 1; order[++keys] = key } }
  END {
    printf "%-8s %6s %-16s %10s %10s %10s   (medians of %d runs)\n", "scenario", "n", "program", "cpu s", "wall s", "peak KiB", runs
    for (k = 1; k <= keys; k++) {
      split(order[k], f, " ")
      c[order[k]] = median(cpu[order[k]]); w[order[k]] = median(wall[order[k]]); m[order[k]] = median(rss[order[k]])
      printf "%-8s %6s %-16s %10.4f %10.4f %10d\n", f[1], f[2], f[3], c[order[k]], w[order[k]], m[order[k]]
    }
    print ""
    printf "%-8s %6s %-16s %10s %10s %10s   (toolkit / peer)\n", "scenario", "n", "peer", "cpu", "wall", "memory"
    for (k = 1; k <= keys; k++) {
      split(order[k], f, " ")
      if (f[3] == "rux+") continue
      ours = f[1] " " f[2] " rux+"
      if (!(ours in c) || c[order[k]] == 0 || w[order[k]] == 0 || m[order[k]] == 0) continue
      printf "%-8s %6s %-16s %10.2f %10.2f %10.2f\n", f[1], f[2], f[3], c[ours] / c[order[k]], w[ours] / w[order[k]], m[ours] / m[order[k]]
    }
  }'
