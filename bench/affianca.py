#!/usr/bin/env python3
"""Kernels of two or more builds of bench/micro side by side: RUNS rounds, each binary in turn on one CPU.

Usage: bench/affianca.py CPU RUNS FILTER MIB MICRO...
  e.g. bench/affianca.py 12 7 '^file/' 32 build/old/bench/micro build/bench/bench/micro

Prints the median GB/s of every benchmark that FILTER matches (over the first MIB MiB of each corpus in
/work/corpora, or in LETTRINO_CORPORA) for each binary, and the last binary's over the first's. Run it in
both orders: on a busy machine the binary run second tends to come out ahead.
"""
import collections
import json
import os
import statistics
import subprocess
import sys

cpu, giri, filtro, mib, binari = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5:]
corpora = os.environ.get("LETTRINO_CORPORA", "/work/corpora")
dati = collections.defaultdict(lambda: collections.defaultdict(list))
for _ in range(giri):
    for b in binari:
        out = subprocess.run(["taskset", "-c", cpu, b, "--corpora=" + corpora, "--mib=" + mib,
                              "--benchmark_filter=" + filtro, "--benchmark_min_time=0.1", "--benchmark_format=json"],
                             capture_output=True, text=True, check=True).stdout
        for r in json.loads(out)["benchmarks"]:
            dati[r["name"]][b].append(r["bytes_per_second"] / 1e9)
print("| benchmark | " + " | ".join(binari) + " | last / first |")
print("|---|" + "---|" * (len(binari) + 1))
for nome, per in dati.items():
    m = [statistics.median(per[b]) for b in binari]
    print(f"| {nome} | " + " | ".join(f"{x:.2f}" for x in m) + f" | {m[-1] / m[0]:.3f} |")
