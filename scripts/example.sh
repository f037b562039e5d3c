#!/usr/bin/env bash
# Builds the programs and runs them on the bundled example: zelka fits three
# populations and their hybrids (examples/zelka), then tobrin compares the
# classes zelka found with the populations the individuals were sampled
# from. The reports are printed and kept in build/example/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-tools.sh

jobs=$(nproc 2>/dev/null || echo 4)
# The test suite is configured too when GoogleTest is there (only the two
# programs are built here), so build/ stays usable for scripts/test.sh.
tests=ON
[[ -f /usr/include/gtest/gtest.h ]] || tests=OFF
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZT_TESTS=$tests >/dev/null
cmake --build build -j "$jobs" --target zelka tobrin >/dev/null

root=$(pwd)
out=$root/build/example
mkdir -p "$out"

echo "== zelka < examples/zelka/example.par" >&2
(cd examples/zelka && "$root/build/zelka/zelka" < example.par) | tee "$out/zelka-report.txt"

# One tobrin record per individual and solution: the sampling population,
# named by the first letter of the ID (N, S, W, H for the hybrids), and the
# class zelka estimated (the third field of each I: line).
awk -F'\t' '/^I:/ {
    pop = substr($2, 1, 1)
    code = (pop == "N") ? 1 : (pop == "S") ? 2 : (pop == "W") ? 3 : 4
    sampled = sampled "sampled " code "\n"
    fitted = fitted "zelka " $3 "\n"
} END { printf "%s%s", sampled, fitted }' "$out/zelka-report.txt" > "$out/solutions.txt"

echo >&2
echo "== tobrin < build/example/solutions.txt" >&2
"$root/build/tobrin/tobrin" < "$out/solutions.txt" | tee "$out/tobrin-report.txt"
