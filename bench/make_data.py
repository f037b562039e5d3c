#!/usr/bin/env python3
"""Deterministic synthetic genotype data for the E-M benchmark.

    make_data.py INDIVIDUALS LOCI ALLELES POPULATIONS SEED [MISSING] > file.raw

Writes one line per individual in the default diploid layout: an ID and two
allele values (1 .. ALLELES) per locus. With MISSING (a fraction) each
genotype is missing with that probability: both values are -9. The same
arguments with MISSING 0 give the same genotypes with nothing missing. Individual i belongs to population
i mod POPULATIONS; every population has its own allele frequencies at
every locus (a normalised draw of ALLELES uniform weights, sharpened so
that the populations differ). The same arguments always give the same file.
"""
import random
import sys


def main():
    n, loci, alleles, pops, seed = (int(x) for x in sys.argv[1:6])
    missing = float(sys.argv[6]) if len(sys.argv) > 6 else None
    rng = random.Random(seed)
    values = [str(a + 1) for a in range(alleles)]
    # Cumulative frequencies of every population at every locus.
    cumulative = []
    for _ in range(loci):
        per_pop = []
        for _ in range(pops):
            w = [rng.random() ** 3 + 0.01 for _ in range(alleles)]
            total = sum(w)
            acc, c = 0.0, []
            for x in w:
                acc += x / total
                c.append(acc)
            c[-1] = 1.0
            per_pop.append(c)
        cumulative.append(per_pop)
    out = sys.stdout
    for i in range(n):
        pop = i % pops
        fields = ["ind%d" % (i + 1)]
        for l in range(loci):
            c = cumulative[l][pop]
            pair = []
            for _ in range(2):
                u = rng.random()
                a = 0
                while c[a] < u:
                    a += 1
                pair.append(values[a])
            # The missing draw comes after the alleles and is made for any
            # MISSING, so the fraction changes no observed genotype.
            if missing is not None and rng.random() < missing:
                pair = ["-9", "-9"]
            fields.extend(pair)
        out.write(" ".join(fields) + "\n")


if __name__ == "__main__":
    main()
