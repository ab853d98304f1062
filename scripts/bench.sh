#!/usr/bin/env bash
# Builds and runs one benchmark executable: scripts/bench.sh encodings
# Further arguments go to Google Benchmark (for example --benchmark_filter=Iconv).
set -euo pipefail
cd "$(dirname "$0")/.."
# Benchmarks serve their pages from this machine and never reach beyond it.
export LUMETRA_LOOPBACK_ONLY=1
name=${1:?usage: scripts/bench.sh NAME [benchmark options]}
shift
# ticker-cpu: CPU share of scrolling bars on a virtual display.
[[ "$name" == ticker-cpu ]] && { scripts/setup.sh; exec scripts/ticker_cpu.sh "$@"; }
# program-cpu: the real program on a virtual display (program and X server
# CPU share, resident memory, start to first headline, a long patrol round),
# in a network namespace where only loopback exists.
if [[ "$name" == program-cpu ]]; then
  scripts/setup.sh
  BUILD_DIR=${BUILD_DIR:-build}
  [[ -f "$BUILD_DIR/build.ninja" ]] || cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build "$BUILD_DIR" -j "$(nproc)" --target lumetra bench_program >/dev/null
  echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
  exec unshare -rn sh -c 'ip link set lo up && exec "$0" "$@"' "$BUILD_DIR/bench/bench_program" "$@"
fi
scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
[[ -f "$BUILD_DIR/build.ninja" ]] || cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" -j "$(nproc)" --target "bench_$name"
exec "$BUILD_DIR/bench/bench_$name" "$@"
