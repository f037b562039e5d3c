#!/usr/bin/env python3
"""Process-level mutation fuzzer of zelka and tobrin (sanitizer build).

Three inputs are fuzzed, each for a given time: the parameter file, the
genotype file (in every layout, with a fixed parameter file per seed) and
tobrin's input. Seeds come from the test fixtures. Every input that crashes,
hangs, trips a sanitizer, exits with a status other than 0 or 1, or exits 0
with nan or inf in zelka's fit statistics, priors or posteriors is saved in
the findings folder with a note on how to run it again.

Runs are parallel (one worker per job, each with its own random stream
drawn from the printed seed) and capped in memory through the sanitizer's
allocator (largest allocation and resident size), since AddressSanitizer
needs a large virtual address space. A request that reaches that cap while
staying below the machine's physical memory is the fuzzer's limit, not a
fault of the program, and is only counted.
"""

import argparse
import hashlib
import multiprocessing
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
E2E = os.path.join(ROOT, "tests", "zelka", "data", "e2e")
SETUP = os.path.join(ROOT, "tests", "zelka", "data", "setup")
TOBRIN_TESTS = os.path.join(ROOT, "tests", "tobrin")

MAX_INPUT = 16 * 1024
KEYWORDS = [
    "STRUCTURE", "HEADER", "HAPLOID", "HWD", "ENTROPY", "LOCINFO", "CSLOCINFO", "FIX2CLASS", "GROUP", "MIN",
    "VERBOSE1", "VERBOSE2", "VERBOSE3", "DEBUG", "DISTANCE", "PHENO", "REPEAT", "XCHR", "MISSING", "A1LEVEL",
    "ALLELE", "RAND", "DATAFILE", "TAG", "TOL", "CLASS", "A1AUTO", "A1CLASS", "A2CLASS", "#",
]
INTERESTING = [
    "0", "1", "-1", "2", "3", "-2", "-9", "9", "10", "12", "123", "255", "256", "-128", "65535", "65536", "65537",
    "16777215", "16777216", "2147483647", "-2147483648", "2147483648", "4294967296", "99999999999", "1e309",
    "1e-309", "0.0", "-0", "+1", "--1", "0x10", "nan", "inf", "1.5", "", "x", "NA",
]
SPECIAL = [" ", "\t", "\n", "\r", "\r\n", "\f", "\v", ",", "\0", "#", "-", "+", ".", "e", "\xff"]
# Setup fixtures with the keywords that read them in their layout.
SETUP_LAYOUTS = [
    ("coding.raw", "HEADER CLASS 2 REPEAT 2"),
    ("structure.raw", "STRUCTURE FIX2CLASS PHENO 1 CLASS 2 REPEAT 2"),
    ("haploid.raw", "STRUCTURE HAPLOID GROUP CLASS 2 REPEAT 2"),
    ("haploid.raw", "HAPLOID FIX2CLASS CLASS 2 REPEAT 2"),
    ("fixed.raw", "FIX2CLASS CLASS 2 REPEAT 2"),
    ("hwd.raw", "HWD CLASS 2 REPEAT 2"),
    ("odd_fields.raw", "ALLELE 6 CLASS 2 REPEAT 2 LOCINFO CSLOCINFO"),
    ("four_values.raw", "ALLELE 6 CLASS 2 A1CLASS 1 2 REPEAT 2 MIN"),
]
SAN_REPORT = re.compile(r"ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:|UndefinedBehaviorSanitizer")
MEMCAP_REPORT = re.compile(r"out-of-memory|allocation-size-too-big|rss-limit-exceeded|RSS limit|hard rss limit exhausted|"
                           r"allocator is out of memory|exceeds maximum supported size")
REQUESTED = re.compile(r"(?:allocate|requested allocation size) (0x[0-9a-f]+)")
NOT_FINITE = re.compile(rb"nan|inf", re.IGNORECASE)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def physical_memory():
    return os.sysconf("SC_PHYS_PAGES") * os.sysconf("SC_PAGE_SIZE")


# ---- seeds ----------------------------------------------------------------

def param_seeds():
    # The run on 3,000 loci is left out: it is slow under the sanitizers.
    return [read(os.path.join(E2E, name)) for name in sorted(os.listdir(E2E))
            if name.endswith(".par") and name != "many.par"]


def replace_datafile(par, name):
    return re.sub(rb"DATAFILE\s+\S+", b"DATAFILE " + name.encode(), par, count=1)


