#!/usr/bin/env python3
"""An independent model of zelka's analysis, for checking its reports.

Written as a plain transcription of the analysis (no sharing of code or
structure with the C++ program): unit-major loops exactly as the algorithm
reads, ordinary doubles, and the unit likelihood taken through logarithms
(log-sum-exp) only when the plain product would underflow a double.

Usage:  reference.py PARAMFILE  [> expected.txt]
Runs in the folder of PARAMFILE (the data file is named relative to it) and
prints the report zelka should write on standard output. The expected
reports next to this script were produced by it and checked against hand
calculations in the tests.
"""
import math
import os
import sys


class Rand:
    IA, IM, IQ, IR, NTAB = 16807, 2147483647, 127773, 2836, 32
    NDIV = 1 + (2147483647 - 1) // 32
    AM = 1.0 / 2147483647
    RNMX = 1.0 - 3.0e-16

    def __init__(self, seed):
        self.idum = seed if seed >= 1 else 1
        self.iv = [0] * 32
        for n in range(40):
            self._step()
            if n >= 8:
                self.iv[31 - (n - 8)] = self.idum
        self.iy = self.iv[0]

    def _step(self):
        k = self.idum // self.IQ
        self.idum = self.IA * (self.idum - k * self.IQ) - self.IR * k
        if self.idum < 0:
            self.idum += self.IM

    def rand(self):
        self._step()
        j = self.iy // self.NDIV
        self.iy = self.iv[j]
        self.iv[j] = self.idum
        return min(self.AM * self.iy, self.RNMX)


def read_params(text):
    lines = text.split("\n", 1)
    o = dict(title=lines[0], tag="", datafile="data.raw", header=False, haploid=False,
             structure=False, fix2class=False, group=False, entropy=False, locinfo=False,
             cslocinfo=False, verbose1=False, verbose2=False, verbose3=False, min=False,
             distance=False, hwd=False, pheno=0, allele=5, missing=-9, xchr=-1, a1level=1,
             seed=12345678, repeat=10, tol=0.0001, npure=1, nauto=0, a1=[], a2=[],
             a1auto=False)
    words = lines[1].split() if len(lines) > 1 else []
    flags = dict(STRUCTURE="structure", HEADER="header", HAPLOID="haploid", HWD="hwd",
                 ENTROPY="entropy", LOCINFO="locinfo", CSLOCINFO="cslocinfo",
                 FIX2CLASS="fix2class", GROUP="group", MIN="min", VERBOSE1="verbose1",
                 VERBOSE2="verbose2", VERBOSE3="verbose3", DISTANCE="distance")
    ints = dict(RAND="seed", PHENO="pheno", REPEAT="repeat", XCHR="xchr",
                MISSING="missing", A1LEVEL="a1level", ALLELE="allele", CLASS="npure")
    i = 0
    while i < len(words):
        w = words[i]
        i += 1
        if w == "#":
            while i < len(words) and words[i] != "#":
                i += 1
            i += 1
        elif w in flags:
            o[flags[w]] = True
        elif w in ints:
            o[ints[w]] = int(words[i]); i += 1
        elif w == "A1AUTO":
            o["nauto"] = int(words[i]); o["a1auto"] = True; i += 1
        elif w in ("DATAFILE", "TAG"):
            o[w.lower()] = words[i]; i += 1
        elif w == "TOL":
            o["tol"] = float(words[i]); i += 1
        elif w in ("A1CLASS", "A2CLASS"):
            o["a1" if w == "A1CLASS" else "a2"].append((int(words[i]), int(words[i + 1])))
            i += 2
    return o


