#!/usr/bin/env python3
"""Runs the rows of bench/confronta with hyperfine and GNU time and prints them as one Markdown table.

bench/confronta builds the programs and the corpora, then calls this with their paths; see its usage.
Progress goes to standard error, the tables to standard output: the programs, then the kernels alone
(bench/micro on the first MiB of every corpus).
"""
import argparse
import dataclasses
import json
import os
import platform
import shlex
import signal
import statistics
import subprocess
import sys
import tempfile

KIB_OBIETTIVO, KIB_LIMITE = 4 * 1024, 8 * 1024  # peak resident memory of lettrino-spazi
TUTTI_I_CORE = [("real Italian, 256 MiB", "vero-italiano"), ("real many scripts, 256 MiB", "vero-multiscrittura"),
                ("real CJK, 256 MiB", "vero-cjk"), ("real abugidas, 256 MiB", "vero-abugida"),
                ("real right-to-left, 256 MiB", "vero-destrorse"), ("real alphabets, 256 MiB", "vero-alfabeti"),
                ("uniform random bytes, 256 MiB", "casuale")]
SOGLIA_LENTO = 1.0  # seconds: a command slower than this is timed in the few runs of --lenti
GIRO = 5  # runs of each command in one round


@dataclasses.dataclass(frozen=True)
class Tempo:
    """A median, and the runs it took when the command was slow and had fewer."""

    secondi: float
    giri: int | None = None


@dataclasses.dataclass
class Banco:
    """What every row needs: the settings, the programs, the measurements made so far and the rows."""

    giri: int
    lenti: int
    cpu: int
    tutti: bool
    corpora: str
    nuovo: str
    portabile: str
    oggi: str
    avx2: str  # the build capped at AVX2, and today's; empty where there is none
    oggi_avx2: str
    cartella: str
    misure: dict = dataclasses.field(default_factory=dict)
    carico: tuple = dataclasses.field(default_factory=os.getloadavg)  # the machine's, when the timing starts
    righe: list = dataclasses.field(default_factory=list)

    def corpus(self, nome):
        return os.path.join(self.corpora, nome)

    def costruzioni(self):
        """Each build timed on every corpus: its name, its programs, today's programs or nothing."""
        elenco = [("default build", self.nuovo, self.oggi)]
        if self.avx2:
            elenco.append(("capped at AVX2", self.avx2, self.oggi_avx2 or None))
        return elenco


# Measuring


def unCore(banco, comando):
    """The command pinned to the benchmark's CPU, pipelines included, unless every row runs on all CPUs."""
    if banco.tutti:
        return comando
    if "|" in comando:
        comando = "sh -c " + shlex.quote(comando)
    return f"taskset -c {banco.cpu} {comando}"


def lento(comando):
    """Whether one run of the command takes longer than SOGLIA_LENTO; a slow run is stopped there."""
    with subprocess.Popen(["sh", "-c", comando], stdout=subprocess.DEVNULL, start_new_session=True) as figlio:
        try:
            figlio.wait(timeout=SOGLIA_LENTO)
            return False
        except subprocess.TimeoutExpired:
            os.killpg(figlio.pid, signal.SIGKILL)
            return True


def cronometra(banco, comandi, giri, riscaldamento, shell, fissato):
    """The times in seconds of every run of each command, by hyperfine, itself pinned to the benchmark's CPU if
    fissato (so that the commands need no taskset of their own, whose start would be timed too)."""
    uscita = os.path.join(banco.cartella, "misura.json")
    davanti = ["taskset", "-c", str(banco.cpu)] if fissato and not banco.tutti else []
    subprocess.run([*davanti, "hyperfine", "--style", "none", "--warmup", str(riscaldamento), "--runs", str(giri),
                    "--export-json", uscita, *([] if shell else ["--shell=none"]), *comandi],
                   stdout=subprocess.DEVNULL, check=True)
    with open(uscita) as f:
        return [r["times"] for r in json.load(f)["results"]]


def aTurni(banco, comandi, giri, riscaldamento, shell, fissato):
    """The median of each command over rounds of a few runs, in turn and in alternating order, so that a burst of
    load from elsewhere falls on every side rather than on one."""
    volte = {c: [] for c in comandi}
    ordine = list(comandi)
    while ordine and len(volte[ordine[0]]) < giri:
        n = min(GIRO, giri - len(volte[ordine[0]]))
        misurati = cronometra(banco, ordine, n, riscaldamento if not volte[ordine[0]] else 1, shell, fissato)
        for c, t in zip(ordine, misurati):
            volte[c] += t
        ordine.reverse()
    return {c: statistics.median(t) for c, t in volte.items()}


