#!/usr/bin/env bash
# Runs the fuzz targets of tests/fuzz, each for SECONDS (default 60), from
# its seeds in tests/fuzz/corpus/<target>; what a run learns is kept in
# build/fuzz/corpus/<target>, what crashes in build/fuzz/crashes/. Builds the
# fuzz build first (clang and libFuzzer, see scripts/setup.sh).
#   scripts/fuzz.sh [--no-build | --test] [SECONDS] [TARGET ...]
# --test (the test command, a few seconds per target) neither builds nor
# reads or keeps the learned corpus: it starts from the seeds every time, so
# its length does not grow with the corpus.
set -euo pipefail
cd "$(dirname "$0")/.."

build=1
brief=0
case "${1:-}" in
  --no-build) build=0; shift ;;
  --test) build=0; brief=1; shift ;;
esac
seconds=${1:-60}
[[ $# -gt 0 ]] && shift
FUZZ_DIR=${LUMETRA_FUZZ_BUILD:-build/fuzz}

if ((build)); then
  if ! command -v clang++ >/dev/null; then
    echo "fuzz.sh: clang++ is missing (scripts/setup.sh installs it)" >&2
    exit 1
  fi
  if [[ ! -f "$FUZZ_DIR/build.ninja" ]]; then
    cmake -S tests/fuzz -B "$FUZZ_DIR" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo
  fi
  cmake --build "$FUZZ_DIR" -j "$(nproc)"
fi

targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  for source in tests/fuzz/*_fuzz.cpp; do
    name=$(basename "$source" _fuzz.cpp)
    targets+=("$name")
  done
fi

# No target fetches anything. Still, a loop over mutated input gets a network
# namespace with nothing but loopback when the system allows one.
isolate=()
if unshare -rn true 2>/dev/null; then
  isolate=(unshare -rn)
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
status=0
for t in "${targets[@]}"; do
  binary="$FUZZ_DIR/fuzz_$t"
  if [[ ! -x "$binary" ]]; then
    echo "fuzz.sh: $binary is not built" >&2
    status=1
    continue
  fi
  corpus="$FUZZ_DIR/corpus/$t"
  if ((brief)); then
    corpus=$(mktemp -d)
  fi
  mkdir -p "$corpus" "$FUZZ_DIR/crashes"
  echo "== $t (${seconds} s)"
  if ! "${isolate[@]}" "$binary" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$FUZZ_DIR/crashes/$t-" "$corpus" "tests/fuzz/corpus/$t"; then
    status=1
  fi
  if ((brief)); then
    rm -rf "$corpus"
  fi
done
exit $status
