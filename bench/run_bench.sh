#!/usr/bin/env bash
# The E-M benchmark: builds zelka (Release), writes the synthetic data sets
# once (bench/data/, deterministic), and prints for each case the time of
# one E-M iteration in nanoseconds per unit x locus x class, and the peak
# memory of the run in bytes per genotype (individual x locus).
#
#   (a) 2,000 individuals x 10,000 biallelic loci, CLASS 3
#   (b) 2,000 individuals x 50 loci with 20 alleles, CLASS 2, A1CLASS 1 2,
#       A2CLASS 1 2 (K = 4)
#
# The time per iteration is the difference between a run that iterates to
# convergence and one that stops after the first iteration of each repeat,
# divided by the difference in iterations, so reading the data, the random
# starts and the report cancel out. Not part of the tests.
#
# Usage: bench/run_bench.sh [build-dir]     (default: build-bench)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZT_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 4)" --target zelka >/dev/null
zelka=$(pwd)/$build/zelka/zelka

mkdir -p bench/data
[[ -f bench/data/a.raw ]] || python3 bench/make_data.py 2000 10000 2 3 101 > bench/data/a.raw
[[ -f bench/data/b.raw ]] || python3 bench/make_data.py 2000 50 20 2 202 > bench/data/b.raw

python3 - "$zelka" <<'PY'
import os, re, subprocess, sys, time

zelka = sys.argv[1]
os.chdir("bench/data")

def run(params):
    """Runs zelka on a parameter text; returns the wall time in seconds and
    the total number of E-M iterations (from the VERBOSE2 repeat lines)."""
    start = time.perf_counter()
    p = subprocess.Popen([zelka], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL)
    out, _ = p.communicate(params.encode())
    seconds = time.perf_counter() - start
    text = out.decode()
    iters = sum(int(m) for m in re.findall(r"\nk:bench:\t\d+\t(\d+)\t", text))
    return seconds, iters

def peak_rss(params):
    """Peak resident memory of one run, in bytes (GNU time)."""
    r = subprocess.run(["/usr/bin/time", "-f", "%M", zelka], input=params.encode(),
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    return int(r.stderr.decode().strip().splitlines()[-1]) * 1024

cases = [
    ("a", "a.raw", "CLASS 3", 2000, 10000, 3, 8, "ALLELE 4"),
    ("b", "b.raw", "CLASS 2 A1CLASS 1 2 A2CLASS 1 2", 2000, 50, 4, 40, "ALLELE 22"),
]
for name, datafile, classes, n, loci, K, repeats, allele in cases:
    base = "bench\nDATAFILE %s %s %s REPEAT %d VERBOSE2 TAG bench RAND 4711 " % (
        datafile, classes, allele, repeats)
    # The faster of two runs of each kind.
    full_s, full_it = min(run(base + "TOL 0.0001\n") for _ in range(2))
    one_s, one_it = min(run(base + "TOL 1e300\n") for _ in range(2))
    ns = (full_s - one_s) / (full_it - one_it) / (n * loci * K) * 1e9
    mem = peak_rss(base + "TOL 0.0001\n")
    print("(%s) %d x %d, K = %d: %d iterations, %.3f s per iteration, "
          "%.2f ns per unit x locus x class; peak memory %.1f MB = %.1f bytes per genotype"
          % (name, n, loci, K, full_it, (full_s - one_s) / (full_it - one_it), ns,
             mem / 1e6, mem / (n * loci)))
PY