def geno_seeds():
    """(parameter file naming g.raw, genotype file) pairs, every layout."""
    seeds = []
    for name in sorted(os.listdir(E2E)):
        if not name.endswith(".par") or name.startswith("distance"):
            continue
        par = read(os.path.join(E2E, name))
        match = re.search(rb"DATAFILE\s+(\S+)", par)
        raw = os.path.join(E2E, match.group(1).decode()) if match else None
        if raw and os.path.exists(raw) and os.path.getsize(raw) <= MAX_INPUT:
            seeds.append((replace_datafile(par, "g.raw"), read(raw)))
    for raw, keywords in SETUP_LAYOUTS:
        seeds.append((("Layout\nDATAFILE g.raw " + keywords + "\n").encode(), read(os.path.join(SETUP, raw))))
    # The distance run on a small file of its own.
    seeds.append((b"Distances\nDATAFILE g.raw DISTANCE TAG d\n", read(os.path.join(E2E, "distance.raw"))))
    return seeds


def unescape_c(literal):
    out = bytearray()
    i = 0
    simple = {"n": 10, "t": 9, "r": 13, "f": 12, "v": 11, "0": 0, "\\": 92, '"': 34, "'": 39}
    while i < len(literal):
        c = literal[i]
        if c == "\\" and i + 1 < len(literal):
            out.append(simple.get(literal[i + 1], ord(literal[i + 1]) & 0xFF))
            i += 2
        else:
            out.extend(c.encode())
            i += 1
    return bytes(out)


def tobrin_seeds():
    """The string literals of tobrin's tests that hold records."""
    seeds = set()
    for name in sorted(os.listdir(TOBRIN_TESTS)):
        if not name.endswith(".cpp"):
            continue
        text = open(os.path.join(TOBRIN_TESTS, name), encoding="utf-8").read()
        for literal in re.findall(r'"((?:[^"\\\n]|\\.)*)"', text):
            data = unescape_c(literal)
            if len(data.split()) >= 2 and re.search(rb"\d", data):
                seeds.add(data)
    seeds.update([b"A 1\nA 2\nB 1\nB 1\n", b"a 1 a 2 a 3 b 3 b 2 b 1 c 1 c 1 c 1\n"])
    return sorted(seeds)


# ---- mutation ----------------------------------------------------------------

def number_spans(data):
    return [m.span() for m in re.finditer(rb"[-+]?\d+(?:\.\d*)?(?:[eE][-+]?\d+)?", data)]


def mutate(rng, data, corpus, keywords):
    data = bytearray(data)
    for _ in range(rng.choice([1, 1, 2, 3, 4, 6])):
        op = rng.randrange(12)
        pos = rng.randrange(len(data) + 1)
        if op == 0 and data:  # flip a bit
            at = rng.randrange(len(data))
            data[at] ^= 1 << rng.randrange(8)
        elif op == 1:  # a random byte
            data[pos:pos] = bytes([rng.randrange(256)])
        elif op == 2 and data:  # delete a range
            data[pos:pos + rng.randint(1, 16)] = b""
        elif op == 3 and data:  # duplicate a range
            start = rng.randrange(len(data))
            piece = data[start:start + rng.randint(1, 64)]
            data[pos:pos] = piece * rng.choice([1, 1, 2, 8])
        elif op == 4:  # a special character
            data[pos:pos] = rng.choice(SPECIAL).encode("latin-1")
        elif op in (5, 6):  # a number becomes an interesting value
            spans = number_spans(bytes(data))
            if spans:
                start, end = rng.choice(spans)
                data[start:end] = rng.choice(INTERESTING).encode()
        elif op == 7:  # an interesting value inserted
            data[pos:pos] = (" " + rng.choice(INTERESTING) + " ").encode()
        elif op == 8 and keywords:  # a keyword with an argument
            data[pos:pos] = (" " + rng.choice(keywords) + " " + rng.choice(INTERESTING) + " ").encode()
        elif op == 9:  # lines swapped, dropped or repeated
            lines = bytes(data).split(b"\n")
            if len(lines) > 1:
                a, b = rng.randrange(len(lines)), rng.randrange(len(lines))
                choice = rng.randrange(3)
                if choice == 0:
                    lines[a], lines[b] = lines[b], lines[a]
                elif choice == 1:
                    del lines[a]
                else:
                    lines.insert(a, lines[b])
                data = bytearray(b"\n".join(lines))
        elif op == 10 and corpus:  # spliced with another seed
            other = rng.choice(corpus)
            cut = rng.randrange(len(other) + 1)
            data = data[:pos] + bytearray(other[cut:])
        elif op == 11 and data:  # a field widened
            at = rng.randrange(len(data))
            data[at:at] = bytes([data[at]]) * rng.choice([2, 16, 300])
    return bytes(data[:MAX_INPUT])


# ---- running ----------------------------------------------------------------

