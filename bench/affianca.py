#!/usr/bin/env python3
"""Kernels of two or more builds of bench/micro side by side: RUNS rounds, each binary in turn on one CPU.

Usage: bench/affianca.py [--migliori] CPU RUNS FILTER MIB MICRO...
  e.g. bench/affianca.py 12 7 '^file/' 32 build/old/bench/micro build/bench/bench/micro

Prints the median GB/s of every benchmark that FILTER matches (over the first MIB MiB of each corpus in
/work/corpora, or in LETTRINO_CORPORA) for each binary, and the last binary's over the first's. Run it in
both orders: on a busy machine the binary run second tends to come out ahead. With --migliori the order is
turned round every round, and the best run of each binary is printed beside its median: on a machine whose
other jobs come and go, the best runs are those the other jobs slowed least.
"""
import collections
import json
import os
import statistics
import subprocess
import sys

migliori = sys.argv[1:2] == ["--migliori"]
argomenti = sys.argv[2:] if migliori else sys.argv[1:]
cpu, giri, filtro, mib, binari = argomenti[0], int(argomenti[1]), argomenti[2], argomenti[3], argomenti[4:]
corpora = os.environ.get("LETTRINO_CORPORA", "/work/corpora")
dati = collections.defaultdict(lambda: collections.defaultdict(list))
for giro in range(giri):
    for b in binari[::-1] if migliori and giro % 2 else binari:
        out = subprocess.run(["taskset", "-c", cpu, b, "--corpora=" + corpora, "--mib=" + mib,
                              "--benchmark_filter=" + filtro, "--benchmark_min_time=0.1", "--benchmark_format=json"],
                             capture_output=True, text=True, check=True).stdout
        for r in json.loads(out)["benchmarks"]:
            dati[r["name"]][b].append(r["bytes_per_second"] / 1e9)
if migliori:
    print("| benchmark | " + " | ".join(f"{b} (best, median)" for b in binari) + " | last / first, best | median |")
    print("|---|" + "---|" * (len(binari) + 2))
    for nome, per in dati.items():
        m = [statistics.median(per[b]) for b in binari]
        x = [max(per[b]) for b in binari]
        print(f"| {nome} | " + " | ".join(f"{a:.2f}, {b:.2f}" for a, b in zip(x, m)) +
              f" | {x[-1] / x[0]:.3f} | {m[-1] / m[0]:.3f} |")
else:
    print("| benchmark | " + " | ".join(binari) + " | last / first |")
    print("|---|" + "---|" * (len(binari) + 1))
    for nome, per in dati.items():
        m = [statistics.median(per[b]) for b in binari]
        print(f"| {nome} | " + " | ".join(f"{x:.2f}" for x in m) + f" | {m[-1] / m[0]:.3f} |")
