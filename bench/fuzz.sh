#!/usr/bin/env bash
# Fuzzes the readers of outside input with libFuzzer + AddressSanitizer +
# UndefinedBehaviorSanitizer (clang, build/fuzz).
#
#   bench/fuzz.sh TARGET SECONDS    fuzz one target, e.g. bench/fuzz.sh list_file 300
#   bench/fuzz.sh all SECONDS       each target in turn, SECONDS each
#
# Targets are the fuzz/<target>_fuzz.cpp files. Each run starts from the seed corpus
# tests/fuzz_corpus/<target>/ and keeps what it finds in build/fuzz/corpus/<target>/;
# a crashing input lands in build/fuzz/artifacts/<target>/. Add such an input to the
# seed corpus once its fault is fixed, so the test run replays it from then on.
# One process per target: the machine is shared.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -ne 2 ]; then
  echo "usage: bench/fuzz.sh TARGET|all SECONDS" >&2
  exit 2
fi
target="$1"
seconds="$2"

targets=()
if [ "$target" = all ]; then
  for source in fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" _fuzz.cpp)"); done
else
  if [ ! -f "fuzz/${target}_fuzz.cpp" ]; then
    echo "bench/fuzz.sh: no fuzz target '$target' (fuzz/*_fuzz.cpp)" >&2
    exit 2
  fi
  targets=("$target")
fi

scripts/setup-deps
cmake --preset fuzz >/dev/null
cmake --build build/fuzz -j2 --target "${targets[@]/#/fuzz_}"

export QT_QPA_PLATFORM=offscreen
export LC_ALL=C.UTF-8
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
status=0
for t in "${targets[@]}"; do
  corpus="build/fuzz/corpus/$t"
  artifacts="build/fuzz/artifacts/$t"
  mkdir -p "$corpus" "$artifacts"
  echo "bench/fuzz.sh: fuzzing $t for ${seconds}s" >&2
  if ! "build/fuzz/bin/fuzz_$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" "tests/fuzz_corpus/$t"; then
    echo "bench/fuzz.sh: $t found a fault; the input is in $artifacts/" >&2
    status=1
  fi
done
exit $status