def tempi(banco, comandi, giri=None, riscaldamento=3, shell=True, fissato=False):
    """The Tempo of each command, timed side by side; a slow one in the few runs of --lenti and no warm-up,
    which spares minutes where today's build is slow. A group already timed is not timed again."""
    chiave = (tuple(comandi), giri, riscaldamento, shell, fissato)
    if chiave not in banco.misure:
        print("timing:", " ; ".join(comandi), file=sys.stderr)
        lenti = [c for c in comandi if lento(c)]
        secondi = aTurni(banco, [c for c in comandi if c not in lenti], giri or banco.giri, riscaldamento, shell,
                         fissato)
        for c in lenti:
            secondi |= aTurni(banco, [c], banco.lenti, 0, shell, fissato)
        banco.misure[chiave] = [Tempo(secondi[c], banco.lenti if c in lenti else None) for c in comandi]
    return banco.misure[chiave]


def piccoMemoria(comando, ingresso, volte=3):
    """The largest peak resident memory in KiB of a few runs, as GNU time reads it from the kernel."""
    picco = 0
    for _ in range(volte):
        with open(ingresso, "rb") as f:
            esito = subprocess.run(["/usr/bin/time", "-f", "%M", *comando], stdin=f, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE, text=True, check=True)
        picco = max(picco, int(esito.stderr.split()[-1]))
    return picco


def piccoMemoriaTubo(programma, ingresso, volte=3):
    """The same for a program reading a pipe from cat: GNU time runs the program alone."""
    picco = 0
    for _ in range(volte):
        comando = f"cat {shlex.quote(ingresso)} | /usr/bin/time -f %M {programma} > /dev/null"
        esito = subprocess.run(["sh", "-c", comando], stderr=subprocess.PIPE, text=True, check=True)
        picco = max(picco, int(esito.stderr.split()[-1]))
    return picco


# Writing the rows


def durata(tempo):
    s = tempo.secondi
    testo = f"{s:.2f} s" if s >= 1 else f"{s * 1000:.1f} ms" if s >= 0.01 else f"{s * 1000:.2f} ms"
    return testo + (f" ({tempo.giri} run{'s' if tempo.giri > 1 else ''})" if tempo.giri else "")


def giudizio(valore, obiettivo, limite):
    if obiettivo is None:
        return ""
    if valore <= obiettivo:
        return "goal met"
    return "must met" if limite is not None and valore <= limite else "**missed**"


def giudizioOggi(rapporto):
    """The verdict of a row whose goal is no slower than today's build; start-up times are noisy."""
    if rapporto <= 1:
        return "met"
    return f"within 5% ({rapporto:.2f}x today)" if rapporto <= 1.05 else f"**{rapporto:.2f}x today**"


def nuclei(banco, tutti=False):
    return f"all {len(os.sched_getaffinity(0))}" if tutti or banco.tutti else f"1 (CPU {banco.cpu})"


def riga(banco, caso, core, riferimento, t_rif, t_prog, obiettivo=None, limite=None, t_oggi=None, soglia=None,
         verdetto=None):
    """A timed row: the ratio is the program's time over the reference's, today's build beside it. A goal other
    than a ratio comes as the words soglia and verdetto."""
    rapporto = t_prog.secondi / t_rif.secondi
    if soglia is None:
        soglia = "" if obiettivo is None else f"{obiettivo}" + ("" if limite is None else f" ({limite})")
        verdetto = giudizio(rapporto, obiettivo, limite)
    oggi = ""
    if t_oggi is not None:
        oggi = f"{durata(t_oggi)}, ratio {t_oggi.secondi / t_rif.secondi:.2f}"
    banco.righe.append([caso, core, riferimento, durata(t_rif), durata(t_prog), f"{rapporto:.2f}", soglia, verdetto,
                        oggi])


# The kinds of row


def spazi(banco, nome, programmi=None):
    return os.path.join(programmi or banco.nuovo, "lettrino-spazi") + " < " + banco.corpus(nome)


