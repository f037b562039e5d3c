#!/usr/bin/env python3
"""Writes many.raw: 16 diploid individuals at 3,000 biallelic loci, the
first eight from one population and the last eight from another, each
locus with its own pair of allele frequencies. Deterministic."""
import random

rng = random.Random(3000)
loci = []
for _ in range(3000):
    pa = rng.uniform(0.1, 0.9)
    pb = min(0.95, max(0.05, 1.0 - pa + rng.uniform(-0.2, 0.2)))
    loci.append((pa, pb))
with open("many.raw", "w") as f:
    for i in range(16):
        alleles = []
        for pa, pb in loci:
            p = pa if i < 8 else pb
            alleles += ["1" if rng.random() < p else "2" for _ in range(2)]
        f.write(("a%d " % (i + 1) if i < 8 else "b%d " % (i - 7)) + " ".join(alleles) + "\n")
