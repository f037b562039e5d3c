#!/usr/bin/env bash
# Builds the programs and runs them on the bundled example.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-tools.sh

jobs=$(nproc 2>/dev/null || echo 4)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZT_TESTS=OFF >/dev/null
cmake --build build -j "$jobs" --target zelka tobrin >/dev/null
echo "Built build/zelka/zelka and build/tobrin/tobrin."
