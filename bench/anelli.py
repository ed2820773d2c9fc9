#!/usr/bin/env python3
"""The uops and cycles of the letter kernels' runs as a build compiled them, one vector beyond ASCII, by llvm-mca.

Usage: bench/anelli.py MICRO [KERNEL [CPU [LLVM_MCA]]]
  e.g. bench/anelli.py build/bench/bench/micro avx2 znver3

KERNEL is avx2 (default), avx512 or avx512vbmi, CPU llvm-mca's -mcpu (default znver3; icelake-server for AVX-512),
LLVM_MCA the program (default llvm-mca-14). Where bench/uops.py compiles each set-up's step as a function of its own,
this reads the loop of each run (corsa) out of the binary: from its head through a vector that is not ASCII (the
path that loads the bytes after it) back to the head, without the branch of four-byte leads. So it counts what the
loop does, the constants that the compiler reloads and the vectors it spills included, which is what moves when a
change frees or takes a register. Prints a Markdown table, one row per set-up (two-byte leads / three-byte leads /
regions of the three-byte window, and Indic with VBMI).
"""
import re
import subprocess
import sys

micro = sys.argv[1]
nucleo = sys.argv[2] if len(sys.argv) > 2 else "avx2"
cpu = sys.argv[3] if len(sys.argv) > 3 else "znver3"
mca = sys.argv[4] if len(sys.argv) > 4 else "llvm-mca-14"
nomi = {"avx2": "4Avx2", "avx512": "6Avx512ILb0EE", "avx512vbmi": "6Avx512ILb1EE"}
byte = 32 if nucleo == "avx2" else 64


def assetto(k):
    due = ["-", "classes", "window"][k % 3]
    tre = ["-", "classes", "uniform"][k // 3 % 3]
    return f"{due} / {tre} / {k // 9 % 3}" + (" / Indic" if k >= 27 else "")


def istruzioni(corpo):
    righe = []
    for r in corpo.splitlines():
        m = re.match(r"\s+([0-9a-f]+):\s+(.*)", r)
        if m:
            righe.append((int(m.group(1), 16), re.sub(r"\s*#.*", "", m.group(2)).strip()))
    return righe


def meta(testo):
    m = re.match(r"j\w+\s+([0-9a-f]+)", testo)
    return int(m.group(1), 16) if m else None


def anello(righe):
    """The instructions of the loop's path through one vector beyond ASCII, jumps left out."""
    dove = {a: i for i, (a, _) in enumerate(righe)}
    indietro = [meta(t) for a, t in righe if t.startswith("j") and meta(t) is not None and meta(t) < a and meta(t) in dove]
    testa = min(indietro)
    trovato = []

    def cerca(i, cammino, secondi, passi):
        if trovato or passi > 500 or i >= len(righe):
            return
        a, t = righe[i]
        if t.startswith("ret") or re.search(r"\b0x3\(%r", t):  # the end of the run, the four-byte branch
            return
        secondi = secondi or bool(re.search(r"\b0x1\(%r\w+,%r\w+,1\)", t))  # the vector after it: not ASCII
        if not t.startswith("j"):
            cerca(i + 1, cammino + [t], secondi, passi + 1)
            return
        m = meta(t)
        condizionato = not t.startswith("jmp")
        if m == testa:
            if secondi:
                trovato.append(cammino)
            elif condizionato:
                cerca(i + 1, cammino, secondi, passi + 1)
            return
        vie = []
        if m is not None and m in dove and m > a:
            vie.append(dove[m])
        if condizionato:
            vie.append(i + 1)
        if secondi:
            vie.reverse()
        for via in vie:
            cerca(via, cammino, secondi, passi + 1)

    cerca(dove[testa], [], False, 0)
    return trovato[0] if trovato else None


testo = subprocess.run(["objdump", "-d", "--no-show-raw-insn", micro], capture_output=True, text=True, check=True).stdout
corse = {}
for m in re.finditer(r"(?m)^[0-9a-f]+ <_ZN8lettrino12_GLOBAL__N_15corsaINS0_" + nomi[nucleo] +
                     r"ELj(\d+)ELb0EEE\S*>:\n(.*?)\n(?=\n)", testo, re.S):
    corse[int(m.group(1))] = m.group(2)
print(f"| set-up | {cpu} uops | cycles | loads | stores |")
print("|---|---|---|---|---|")
for k in sorted(corse):
    corpo = anello(istruzioni(corse[k]))
    if corpo is None:
        print(f"| {assetto(k)} | | | | |")
        continue
    out = subprocess.run([mca, "-mcpu=" + cpu, "-iterations=200"], input="\n".join(corpo) + "\n",
                         capture_output=True, text=True, check=True).stdout
    uops = int(re.search(r"Total uOps:\s+(\d+)", out).group(1)) / 200 * 32 / byte
    cicli = int(re.search(r"Total Cycles:\s+(\d+)", out).group(1)) / 200 * 32 / byte
    scritture = [t for t in corpo if re.match(r"(v?mov\w*)\s+%\w+,\s*-?\w*\(", t)]
    letture = [t for t in corpo if "(" in t and not t.startswith(("lea", "nop")) and t not in scritture]
    print(f"| {assetto(k)} | {uops:.0f} | {cicli:.1f} | {len(letture)} | {len(scritture)} |")
