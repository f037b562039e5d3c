#!/usr/bin/env bash
# The benchmark: builds zelka (Release), the pass timer em_pass and the
# set-up timer setup_time, writes the synthetic data sets once (data/ in the
# build directory, deterministic), and prints for each case the time at 1
# thread and at all threads and the speed-up, all measured in the same run:
#
#   (a) 2,000 individuals x 10,000 biallelic loci, CLASS 3, REPEAT 8
#   (b) 2,000 individuals x 50 loci with 20 alleles, CLASS 2, A1CLASS 1 2,
#       A2CLASS 1 2 (K = 4), REPEAT 40
#   (m) 2,000 individuals x 200 loci with 20 alleles, 5% of the genotypes
#       missing at random, CLASS 3, REPEAT 4; (c) the same genotypes with
#       nothing missing
#   (s) 700 individuals x 30 loci with 10 alleles, CLASS 3, REPEAT 40: many
#       repeats on small data; (s1) the same with REPEAT 1: one short fit, which
#       must not get slower with threads
#   (d) a distance run on 300 individuals x 100 loci with 10 alleles: one
#       two-class fit per individual (whole-run times)
#   (e) the set-up on 4,000 individuals x 20,000 biallelic loci, 1% of the
#       genotypes missing (320 MB of text), at all threads: setup_time's
#       seconds from the first read of the file to the E-M's codes, and
#       those of its steps, beside `wc -w` on the same file (the time to
#       read it once), and their ratio; then a whole run of one iteration
#       (REPEAT 1, TOL 1e300, CLASS 3) with its peak memory in bytes per
#       genotype. Five rounds, the set-up and wc in turn.
#
# For (a), (m) and (c), one long repeat on big data, em_pass sets the run up
# as zelka does and times the iteration itself, and at 1 thread also a bare
# likelihood pass over the same units, loci and classes: five rounds, the
# cases in turn. For (b), (s), (s1) and (d), whose repeats or fits run side
# by side, the times are those of whole runs, and each case also runs as
# many independent single-thread copies at once as there are threads: N
# times the single time over theirs is the speed-up that work with no
# sharing at all gets from this machine, the ceiling for the speed-up beside
# it (cores that share caches, memory bandwidth or a clock that drops under
# load give each copy less than one core alone gets). The three are timed
# in turn, nine rounds. Each figure is the shortest of its rounds: other work
# on the machine, and cores that run slower for a while on a shared host,
# only ever add time. GNU time gives the peak memory of case (a) in bytes per
# genotype at 1 thread and at all threads.
# Compare the ratios of one run. Not part of the tests.
#
# Usage: bench/run_bench.sh [build-dir [cases]]
#   build-dir: absolute, or relative to the directory the script is called
#   from (default: build-bench in the project root); cases: the letters of
#   the cases to run, separated by commas (default all: a,m,c,b,s,s1,d,e)
set -euo pipefail
# The build directory as an absolute path, taken before the cd to the root.
build=${1:-}
case $build in
  "") build=$(cd "$(dirname "$0")/.." && pwd)/build-bench ;;
  /*) ;;
  *) build=$(pwd)/$build ;;
esac
cd "$(dirname "$0")/.."
cases=${2:-a,m,c,b,s,s1,d,e}
threads=$(nproc 2>/dev/null || echo 4)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZT_TESTS=OFF >/dev/null
cmake --build "$build" -j "$threads" --target zelka em_pass setup_time >/dev/null
zelka=$build/zelka/zelka
em_pass=$build/zelka/em_pass
setup_time=$build/zelka/setup_time

# Peak memory needs GNU time (its -f option); other time commands have none.
gnu_time=""
if [[ -x /usr/bin/time ]] && /usr/bin/time --version 2>&1 | grep -q "GNU"; then
  gnu_time=/usr/bin/time
else
  echo "GNU time is missing (/usr/bin/time from the Debian package 'time'): peak memory is not measured." >&2
fi

data=$build/data
mkdir -p "$data"
make_data() { [[ -f $data/$1 ]] || python3 bench/make_data.py "${@:2}" > "$data/$1"; }
wanted() { [[ ,$cases, == *,$1,* ]]; }
if wanted a; then make_data a.raw 2000 10000 2 3 101; fi
if wanted b; then make_data b.raw 2000 50 20 2 202; fi
if wanted m || wanted c; then make_data m.raw 2000 200 20 3 303 0.05; make_data c.raw 2000 200 20 3 303 0; fi
if wanted s || wanted s1; then make_data s.raw 700 30 10 3 404; fi
if wanted d; then make_data d.raw 300 100 10 3 505; fi
if wanted e; then make_data e.raw 4000 20000 2 3 606 0.01; fi

python3 - "$zelka" "$em_pass" "$threads" "$gnu_time" "$setup_time" "$cases" "$data" <<'PY'
import os, re, subprocess, sys, time

zelka, em_pass, threads, gnu_time, setup_time = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4], sys.argv[5]
cases = set(sys.argv[6].split(","))
os.chdir(sys.argv[7])

def env(n):
    return dict(os.environ, OMP_NUM_THREADS=str(n))

def run(params, n):
    """Runs zelka on n threads; returns the wall time in seconds and the
    total number of E-M iterations (from the VERBOSE2 repeat lines)."""
    start = time.perf_counter()
    p = subprocess.run([zelka], input=params.encode(), stdout=subprocess.PIPE,
                       stderr=subprocess.DEVNULL, env=env(n))
    seconds = time.perf_counter() - start
    iters = sum(int(m) for m in re.findall(r"\nk:bench:\t\d+\t(\d+)\t", p.stdout.decode()))
    return seconds, iters

def peak_rss(params, n):
    """Peak resident memory of one run on n threads, in bytes (GNU time)."""
    r = subprocess.run([gnu_time, "-f", "%M", zelka], input=params.encode(),
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env(n))
    return int(r.stderr.decode().strip().splitlines()[-1]) * 1024

def params(datafile, classes, allele, repeats):
    return "bench\nDATAFILE %s %s %s REPEAT %d VERBOSE2 TAG bench RAND 4711 " % (
        datafile, classes, allele, repeats)

def em_pass_times(datafile, allele, passes, n):
    """em_pass on n threads: seconds per full iteration and per bare
    likelihood pass."""
    text = "bench\nDATAFILE %s CLASS 3 %s RAND 4711\n" % (datafile, allele)
    r = subprocess.run([em_pass, str(passes)], input=text.encode(), stdout=subprocess.PIPE, env=env(n))
    it, bare, _ = (float(x) for x in r.stdout.decode().split())
    return it, bare

def side_by_side_runs(text, copies):
    """The wall time of `copies` runs on 1 thread each, started together:
    what the machine gives fully independent work on all its cores."""
    start = time.perf_counter()
    procs = [subprocess.Popen([zelka], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, env=env(1)) for _ in range(copies)]
    for p in procs:
        p.stdin.write(text.encode())
        p.stdin.close()
    for p in procs:
        p.wait()
    return time.perf_counter() - start

def whole_runs(text, rounds=9):
    """The shortest wall times of a run on 1 thread, of one on all threads
    and of `threads` single-thread runs at once, taken in turn round by
    round, so that a change in the machine's speed during the measurement
    falls on all three alike."""
    t1, tn, tc = [], [], []
    for _ in range(rounds):
        t1.append(run(text, 1)[0])
        tn.append(run(text, threads)[0])
        tc.append(side_by_side_runs(text, threads))
    return min(t1), min(tn), min(tc)

print("threads: 1 and %d" % threads)

# One long repeat on big data: the iteration itself, timed by em_pass, on
# 1 thread and on all, the cases in turn, five rounds; the shortest times
# compared.
single_cases = [case for case in [
    ("a", "a.raw", "ALLELE 4", 2000, 10000, 5, "biallelic"),
    ("m", "m.raw", "ALLELE 22", 2000, 200, 20, "20 alleles, 5% missing"),
    ("c", "c.raw", "ALLELE 22", 2000, 200, 20, "20 alleles, nothing missing")] if case[0] in cases]
times = {case[0]: ([], [], []) for case in single_cases}
for _ in range(5):
    for name, datafile, allele, n, loci, passes, what in single_cases:
        it1, bare1 = em_pass_times(datafile, allele, passes, 1)
        itn, _ = em_pass_times(datafile, allele, passes, threads)
        for series, value in zip(times[name], (it1, bare1, itn)):
            series.append(value)
single = {}
for name, datafile, allele, n, loci, passes, what in single_cases:
    it1, bare1, itn = (min(series) for series in times[name])
    single[name] = it1
    print("(%s) %d x %d, %s, CLASS 3: per iteration %.5f s at 1 thread (%.2f ns per unit x locus x class), "
          "%.5f s at %d threads: speed-up %.2f; at 1 thread an iteration is %.2f bare likelihood passes"
          % (name, n, loci, what, it1, it1 / (n * loci * 3) * 1e9, itn, threads, it1 / itn, it1 / bare1))
if "m" in single and "c" in single:
    print("missing data: (m) / (c) per iteration at 1 thread: %.2f" % (single["m"] / single["c"]))

# Many repeats on small data, and the distance run: whole runs.
for name, text, what in [
        ("b", params("b.raw", "CLASS 2 A1CLASS 1 2 A2CLASS 1 2", "ALLELE 22", 40) + "TOL 0.0001\n",
         "2000 x 50, K = 4, REPEAT 40"),
        ("s", params("s.raw", "CLASS 3", "ALLELE 12", 40) + "TOL 0.0001\n", "700 x 30, CLASS 3, REPEAT 40"),
        ("s1", params("s.raw", "CLASS 3", "ALLELE 12", 1) + "TOL 0.0001\n", "700 x 30, CLASS 3, REPEAT 1"),
        ("d", "bench\nDATAFILE d.raw ALLELE 12 DISTANCE TAG bench RAND 4711\n", "distance run, 300 x 100")]:
    if name not in cases:
        continue
    t1, tn, tc = whole_runs(text)
    print("(%s) %s: whole run %.3f s at 1 thread, %.3f s at %d threads: speed-up %.2f; "
          "%d runs on 1 thread each at once: %.2f"
          % (name, what, t1, tn, threads, t1 / tn, threads, threads * t1 / tc))

if gnu_time and "a" in cases:
    base = params("a.raw", "CLASS 3", "ALLELE 4", 8) + "TOL 0.0001\n"
    for n in (1, threads):
        mem = peak_rss(base, n)
        print("(a) peak memory at %d thread%s: %.1f MB = %.1f bytes per genotype"
              % (n, "" if n == 1 else "s", mem / 1e6, mem / (2000 * 10000)))

# The set-up beside one read of the file, five rounds in turn; then a run
# of one iteration, with its peak memory.
if "e" in cases:
    n, loci = 4000, 20000
    text = params("e.raw", "CLASS 3", "ALLELE 4", 1) + "TOL 1e300\n"
    setups, words = [], []
    for _ in range(5):
        r = subprocess.run([setup_time], input=text.encode(), stdout=subprocess.PIPE, env=env(threads))
        setups.append([float(x) for x in r.stdout.decode().split()])
        start = time.perf_counter()
        subprocess.run(["wc", "-w", "e.raw"], stdout=subprocess.DEVNULL)
        words.append(time.perf_counter() - start)
    setup = min(setups)  # the round with the shortest whole set-up
    wc = min(words)
    print("(e) %d x %d biallelic, 1%% missing: set-up %.3f s at %d threads (count %.3f, storage %.3f, load %.3f, "
          "coding %.3f, E-M codes %.3f), wc -w %.3f s: set-up / wc -w %.2f"
          % (n, loci, setup[0], threads, setup[1], setup[2], setup[3], setup[4], setup[5], wc, setup[0] / wc))
    whole = min(run(text, threads)[0] for _ in range(3))
    line = "(e) one iteration: whole run %.3f s at %d threads" % (whole, threads)
    if gnu_time:
        mem = peak_rss(text, threads)
        line += ", peak memory %.1f MB = %.2f bytes per genotype" % (mem / 1e6, mem / (n * loci))
    print(line)
PY