def controWc(banco, caso, corpus, obiettivi):
    """lettrino-spazi of each build against wc -l over the same file, on one core, all side by side, today's build
    beside each; obiettivi gives each build's goal and must, or None."""
    comandi = [unCore(banco, f"wc -l < {banco.corpus(corpus)}")]
    for _, programmi, oggi in banco.costruzioni():
        comandi += [unCore(banco, spazi(banco, corpus, programmi))] + ([unCore(banco, spazi(banco, corpus, oggi))]
                                                                       if oggi else [])
    misure = iter(tempi(banco, comandi))
    wc = next(misure)
    for nome, _, oggi in banco.costruzioni():
        nuovo = next(misure)
        t_oggi = next(misure) if oggi else None
        obiettivo, limite = obiettivi.get(nome) or (None, None)
        riga(banco, f"{nome}: `lettrino-spazi` over {caso}", nuclei(banco), "`wc -l`", wc, nuovo, obiettivo, limite,
             t_oggi)


def controOggi(banco, caso, corpus):
    """lettrino-spazi on one core against today's build: the sequential path must not lose speed."""
    _, nuovo, oggi = tempi(banco, [unCore(banco, f"wc -l < {banco.corpus(corpus)}"),
                                   unCore(banco, spazi(banco, corpus)),
                                   unCore(banco, f"{banco.oggi}/lettrino-spazi < {banco.corpus(corpus)}")])
    riga(banco, f"`lettrino-spazi` over {caso}", nuclei(banco), "today's build", oggi, nuovo, 1.0, 1.05)


def tuttiICore(banco, caso, corpus):
    """lettrino-spazi free to use every CPU allowed, against wc -l, today's build beside."""
    wc, nuovo, oggi = tempi(banco, [f"wc -l < {banco.corpus(corpus)}", spazi(banco, corpus),
                                    f"{banco.oggi}/lettrino-spazi < {banco.corpus(corpus)}"])
    riga(banco, f"`lettrino-spazi` over {caso}", nuclei(banco, tutti=True), "`wc -l`", wc, nuovo, 0.25, 0.35, oggi)


def portabile(banco, caso, corpus, obiettivo, limite):
    """The build with the portable loops alone, on one core, against wc -l."""
    wc, nuovo = tempi(banco, [unCore(banco, f"wc -l < {banco.corpus(corpus)}"),
                              unCore(banco, f"{banco.portabile}/lettrino-spazi < {banco.corpus(corpus)}")])
    riga(banco, f"portable build, `lettrino-spazi` over {caso}", nuclei(banco), "`wc -l`", wc, nuovo, obiettivo,
         limite)


def altro(banco, caso, riferimento, comando_rif, comando):
    """Any command against a reference, on one core, no goal: for context."""
    t_rif, t_prog = tempi(banco, [unCore(banco, comando_rif), unCore(banco, comando)])
    riga(banco, caso, nuclei(banco), riferimento, t_rif, t_prog)


def controWcM(banco, caso, corpus):
    """How many times faster than counting characters with wc -m."""
    wcm, nuovo = tempi(banco, [unCore(banco, f"env LC_ALL=C.UTF-8 wc -m < {banco.corpus(corpus)}"),
                               unCore(banco, spazi(banco, corpus))])
    volte = wcm.secondi / nuovo.secondi
    banco.righe.append([f"`lettrino-spazi` over {caso}", nuclei(banco), "`LC_ALL=C.UTF-8 wc -m`", durata(wcm),
                        durata(nuovo), f"{volte:.1f}x faster", "(20x faster)",
                        "must met" if volte >= 20 else "**missed**", ""])


def memoria(banco, caso, corpus):
    """Peak resident memory of lettrino-spazi free to use every CPU, wc -l and today's build beside."""
    ingresso = banco.corpus(corpus)
    wc = piccoMemoria(["wc", "-l"], ingresso)
    nuovo = piccoMemoria([os.path.join(banco.nuovo, "lettrino-spazi")], ingresso)
    oggi = piccoMemoria([os.path.join(banco.oggi, "lettrino-spazi")], ingresso)
    banco.righe.append([f"peak memory of `lettrino-spazi`, {caso}", nuclei(banco, tutti=True), "`wc -l`",
                        f"{wc} KiB", f"{nuovo} KiB", f"{nuovo / wc:.2f}", "4 MiB (8 MiB)",
                        giudizio(nuovo, KIB_OBIETTIVO, KIB_LIMITE), f"{oggi} KiB"])


