#!/usr/bin/env python3
"""Regenerates every reference table of the distribution tests.

Needs Python 3 with mpmath (Debian: apt-get install python3-mpmath; or
pip install mpmath). Run from anywhere:
    python3 tests/distributions/make_reference.py
It runs the family scripts make_reference_<family>.py in turn, each writing
tests/distributions/reference/<family>.txt; a table that comes out the same
as the committed one leaves `git diff` empty.
"""

import os
import subprocess
import sys

FAMILIES = ("gamma", "beta", "cumulative", "cdf")

here = os.path.dirname(os.path.abspath(__file__))
for family in FAMILIES:
    script = os.path.join(here, "make_reference_%s.py" % family)
    print("make_reference_%s.py" % family, flush=True)
    subprocess.run([sys.executable, script], check=True)
