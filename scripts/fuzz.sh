#!/usr/bin/env bash
# Mutation fuzzing of zelka and tobrin in the sanitizer build (ASan + UBSan):
# the parameter file, the genotype file in every layout and tobrin's input,
# seeded from the test fixtures. Inputs that crash, hang, trip a sanitizer,
# exit with a status other than 0 or 1, or end a zelka run with nan or inf
# in its fit statistics, priors or posteriors are saved in fuzz-findings/;
# the script then exits 1.
#
#   scripts/fuzz.sh [seconds per input] [more options of scripts/fuzz.py]
#
# FUZZ_BUILD_DIR names another sanitizer build directory (default
# build-sanitize, the one scripts/test.sh builds). A seed (--seed N) makes
# the mutations of each worker repeat.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
shift || true
build=${FUZZ_BUILD_DIR:-build-sanitize}
jobs=$(nproc 2>/dev/null || echo 4)

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DZT_SANITIZE=ON -DZT_TESTS=ON >/dev/null
cmake --build "$build" -j "$jobs" --target zelka tobrin >/dev/null

exec python3 scripts/fuzz.py --zelka "$build/zelka/zelka" --tobrin "$build/tobrin/tobrin" \
  --seconds "$seconds" "$@"