def dueCpu():
    """The two lowest CPUs allowed, as `taskset -c` takes them: 0,1 on a machine of their own."""
    return ",".join(str(c) for c in sorted(os.sched_getaffinity(0))[:2])


def tubo(banco, caso, corpus):
    """lettrino-spazi reading cat through a pipe against wc -l through the same pipe: unpinned, with both pipelines on
    two CPUs, and with both on the one CPU of the per-core rows (no slower than today's build, which reads it as the
    line reader still does on one CPU); today's build beside each; and its peak memory."""
    f = banco.corpus(corpus)
    nuovo = os.path.join(banco.nuovo, "lettrino-spazi")
    oggi = os.path.join(banco.oggi, "lettrino-spazi")
    tubi = [f"cat {f} | wc -l", f"cat {f} | {nuovo}", f"cat {f} | {oggi}"]
    due = dueCpu()
    for cpu, obiettivo, limite in ((None, 0.8, 1.0), (due, 0.9, 1.1)):
        comandi = tubi if cpu is None else [f"taskset -c {cpu} sh -c {shlex.quote(c)}" for c in tubi]
        wc, t_nuovo, t_oggi = tempi(banco, comandi)
        core = nuclei(banco, tutti=True) if cpu is None else f"2 (CPUs {cpu})"
        riga(banco, f"`cat F \\| lettrino-spazi`, {caso}", core, "`cat F \\| wc -l`", wc, t_nuovo, obiettivo,
             limite, t_oggi)
    _, t_nuovo, t_oggi = tempi(banco, [f"taskset -c {banco.cpu} sh -c {shlex.quote(c)}" for c in tubi])
    riga(banco, f"`cat F \\| lettrino-spazi` on one CPU, {caso}", f"1 (CPU {banco.cpu})", "today's build", t_oggi,
         t_nuovo, 1.0, 1.05)
    picco, picco_oggi, picco_wc = (piccoMemoriaTubo(p, f) for p in (nuovo, oggi, "wc -l"))
    banco.righe.append([f"peak memory of `cat F \\| lettrino-spazi`, {caso}", nuclei(banco, tutti=True),
                        "`wc -l`", f"{picco_wc} KiB", f"{picco} KiB", f"{picco / picco_wc:.2f}", "4 MiB (8 MiB)",
                        giudizio(picco, KIB_OBIETTIVO, KIB_LIMITE), f"{picco_oggi} KiB"])


def avvio(banco, programma, caso, ingresso):
    """Start-up against wc -l and today's build, on one CPU like the other per-core rows (a start costs a
    process, not cores, and unpinned it meets every other process); no file means hyperfine's empty input, no
    shell."""
    if ingresso is None:
        comandi = ["wc -l", os.path.join(banco.nuovo, programma), os.path.join(banco.oggi, programma)]
    else:
        comandi = [f"{c} < {banco.corpus(ingresso)}"
                   for c in ("wc -l", os.path.join(banco.nuovo, programma), os.path.join(banco.oggi, programma))]
    wc, nuovo, oggi = tempi(banco, comandi, giri=banco.giri * 4, riscaldamento=10, shell=ingresso is not None,
                            fissato=True)
    riga(banco, f"start-up of `{programma}`, {caso}", nuclei(banco), "`wc -l`", wc, nuovo, t_oggi=oggi,
         soglia="today's build or less", verdetto=giudizioOggi(nuovo.secondi / oggi.secondi))


def lettrino(banco, caso, modello, riferimento, comando_rif, obiettivo=None, limite=None):
    """lettrino over one input, modello being its command with {} for the program, against a reference, on one
    core, today's build beside."""
    nuovo = modello.format(os.path.join(banco.nuovo, "lettrino"))
    oggi = modello.format(os.path.join(banco.oggi, "lettrino"))
    t_rif, t_prog, t_oggi = tempi(banco, [unCore(banco, comando_rif), unCore(banco, nuovo), unCore(banco, oggi)])
    riga(banco, f"`lettrino` over {caso}", nuclei(banco), riferimento, t_rif, t_prog, obiettivo, limite, t_oggi)


# The table