def model(o):
    """Class counts and the mixing matrix (rows: classes, columns: sources)."""
    kp, a, lev = o["npure"], o["nauto"], o["a1level"]
    splits = []
    if o["a1auto"] and a > 0:
        v = [0] * a
        while True:
            if sum(v) == lev:
                splits.append(list(v))
            if v == [0] * (a - 1) + [lev]:
                break
            n = 0
            while True:
                v[n] += 1
                if v[n] <= lev:
                    break
                v[n] = 0
                n += 1
    nadmix1 = len(splits) if o["a1auto"] else len(o["a1"])
    K = kp + nadmix1 + len(o["a2"])
    P = kp + a
    M = [[0.0] * P for _ in range(K)]
    for k in range(kp):
        M[k][k] = 1.0
    for r, v in enumerate(splits):
        for c in range(a):
            M[kp + r][kp + c] = v[c] / lev
    for r, (x, y) in enumerate(o["a1"]):
        M[kp + r][x - 1] = 0.5
        M[kp + r][y - 1] = 0.5
    for r, (x, y) in enumerate(o["a2"]):
        M[kp + nadmix1 + r][x - 1] = 0.5
        M[kp + nadmix1 + r][y - 1] = 0.5
    return K, P, kp + nadmix1, nadmix1, M


def load(o):
    rows = [line.split() for line in open(o["datafile"]).read().split("\n") if line.split()]
    if o["header"]:
        rows = rows[1:]
    per = 2 if (o["structure"] and not o["haploid"]) else 1
    f = 1 if o["fix2class"] else 0
    skip = 1 + f + o["pheno"]
    inds = []
    for r in range(0, len(rows) - per + 1, per):
        first = rows[r]
        last = rows[r + per - 1]
        vals = [int(x) for x in first[skip:]]
        if per == 2:
            a1, a2 = vals, [int(x) for x in last[skip:]]
        elif o["haploid"]:
            a1, a2 = vals, list(vals)
        else:
            a1, a2 = vals[0::2], vals[1::2]
            n = min(len(a1), len(a2))
            a1, a2 = a1[:n], a2[:n]
        fix = int(last[1]) if f else 0
        if fix == -1:
            a1 = [o["missing"]] * len(a1)
            a2 = [o["missing"]] * len(a2)
        inds.append(dict(id=last[0], fix=fix, a1=a1, a2=a2))
    return inds


def process(o, inds):
    MIS, X = o["missing"], o["xchr"]
    if o["hwd"]:
        o["haploid"] = True
        for d in inds:
            for l in range(len(d["a1"])):
                x, y = d["a1"][l], d["a2"][l]
                if x == MIS or y == MIS:
                    d["a1"][l], d["a2"][l] = MIS, X
                else:
                    d["a1"][l], d["a2"][l] = int(str(min(x, y)) + str(max(x, y))), X
    L = len(inds[0]["a1"])
    for d in inds:
        for l in range(L):
            if d["a1"][l] == MIS:
                d["a2"][l] = MIS
            elif d["a2"][l] == MIS:
                d["a1"][l] = MIS
            if d["a1"][l] == X:
                d["a1"][l], d["a2"][l] = d["a2"][l], X
    codeval = [[MIS, X] for _ in range(L)]
    count = [[0, 0] for _ in range(L)]
    for d in inds:
        d["c1"], d["c2"] = [], []
        for l in range(L):
            cs = []
            for v in (d["a1"][l], d["a2"][l]):
                if v in codeval[l]:
                    c = codeval[l].index(v) + 1
                    count[l][c - 1] += 1
                else:
                    if len(codeval[l]) == o["allele"]:
                        raise SystemExit("Need to specify higher ALLELE count")
                    codeval[l].append(v)
                    count[l].append(1)
                    c = len(codeval[l])
                cs.append(c)
            c1, c2 = cs
            if c2 != 2 and c1 > c2:
                c1, c2 = c2, c1
            d["c1"].append(c1)
            d["c2"].append(c2)
    units = []
    for d in inds:
        key = (tuple(d["c1"]), tuple(d["c2"]))
        found = None
        if o["group"]:
            for u, un in enumerate(units):
                if un["key"] == key:
                    found = u
                    break
        if found is None:
            units.append(dict(key=key, c1=d["c1"], c2=d["c2"], w=0, cls=0))
            found = len(units) - 1
        units[found]["w"] += 1
        d["unit"] = found
    for d in inds:
        units[d["unit"]]["cls"] = d["fix"]
    return L, codeval, count, units


