#!/usr/bin/env python3
"""The uops and cycles of each set-up of the letter kernels' runs, per 32 bytes, by llvm-mca.

Usage: bench/uops.py [LLVM_MCA]   (default llvm-mca-14, Debian's llvm-14)

Compiles bench/passo_mca.cpp with g++ for AVX2, AVX-512 and AVX-512 VBMI: one vector of a run of each set-up as a
function of its own, the four-byte branch aside. Its body goes through llvm-mca for Zen 3 (AVX2 only), Ice Lake
server and Alder Lake (AVX2 only). Alone, the function loads the constants and counters a run keeps in registers and
stores the counters back: about 14 uops on Zen 3 that the loop does without, so take the figures as an upper bound
and compare set-ups with each other. Prints Markdown tables.
"""
import os
import re
import subprocess
import sys
import tempfile

radice = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
mca = sys.argv[1] if len(sys.argv) > 1 else "llvm-mca-14"
nuclei = [
    ("avx2", "Avx2", ["-mavx2", "-mpopcnt"], 32, ["znver3", "icelake-server", "alderlake"]),
    ("avx512", "Avx512<false>", ["-mavx512f", "-mavx512bw", "-mpopcnt"], 64, ["icelake-server"]),
    ("avx512vbmi", "Avx512<true>", ["-mavx512f", "-mavx512bw", "-mavx512vbmi", "-mpopcnt"], 64, ["icelake-server"]),
]


def assetto(k):
    due = ["-", "classes", "window"][k % 3]
    tre = ["-", "classes", "uniform"][k // 3 % 3]
    return f"{due} / {tre} / {k // 9 % 3}" + (" / Indic" if k >= 27 else "")


def misura(corpo, cpu, byte):
    out = subprocess.run([mca, "-mcpu=" + cpu, "-iterations=100"], input="\n".join(corpo) + "\n",
                         capture_output=True, text=True, check=True).stdout
    uops = int(re.search(r"Total uOps:\s+(\d+)", out).group(1)) / 100 * 32 / byte
    cicli = int(re.search(r"Total Cycles:\s+(\d+)", out).group(1)) / 100 * 32 / byte
    return f"{uops:.0f} | {cicli:.1f}"


for nome, v, opzioni, byte, cpus in nuclei:
    with tempfile.NamedTemporaryFile(suffix=".s") as asm:
        subprocess.run(["g++", "-std=c++20", "-O3", "-DNDEBUG", "-fno-exceptions", "-mtune-ctrl=^inter_unit_moves_to_vec",
                        *opzioni, "-I", os.path.join(radice, "Esercizi/tally"), f"-DLETTRINO_MCA_V={v}", "-S", "-o",
                        asm.name, os.path.join(radice, "bench/passo_mca.cpp")], check=True)
        testo = open(asm.name).read()
    print(f"\n{nome}, per 32 bytes (two-byte leads / three-byte leads / regions of the three-byte window):\n")
    print("| set-up | " + " | ".join(f"{c} uops | cycles" for c in cpus) + " |")
    print("|---|" + "---|---|" * len(cpus))
    righe = {}
    for m in re.finditer(r"\n(_ZN\S*passoDiCorsa\S*?ILj(\d+)E\S*):\n(.*?)\n\s*ret\n", testo, re.S):
        corpo = [r for r in m.group(3).splitlines() if r.startswith("\t") and not r.startswith(("\t.", "\tj"))]
        righe[int(m.group(2))] = corpo
    for k in sorted(righe):
        print(f"| {assetto(k)} | " + " | ".join(misura(righe[k], c, byte) for c in cpus) + " |")