# Goals: (goal, must) of each build, for real running text, Italian prose, random bytes, four-byte sequences and
# the word lists of the project's own corpora (the last round's, for the default build alone).
VERO = {"default build": (1.1, 1.4), "capped at AVX2": (1.2, 1.6)}
ITALIANO = {"default build": (0.9, 1.0), "capped at AVX2": (1.0, 1.1)}
CASUALE = {"default build": (1.3, 1.8), "capped at AVX2": (1.5, 2.5)}
QUATTRO = {"default build": (1.2, 1.6), "capped at AVX2": (1.3, 2.0)}
LISTE = {"default build": (1.2, 1.6)}

CORPORA = [
    ("real Italian prose (messages, manual pages, fortunes), 256 MiB", "vero-italiano", ITALIANO),
    ("real text in hundreds of languages, 256 MiB", "vero-multiscrittura", VERO),
    ("real Chinese, Japanese, Korean, Yi, 256 MiB", "vero-cjk", VERO),
    ("real text in the abugidas of South and Southeast Asia, 256 MiB", "vero-abugida", VERO),
    ("real Arabic, Hebrew, Syriac, Thaana, N'Ko, Adlam, 256 MiB", "vero-destrorse", VERO),
    ("real Cyrillic, Greek, Armenian, Georgian, Ethiopic, Cherokee, Canadian syllabics, Tifinagh, Vai, 256 MiB",
     "vero-alfabeti", VERO),
    ("real text in four-byte scripts (Gothic, Shavian, Chakma, Adlam) and emoji, 256 MiB", "vero-supplementari",
     QUATTRO),
    ("uniform random bytes, 256 MiB", "casuale", CASUALE),
    ("Italian prose (fortunes), 256 MiB", "italiano", ITALIANO),
    ("many scripts (manual pages), 256 MiB", "multiscrittura", LISTE),
    ("CJK (word lists, manual pages), 256 MiB", "cjk", LISTE),
    ("abugidas (word lists), 256 MiB", "abugida", LISTE),
    ("Arabic, Hebrew, Thaana (word lists), 256 MiB", "destrorse", LISTE),
    ("Cyrillic, Greek, Armenian, Georgian, Ethiopic (word lists), 256 MiB", "alfabeti", LISTE),
    ("random bytes with a line feed in 64, 256 MiB", "malformato", {"default build": (1.5, 2.0)}),
    ("emoji in prose and the letters of planes 1-3 (four-byte sequences), 256 MiB", "supplementari", QUATTRO),
]


def tubi(banco):
    for caso, corpus, _ in CORPORA:
        tubo(banco, caso, corpus)


def righe(banco):
    c = banco.corpus
    for caso, corpus, obiettivi in CORPORA:
        controWc(banco, caso, corpus, obiettivi)
    tubi(banco)
    altro(banco, "`cat` alone over Italian prose, 256 MiB", "`wc -l`", f"wc -l < {c('italiano')}",
          f"cat < {c('italiano')} > /dev/null")
    controWcM(banco, "many scripts, 256 MiB", "multiscrittura")
    portabile(banco, "Italian prose, 256 MiB", "italiano", 1.3, 2.0)
    portabile(banco, "many scripts, 256 MiB", "multiscrittura", 3.0, 4.0)
    for caso, corpus in [("Italian prose, 256 MiB", "italiano"), ("many scripts, 256 MiB", "multiscrittura")]:
        tuttiICore(banco, caso, corpus)
        controOggi(banco, caso, corpus)
    # Every CPU on real text of each family and on uniform random bytes, where the letters rather than the page
    # cache may bound the count, with the peak memory of each.
    for caso, corpus in TUTTI_I_CORE:
        tuttiICore(banco, caso, corpus)
        memoria(banco, caso, corpus)
    for caso, corpus in [("Italian prose", "italiano"), ("many scripts", "multiscrittura"), ("CJK", "cjk"),
                         ("abugidas", "abugida"), ("Arabic, Hebrew, Thaana", "destrorse"),
                         ("Cyrillic, Greek, ...", "alfabeti"), ("random bytes", "malformato")]:
        memoria(banco, caso, corpus)
    for programma in ("lettrino", "lettrino-spazi"):
        avvio(banco, programma, "hyperfine's empty input, no shell", None)
        avvio(banco, programma, "an empty file", "vuoto")
        avvio(banco, programma, "4 KiB of prose", "piccolo")
    lettrino(banco, "256 MiB of white space, then a word, regular file", "{} < " + c("spazi256"), "`wc -l`",
             f"wc -l < {c('spazi256')}")
    lettrino(banco, "a 64 MiB word of あ, regular file", "{} < " + c("kana64"), "`wc -l`",
             f"wc -l < {c('kana64')}", 1.3, 2.0)
    lettrino(banco, "a 256 MiB word of あ, regular file", "{} < " + c("kana256"), "`wc -l`",
             f"wc -l < {c('kana256')}")
    lettrino(banco, "a 256 MiB word of 中, regular file", "{} < " + c("han256"), "`wc -l`",
             f"wc -l < {c('han256')}")
    lettrino(banco, "a 64 MiB word of `a`, regular file", "{} < " + c("lettera64"),
             "`lettrino-spazi` over 64 MiB of lines of `a`", spazi(banco, "righe64"), 1.0, 1.3)
    lettrino(banco, "a 64 MiB word of prose, regular file", "{} < " + c("parola64"),
             "`lettrino-spazi` over the same prose with its spaces", spazi(banco, "prosa64"), 1.0, 2.0)
    lettrino(banco, "a 64 MiB word of `a` through a pipe", f"cat {c('lettera64')} | {{}}",
             "`wc -l` through the same pipe",
             f"cat {c('lettera64')} | wc -l")
    lettrino(banco, "a 64 MiB word of `a` through a stream socket", f"bench/presa {c('lettera64')} {{}}",
             "`bench/presa` into `wc -l`", f"bench/presa {c('lettera64')} wc -l")