class Runner:
    def __init__(self, args, workdir):
        self.args = args
        self.workdir = workdir
        self.env = dict(os.environ)
        cap = args.memory_mb
        self.env["ASAN_OPTIONS"] = ":".join([
            "exitcode=86", "detect_leaks=1", "abort_on_error=0", "allocator_may_return_null=1",
            "max_allocation_size_mb=%d" % cap, "hard_rss_limit_mb=%d" % cap, "malloc_context_size=8",
            "symbolize=1"])
        self.env["UBSAN_OPTIONS"] = "exitcode=87:halt_on_error=1:print_stacktrace=1"
        self.env["LSAN_OPTIONS"] = "exitcode=88"
        # Several runs go at once: two threads each keeps the threaded paths
        # in play without crowding the machine.
        self.env.setdefault("OMP_NUM_THREADS", "2")

    def run(self, program, stdin, timeout):
        try:
            p = subprocess.run([program], input=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               cwd=self.workdir, env=self.env, timeout=timeout)
            return p.returncode, p.stdout, p.stderr, False
        except subprocess.TimeoutExpired as e:
            return None, e.stdout or b"", e.stderr or b"", True


def light_version(par):
    """The parameter file asking for the least work its words allow: one
    repeat, a loose tolerance and the one-line report (the full report's
    distance matrix grows with the square of the classes), appended after
    any open comment."""
    # Line 1 is the title, taken whole: its words open no comment.
    words = par.split(b"\n", 1)[1].split() if b"\n" in par else []
    open_comment = False
    skip_next = False
    for w in words:
        if skip_next:
            skip_next = False
            continue
        if w == b"#":
            open_comment = not open_comment
        elif not open_comment and w in (b"TAG", b"DATAFILE"):
            skip_next = True
    return par + (b"\n # " if open_comment else b"\n ") + b"REPEAT 1 TOL 1 MIN\n"


def classify(runner, program, stdin, result, zelka, par_for_triage):
    """None for a sound run, else (kind, detail)."""
    status, out, err, timed_out = result
    text = err.decode("latin-1")
    if timed_out:
        if par_for_triage is not None:
            # The work asked for (classes, repeats, tolerance, report) is no
            # fault: the run is slow, not hung, when it ends once asked for
            # one loose repeat and the one-line report, given more time.
            again = runner.run(program, light_version(par_for_triage), 6 * runner.args.timeout)
            if not again[3]:
                return ("slow", "ends when asked for one repeat")
        return ("hang", "no exit within %g s" % runner.args.timeout)
    if MEMCAP_REPORT.search(text):
        sizes = [int(s, 16) for s in REQUESTED.findall(text)]
        if sizes and max(sizes) > physical_memory():
            return ("unchecked-allocation", "an allocation of %d bytes reached the allocator" % max(sizes))
        return ("memcap", "over the fuzzer's memory cap")
    if SAN_REPORT.search(text) or status in (86, 87, 88):
        return ("sanitizer", text.strip().splitlines()[0] if text.strip() else "status %d" % status)
    if status < 0:
        return ("crash", "signal %d" % -status)
    if status not in (0, 1):
        return ("status", "exit status %d" % status)
    if zelka and status == 0:
        line = not_finite_line(out)
        if line is not None:
            return ("nan", line.decode("latin-1")[:200])
    return None


def not_finite_line(out):
    """The first line of a zelka report with nan or inf among its fit
    statistics, priors or posteriors (the figures, not a tag or an ID)."""
    # The one line of a minimal run: TAG, ML, N(P), AIC.
    minimal = out.count(b"\n") == 1 and out.endswith(b"\n") and out.count(b"\t") == 3
    for line in out.split(b"\n"):
        fields = line.split(b"\t")
        if minimal:
            figures = fields[1:]  # TAG, ML, N(P), AIC
        elif line.startswith(b"K:") or line.startswith(b"P:"):
            figures = fields[2:]
        elif line.startswith(b"I:"):
            figures = fields[3:]  # after the ID and the class
        else:
            continue
        if any(NOT_FINITE.search(f) for f in figures):
            return line
    return None


def save(findings, target, kind, detail, files, stdin_name, program, result):
    digest = hashlib.sha1(repr(sorted(files.items())).encode("latin-1", "replace")).hexdigest()[:12]
    folder = os.path.join(findings, "%s-%s-%s" % (kind, target, digest))
    if os.path.exists(folder):
        return False
    os.makedirs(folder)
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    status, out, err, _ = result
    with open(os.path.join(folder, "NOTE.txt"), "w") as f:
        f.write("%s: %s\nrun again: cd %s && %s < %s\nexit status: %s\n\n-- stdout (end)\n%s\n-- stderr (start)\n%s\n"
                % (kind, detail, folder, program, stdin_name, status,
                   out[-2000:].decode("latin-1"), err[:6000].decode("latin-1")))
    return True