def copies(inds, l):
    return sum(1 if d["c2"][l] == 2 else 2 for d in inds)


def lca(o, K, P, kmax, M, inds, L, codeval, count, units, rng, trace):
    ncode = [len(c) for c in codeval]
    N = len(inds)
    hap = o["haploid"]
    fixed = o["fix2class"]
    best = None
    if trace and o["verbose2"] and not o["verbose3"]:
        out.append("\nk:%s: Information about repeat E-M convergence" % o["tag"])

    def g(k, l, u, p):
        c1, c2 = u["c1"][l], u["c2"][l]
        if hap or c2 == 2:
            return p[l][k][c1]
        if k < kmax:
            v = p[l][k][c1] * p[l][k][c2]
            return v * 2 if c1 != c2 else v
        return 1.0

    def fix(u, post):
        if fixed and u["cls"] >= 1:
            return [1.0 if k + 1 == u["cls"] else 0.0 for k in range(K)]
        return post

    for rep in range(1, o["repeat"] + 1):
        posts = []
        for u in units:
            pp = [rng.rand() / (K - 1) for _ in range(K - 1)]
            s = 0.0
            for x in pp:
                s += x
            pp.append(1.0 - s)
            posts.append(fix(u, pp))
        q = [[[0.0] * (ncode[l] + 1) for _ in range(P)] for l in range(L)]
        for l in range(L):
            cp = copies(inds, l)
            for a in range(3, ncode[l] + 1):
                v = count[l][a - 1] / cp + rng.rand() / 10.0
                for m in range(P):
                    q[l][m][a] = v
        p = [[[1.0, 1.0, 1.0] + [sum(M[k][m] * q[l][m][a] for m in range(P))
                                  for a in range(3, ncode[l] + 1)]
              for k in range(K)] for l in range(L)]
        LL = 0.0
        it = 0
        while True:
            it += 1
            cw = [0.0] * K
            numer = [[[0.0] * (ncode[l] + 1) for _ in range(P)] for l in range(L)]
            denom = [[0.0] * P for _ in range(L)]
            for j, u in enumerate(units):
                w = u["w"]
                for k in range(K):
                    cw[k] += w * posts[j][k]
                for l in range(L):
                    for m in range(P):
                        r = [0.0] * (ncode[l] + 1)
                        for a in range(3, ncode[l] + 1):
                            acc = 0.0
                            for k in range(kmax):
                                s = sum(q[l][mm][a] * M[k][mm] for mm in range(P))
                                if s == 0:
                                    s = 1.0
                                acc += posts[j][k] * q[l][m][a] * M[k][m] / s
                            r[a] = acc
                        c1, c2 = u["c1"][l], u["c2"][l]
                        if c1 != 1:
                            if c1 == 2:
                                continue
                            if hap or c2 == 2:
                                numer[l][m][c1] += w * r[c1]
                                denom[l][m] += w * r[c1]
                            else:
                                numer[l][m][c1] += w * r[c1]
                                numer[l][m][c2] += w * r[c2]
                                denom[l][m] += w * (r[c1] + r[c2])
                        else:
                            c = 1 if hap else 2
                            for a in range(3, ncode[l] + 1):
                                for k in range(K):
                                    t = c * w * r[a] * p[l][k][a] * posts[j][k] * M[k][m]
                                    numer[l][m][a] += t
                                    denom[l][m] += t
            for l in range(L):
                for k in range(K):
                    for a in range(3, ncode[l] + 1):
                        p[l][k][a] = 0.0
            for m in range(P):
                for l in range(L):
                    for a in range(3, ncode[l] + 1):
                        q[l][m][a] = numer[l][m][a] / denom[l][m] if denom[l][m] > 0 else 0.0
                        for k in range(K):
                            p[l][k][a] += M[k][m] * q[l][m][a]
            prior = [cw[k] / N for k in range(K)]
            prev = LL
            LL = 0.0
            newposts = []
            for j, u in enumerate(units):
                # The plain sum of prior x product when it is a normal double,
                # else the same through logarithms.
                terms = []
                for k in range(K):
                    t = 1.0
                    for l in range(L):
                        t *= g(k, l, u, p)
                    terms.append(prior[k] * t)
                Lj = 0.0
                for t in terms:
                    Lj += t
                if Lj >= 2.2250738585072014e-308:
                    lnL = math.log(Lj)
                    pp = [t / Lj for t in terms]
                else:
                    logs = []
                    for k in range(K):
                        lg = math.log(prior[k]) if prior[k] > 0 else -math.inf
                        for l in range(L):
                            gv = g(k, l, u, p)
                            lg += math.log(gv) if gv > 0 else -math.inf
                        logs.append(lg)
                    top = max(logs)
                    if top == -math.inf:
                        lnL = -math.inf
                        pp = [math.nan] * K
                    else:
                        tot = sum(math.exp(x - top) for x in logs)
                        lnL = top + math.log(tot)
                        pp = [math.exp(x - top) / tot for x in logs]
                LL += w_of(u) * lnL
                newposts.append(fix(u, pp))
            posts = newposts
            change = prev - LL
            if trace and o["verbose3"]:
                out.append("\nOPT:%s: LL = %.4f change = %.4f   " % (o["tag"], LL, change)
                           + "".join("\t P(C=%d)=%.4f" % (k + 1, prior[k]) for k in range(K)))
            if not (change < -o["tol"] or change > o["tol"]):
                break
        if trace and o["verbose2"]:
            if o["verbose3"]:
                out.append("\nk:%s: Information about repeat E-M convergence" % o["tag"])
            out.append("\nk:%s:\t%d\t%d\t%.4f" % (o["tag"], K, it, -2 * LL)
                       + "".join("\tP(C=%d)=%.4f" % (k + 1, prior[k]) for k in range(K)))
            if o["verbose3"]:
                out.append("\n")
        elif trace and o["verbose3"]:
            out.append("\n")
        if rep == 1 or LL > best["LL"]:
            best = dict(LL=LL, it=it, prior=prior, posts=posts,
                        p=[[list(p[l][k]) for k in range(K)] for l in range(L)])
    npar = (K - 1) + P * sum(max(0, n - 3) for n in ncode)
    return best, npar