# The kernels alone


def velocitaNuclei(banco, micro, mib):
    """The GB/s of each kernel over the first mib MiB of each corpus, by (kernel, corpus): the medians of three runs
    of bench/micro, on the benchmark's CPU."""
    uscita = os.path.join(banco.cartella, "micro.json")
    comando = [micro, f"--corpora={banco.corpora}", f"--mib={mib}", "--benchmark_filter=^file/",
               "--benchmark_repetitions=3", "--benchmark_report_aggregates_only=true", f"--benchmark_out={uscita}",
               "--benchmark_out_format=json"]
    print("timing: the kernels alone,", " ".join(comando), file=sys.stderr)
    subprocess.run(([] if banco.tutti else ["taskset", "-c", str(banco.cpu)]) + comando, stdout=subprocess.DEVNULL,
                   check=True)
    with open(uscita) as f:
        misure = json.load(f)["benchmarks"]
    velocita = {}
    for m in misure:
        if m.get("aggregate_name") == "median":
            _, nucleo, corpus = m["run_name"].split("/", 2)
            velocita[nucleo, corpus] = m["bytes_per_second"] / 1e9
    return velocita


def giudizioAlto(valore, obiettivo, limite):
    """The verdict of a row where more is better."""
    return "goal met" if valore >= obiettivo else "must met" if valore >= limite else "**missed**"


def righeNuclei(banco, velocita, mib):
    """The goals of the kernels alone: AVX2 and VBMI on every family of real running text, SSE2 against the portable
    loops on every corpus."""
    corpora = sorted({c for _, c in velocita})
    caso = f"kernel alone (`bench/micro`, {mib} MiB)"
    for nucleo, obiettivo, limite in (("avx2", 10, 6), ("avx512vbmi", 15, 10)):
        for corpus in corpora:
            if corpus.startswith("vero-") and (nucleo, corpus) in velocita:
                v = velocita[nucleo, corpus]
                banco.righe.append([f"{caso}: {nucleo} over `{corpus}`", nuclei(banco), "", "", f"{v:.2f} GB/s", "",
                                    f"{obiettivo} GB/s ({limite} GB/s)", giudizioAlto(v, obiettivo, limite), ""])
    for corpus in corpora:
        if ("sse2", corpus) in velocita:
            portabile, sse2 = velocita["portabile", corpus], velocita["sse2", corpus]
            banco.righe.append([f"{caso}: sse2 over `{corpus}`", nuclei(banco), "portable loops",
                                f"{portabile:.2f} GB/s", f"{sse2:.2f} GB/s", f"{sse2 / portabile:.2f}", "1.5 (1.0)",
                                giudizioAlto(sse2 / portabile, 1.5, 1.0), ""])


