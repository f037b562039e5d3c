#!/usr/bin/env bash
# The long form of the test of runs that the machine refuses something: in
# the Release build, every allocation of a many-repeats run and of a
# distance run made to fail in turn (on any thread, and on the threads
# other than the main one), on 8 and on 64 threads; with the runs whose
# threads cannot start, whose address space is tight, and whose report
# cannot be written. Each run must end with the report of a run on one
# thread or with the one line of the memory error. About a minute.
#
#   scripts/fault_sweep.sh [build dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jobs=$(nproc 2>/dev/null || echo 4)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZT_TESTS=ON >/dev/null
cmake --build "$build" -j "$jobs" --target zelka zelka_tests fail_new >/dev/null
ZT_FAULT_SWEEP=all exec "$build/tests/zelka/zelka_tests" --gtest_filter='Refused.*'