def w_of(u):
    return u["w"]


def f4(x):
    return "%.4f" % x


def report(o, K, P, kmax, nadmix1, M, inds, L, codeval, count, units, best, npar):
    T = o["tag"]
    N = len(inds)
    ncode = [len(c) for c in codeval]
    s = []
    if best is None:
        return ""
    s.append("\n\nX:%s: Fit statistics" % T)
    s.append("\nK:%s:\tML\t%s\t" % (T, f4(-2 * best["LL"])))
    s.append("\nK:%s:\tN(P)\t%d\t" % (T, npar))
    s.append("\nK:%s:\tAIC\t%s\t" % (T, f4(2 * npar - 2 * best["LL"])))
    s.append("\nK:%s:\titer\t%d\t" % (T, best["it"]))
    s.append("\n\nX:%s: Prior latent class probabilities P(C)" % T)
    for k in range(K):
        s.append("\nP:%s:\t%d\t%s" % (T, k + 1, f4(best["prior"][k])))
    s.append("\n")
    s.append("\nX:%s: Posterior class probabilities P(C|R)" % T)
    s.append("\nX:%s:\tID\tEst(k)" % T + "".join("\th(%d|R)" % (k + 1) for k in range(K)))
    for d in inds:
        pp = best["posts"][d["unit"]]
        est = 0
        for k in range(1, K):
            if pp[k] > pp[est]:
                est = k
        fixv = d["fix"] if o["fix2class"] else 0
        field = ("\t%d" % (est + 1) if fixv == 0 else "\t[%d]" % (est + 1) if fixv > 0
                 else "\t[.]" if fixv == -1 else "")
        s.append("\nI:%s:\t%s%s" % (T, d["id"], field) + "".join("\t" + f4(x) for x in pp))
    s.append("\n\nX:%s: Class-specific allele frequencies P(R|C)" % T)
    for l in range(L):
        for k in range(K):
            s.append("\nM:%s:\tl=%d\tj=%d" % (T, l + 1, k + 1) + "".join(
                "\tp(A=%d|j)= %s" % (codeval[l][a - 1], f4(best["p"][l][k][a]))
                for a in range(3, ncode[l] + 1)))
        s.append("\n")
    s.append("\n")
    if K >= 2:
        P_ = best["p"]

        def dterm(l, i, j):
            rest = 1.0
            for a in range(3, ncode[l] + 1):
                rest -= math.sqrt(P_[l][i][a] * P_[l][j][a])
            return math.sqrt(rest) if rest > 0 else 0.0
        if o["entropy"]:
            s.append("\nX:%s: Assignment entropy" % T)
            s.append("\nX:%s:\tID\tE" % T)
            for d in inds:
                E = 0.0
                for x in best["posts"][d["unit"]]:
                    if x > 0:
                        E -= (math.log(x) / math.log(K)) * x
                s.append("\nE:%s:\t%s\t%s" % (T, d["id"], f4(max(E, 0.0))))
        if o["locinfo"]:
            s.append("\n\nX:%s: Inter-class locus variation" % T)
            for l in range(L):
                tot = sum(dterm(l, i, j) for i in range(K) for j in range(i + 1))
                s.append("\nL:%s:\t%d\t%s" % (T, l + 1, f4(tot / ((K - 1) * K // 2))))
        if o["cslocinfo"]:
            s.append("\n\nS:%s: Class-specific locus variation" % T)
            s.append("\nS:%s:\t" % T + "".join("\t%d" % (k + 1) for k in range(K)))
            for l in range(L):
                s.append("\nS:%s:\t%d" % (T, l + 1) + "".join(
                    "\t" + f4(sum(dterm(l, j, k) for j in range(K) if j != k) / (K - 1))
                    for k in range(K)))
        s.append("\n\nD:%s: Inter-class Nei genetic distance matrix" % T)
        s.append("\nD:%s:\t" % T + "".join("\t%d" % (k + 1) for k in range(K)))
        for i in range(K):
            row = "\nD:%s:\t%d" % (T, i + 1)
            for j in range(K):
                jij = sum(P_[l][i][a] * P_[l][j][a] for l in range(L) for a in range(3, ncode[l] + 1)) / L
                jii = sum(P_[l][i][a] ** 2 for l in range(L) for a in range(3, ncode[l] + 1)) / L
                jjj = sum(P_[l][j][a] ** 2 for l in range(L) for a in range(3, ncode[l] + 1)) / L
                dd = -math.log(jij / math.sqrt(jii * jjj))
                row += "\t" + f4(dd if dd > 0 else 0.0)
            s.append(row)
        s.append("\n")
    return "".join(s)


def echo(o, K, nadmix1, M, N, L):
    T = o["tag"]
    s = ["\nO:%s: Parameter details" % T]

    def line(label, value):
        s.append("\nO:%s: %s= %s" % (T, label.ljust(27), value))
    oo = lambda f: "ON" if f else "OFF"
    line("title", o["title"])
    line("datafile", o["datafile"])
    line("datafile format", "STRUCTURE" if o["structure"] else "ZELKA")
    line("number of individuals", N)
    line("number of loci", L)
    line("max number of alleles", o["allele"])
    line("missing allele value", o["missing"])
    line("X chromosome value", o["xchr"])
    line("number of phenotypes", o["pheno"])
    line("organism type", "Haploid" if o["haploid"] else "Diploid")
    line("fix-to-class", oo(o["fix2class"]))
    line("number of pure classes", o["npure"])
    line("number of admix1 classes", nadmix1)
    line("admix1 level", o["a1level"])
    line("number of admix2 classes", len(o["a2"]))
    line("total number of classes", K)
    line("group individuals", oo(o["group"]))
    line("number of E-M repeats", o["repeat"])
    line("E-M tolerance", f4(o["tol"]))
    line("verbosity level 1", oo(o["verbose1"]))
    line("verbosity level 2", oo(o["verbose2"]))
    line("verbosity level 3", oo(o["verbose3"]))
    line("output tag", T if T else "<none>")
    line("random number seed", "%d\n" % o["seed"])
    kp, a = o["npure"], o["nauto"]
    s.append("\nX:%s:\tCls(N)\tType" % T + "".join("\tP%d" % (i + 1) for i in range(kp))
             + "".join("\tA%d" % (kp + i + 1) for i in range(a)))
    for k in range(K):
        typ = "Pure" if k < kp else "Admix1" if k < kp + nadmix1 else "Admix2"
        s.append("\nC:%s:\t%d\t%s" % (T, k + 1, typ) + "".join("\t" + f4(x) for x in M[k]))
    s.append("\n")
    return "".join(s)


def data_section(o, inds, L, codeval, count, units):
    T = o["tag"]
    s = ["\nX:%s: Genotypic configuration information" % T]
    for n, u in enumerate(units):
        s.append("\nG:%s: %d N=%d   " % (T, n + 1, u["w"]) + "".join(
            "%d/%d " % (codeval[l][u["c1"][l] - 1],
                        o["xchr"] if o["haploid"] else codeval[l][u["c2"][l] - 1])
            for l in range(L)))
    s.append("\n\nX:%s: Allele frequency information" % T)
    for l in range(L):
        cp = copies(inds, l)
        s.append("\nA:%s: %d\t" % (T, l + 1) + "".join(
            "P(%d)= %d(%s)\t" % (codeval[l][j], count[l][j], f4(count[l][j] / cp))
            for j in range(len(codeval[l])) if j != 1))
    s.append("\n")
    return "".join(s)


out = []


def main():
    path = sys.argv[1]
    os.chdir(os.path.dirname(os.path.abspath(path)))
    o = read_params(open(os.path.basename(path)).read())
    rng = Rand(o["seed"])
    inds = load(o)
    L, codeval, count, units = process(o, inds)
    if o["distance"]:
        o.update(repeat=1, verbose2=False, verbose3=False, min=False)
        M1 = [[1.0]]
        fx = o["fix2class"]
        o["fix2class"] = False
        b1, _ = lca(o, 1, 1, 1, M1, inds, L, codeval, count, units, rng, False)
        o["fix2class"] = True
        s = ["\nD:%s: Individual distance measures" % o["tag"], "\nD:%s:\tID\tD(i)" % o["tag"]]
        for i, d in enumerate(inds):
            for j, u in enumerate(units):
                u["cls"] = 2 if j == i else 1
            b2, _ = lca(o, 2, 2, 2, [[1.0, 0.0], [0.0, 1.0]], inds, L, codeval, count, units,
                        rng, False)
            s.append("\nD:%s:\t%s\t%s" % (o["tag"], d["id"], f4(b2["LL"] - b1["LL"])))
        s.append("\n")
        sys.stdout.write("".join(s))
        return
    K, P, kmax, nadmix1, M = model(o)
    if not o["min"]:
        out.append("\nzelka 1.0.0: latent class analysis of population structure from multilocus genotypes\n")
        out.append(echo(o, K, nadmix1, M, len(inds), L))
        if o["verbose1"]:
            out.append(data_section(o, inds, L, codeval, count, units))
    best, npar = lca(o, K, P, kmax, M, inds, L, codeval, count, units, rng, not o["min"])
    if o["min"]:
        sys.stdout.write("%s\t%s\t%d\t%s\n" % (o["tag"], f4(-2 * best["LL"]), npar,
                                                f4(2 * npar - 2 * best["LL"])))
        return
    out.append(report(o, K, P, kmax, nadmix1, M, inds, L, codeval, count, units, best, npar))
    sys.stdout.write("".join(out))


if __name__ == "__main__":
    main()