def worker(job):
    args, target, index, seed, deadline = job
    rng = random.Random("%d-%s-%d" % (seed, target, index))
    counts = {}
    found = []
    workdir = tempfile.mkdtemp(prefix="fuzz-%s-" % target)
    try:
        runner = Runner(args, workdir)
        if target == "param":
            for name in os.listdir(E2E):
                if name.endswith(".raw"):
                    shutil.copy(os.path.join(E2E, name), workdir)
            corpus = param_seeds()
        elif target == "geno":
            pairs = geno_seeds()
            corpus = [raw for _, raw in pairs]
        else:
            corpus = tobrin_seeds()
        while time.time() < deadline:
            if target == "param":
                stdin = mutate(rng, rng.choice(corpus), corpus, KEYWORDS)
                program, files, stdin_name, triage = args.zelka, {"input.par": stdin}, "input.par", stdin
            elif target == "geno":
                par, raw = rng.choice(pairs)
                if rng.random() < 0.5:
                    par += b" ALLELE 40\n"
                data = mutate(rng, raw, corpus, [])
                with open(os.path.join(workdir, "g.raw"), "wb") as f:
                    f.write(data)
                stdin = par
                program, files, stdin_name, triage = args.zelka, {"input.par": par, "g.raw": data}, "input.par", None
            else:
                stdin = mutate(rng, rng.choice(corpus), corpus, [])
                program, files, stdin_name, triage = args.tobrin, {"input.txt": stdin}, "input.txt", None
            result = runner.run(program, stdin, args.timeout)
            verdict = classify(runner, program, stdin, result, program == args.zelka, triage)
            kind = verdict[0] if verdict else "ok"
            counts[kind] = counts.get(kind, 0) + 1
            if verdict and (kind not in ("slow", "memcap") or args.keep_slow):
                if save(args.findings, target, kind, verdict[1], files, stdin_name, program, result):
                    found.append("%s-%s: %s" % (kind, target, verdict[1]))
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    return target, counts, found


def usable_cpus():
    """The CPUs this process may run on: its affinity mask (as set by taskset
    or a batch scheduler) where the system has one, else all of them."""
    if hasattr(os, "sched_getaffinity"):
        return len(os.sched_getaffinity(0))
    return os.cpu_count() or 2


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--zelka", required=True)
    parser.add_argument("--tobrin", required=True)
    parser.add_argument("--seconds", type=float, default=30.0, help="time per input")
    parser.add_argument("--jobs", type=int, default=max(1, min(8, usable_cpus() // 2)))
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--timeout", type=float, default=10.0, help="seconds per run")
    parser.add_argument("--memory-mb", type=int, default=1024, help="memory cap per run")
    parser.add_argument("--findings", default=os.path.join(ROOT, "fuzz-findings"))
    parser.add_argument("--inputs", default="param,geno,tobrin")
    parser.add_argument("--keep-slow", action="store_true",
                        help="save the slow runs and those over the memory cap too (not counted as findings)")
    args = parser.parse_args()
    args.zelka = os.path.abspath(args.zelka)
    args.tobrin = os.path.abspath(args.tobrin)
    args.findings = os.path.abspath(args.findings)
    os.makedirs(args.findings, exist_ok=True)
    seed = args.seed if args.seed is not None else random.SystemRandom().randrange(1 << 31)
    targets = [t for t in args.inputs.split(",") if t]
    print("fuzz: seed %d, %g s per input (%s), %d jobs, %g s per run, %d MB per run, findings in %s"
          % (seed, args.seconds, ",".join(targets), args.jobs, args.timeout, args.memory_mb, args.findings),
          flush=True)

    total = []
    with multiprocessing.Pool(args.jobs) as pool:
        for target in targets:
            deadline = time.time() + args.seconds
            jobs = [(args, target, i, seed, deadline) for i in range(args.jobs)]
            counts = {}
            for _, c, found in pool.map(worker, jobs):
                for k, v in c.items():
                    counts[k] = counts.get(k, 0) + v
                found = [f for f in found if not f.startswith(("slow-", "memcap-"))]
                total.extend(found)
                for line in found:
                    print("fuzz: FINDING " + line, flush=True)
            summary = ", ".join("%s %d" % kv for kv in sorted(counts.items()))
            print("fuzz: %s: %d runs (%s)" % (target, sum(counts.values()), summary), flush=True)
    if total:
        print("fuzz: %d finding(s) saved in %s (seed %d)" % (len(total), args.findings, seed))
        return 1
    print("fuzz: no finding (seed %d)" % seed)
    return 0


if __name__ == "__main__":
    sys.exit(main())