def tabellaNuclei(velocita, mib):
    nomi = list(dict.fromkeys(n for n, _ in velocita))
    print(f"\nThe kernels alone: GB/s over the first {mib} MiB of each corpus (`bench/micro`, medians of 3 runs).\n")
    print("| corpus | " + " | ".join(nomi) + " |")
    print("|---|" + "---|" * len(nomi))
    for corpus in sorted({c for _, c in velocita}):
        print(f"| {corpus} | " + " | ".join(f"{velocita[n, corpus]:.2f}" if (n, corpus) in velocita else ""
                                           for n in nomi) + " |")


def macchina(argomenti, banco):
    modello = platform.processor() or platform.machine()
    bandiere = set()
    with open("/proc/cpuinfo") as f:
        for linea in f:
            chiave, _, valore = linea.partition(":")
            if chiave.strip() == "model name":
                modello = valore.strip()
            elif chiave.strip() in ("flags", "Features"):
                bandiere |= set(valore.split())
    importanti = ["avx2", "avx512bw", "avx512vbmi"] if platform.machine() in ("x86_64", "AMD64") else ["asimd", "sve"]
    compilatore = subprocess.run(["c++", "--version"], capture_output=True, text=True).stdout.splitlines()[0]
    print(f"Machine: {modello}, {os.cpu_count()} CPUs, {len(os.sched_getaffinity(0))} allowed; "
          f"{platform.system()} {platform.release()}; {compilatore}.  ")
    print("CPU flags: " + ", ".join(f"{b} {'yes' if b in bandiere else 'no'}" for b in importanti) + ".  ")
    scelte = [("this build", argomenti.nuclei), ("capped at AVX2", argomenti.nuclei_avx2),
              ("portable build", argomenti.nuclei_portabile),
              (f"today's build ({argomenti.revisione})", argomenti.nuclei_oggi)]
    note = [f"{nome} {n.split()[0]} (runs {' '.join(n.split()[1:])})" for nome, n in scelte if n.strip()]
    if note:
        print("Kernels chosen: " + "; ".join(note) + ".  ")
    if banco.tutti:
        print("Cores: no pinning, every row on all CPUs allowed.  ")
    else:
        print(f"Cores: rows marked 1 are pinned to CPU {banco.cpu} (`taskset -c {banco.cpu}` on both sides); "
              "rows marked all run unpinned.  ")
    print("Load average: " + " ".join(f"{x:.1f}" for x in banco.carico) + " at the start, "
          + " ".join(f"{x:.1f}" for x in os.getloadavg()) + " at the end (1, 5 and 15 minutes).  ")
    print(f"Medians of {banco.giri} runs (start-up {banco.giri * 4}), in rounds of {GIRO} in turn; "
          "ratio = time / time of the reference; "
          f"today's build is revision {argomenti.revisione}, with its ratio to the same reference.\n")


def main():
    p = argparse.ArgumentParser(description=__doc__)
    for nome in ("giri", "lenti", "cpu", "tutti"):
        p.add_argument("--" + nome, type=int, required=True)
    p.add_argument("--mib", type=int, default=32)
    p.add_argument("--solo-tubi", action="store_true", help="only the rows of a pipe from cat, and no kernels alone")
    for nome in ("corpora", "revisione", "nuovo", "portabile", "oggi", "micro"):
        p.add_argument("--" + nome, required=True)
    for nome in ("avx2", "oggi-avx2", "nuclei", "nuclei-portabile", "nuclei-avx2", "nuclei-oggi"):
        p.add_argument("--" + nome, default="")
    a = p.parse_args()
    with tempfile.TemporaryDirectory() as cartella:
        banco = Banco(a.giri, a.lenti, a.cpu, bool(a.tutti), a.corpora, a.nuovo, a.portabile, a.oggi, a.avx2,
                      a.oggi_avx2, cartella)
        if a.solo_tubi:
            tubi(banco)
            velocita = {}
        else:
            righe(banco)
            velocita = velocitaNuclei(banco, a.micro, a.mib)
            righeNuclei(banco, velocita, a.mib)
    macchina(a, banco)
    print("| case | cores | reference | reference | program | ratio | goal (must) | verdict | today's build |")
    print("|---|---|---|---|---|---|---|---|---|")
    for r in banco.righe:
        print("| " + " | ".join(r) + " |")
    if velocita:
        tabellaNuclei(velocita, a.mib)


main()
