#!/usr/bin/env bash
# Builds everything and runs the whole test suite twice: once in the Release
# build, once with AddressSanitizer and UndefinedBehaviorSanitizer (with
# threads); runs the tests of zelka's threads (the E-M's and the set-up's)
# in a ThreadSanitizer build; then fuzzes the sanitizer build for 30 seconds
# per input.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-tools.sh with-tests

jobs=$(nproc 2>/dev/null || echo 4)

echo "== Release build and tests"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZT_TESTS=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== Sanitizer build and tests (ASan + UBSan)"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DZT_SANITIZE=ON -DZT_TESTS=ON >/dev/null
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 OMP_NUM_THREADS=4 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

echo "== ThreadSanitizer build and the tests of zelka's threads"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZT_TSAN=ON -DZT_TESTS=ON >/dev/null
cmake --build build-tsan -j "$jobs" --target zelka zelka_tests
TSAN_OPTIONS=halt_on_error=1 OMP_NUM_THREADS=4 \
  build-tsan/tests/zelka/zelka_tests --gtest_filter='Crew.*:GenotypeData.SplitSetUpGivesWhatOneThreadGives:EndToEnd.SameOutputOnOneAndFourThreads'

echo "== Fuzzing the sanitizer build (30 s per input)"
scripts/fuzz.sh 30
