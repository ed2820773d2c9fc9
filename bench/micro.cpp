// Micro-benchmarks of the counting kernels by kind of text and length, odd
// lengths and offsets included, and every kernel over the first N MiB
// (default 4) of each corpus of a folder:
//   build/bench/micro [--corpora=DIR] [--mib=N] [Google Benchmark flags]
// e.g. --benchmark_filter='file/avx2/' for one kernel (see bench/confronta
// for the whole programs against wc and cat); caratteri/ and spazio/ time
// the character count and the white-space search the same way, and tratto/
// the two in the one pass the word reader takes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "nucleo.hpp"

namespace {

// Repeats a sample of each kind of text to the length asked.
std::string testo(const std::string& campione, std::size_t byte) {
    std::string t;
    while (t.size() < byte + 64) t += campione;
    return t;
}

std::string malformato() {
    std::mt19937 caso(7);
    std::string t(4096, '\0');
    for (auto& b : t) b = static_cast<char>(caso() % 256);
    return t;
}

const std::vector<std::pair<const char*, std::string>>& campioni() {
    static const std::vector<std::pair<const char*, std::string>> tutti = {
        {"ascii", "Nel mezzo del cammin di nostra vita mi ritrovai per una selva oscura.\n"},
        {"italiano", "Perch\xC3\xA9 l'uomo \xC3\xA8 gi\xC3\xA0 qui, citt\xC3\xA0 e virt\xC3\xB9.\n"},
        {"cirillico",
         "\xD0\x92 \xD1\x87\xD0\xB0\xD1\x89\xD0\xB0\xD1\x85 \xD1\x8E\xD0\xB3\xD0\xB0 \xD0\xB6\xD0\xB8\xD0\xBB "
         "\xD0\xB1\xD1\x8B \xD1\x86\xD0\xB8\xD1\x82\xD1\x80\xD1\x83\xD1\x81.\n"},
        {"cjk",
         "\xE4\xBB\x8A\xE6\x97\xA5\xE3\x81\xAF\xE3\x81\x84\xE3\x81\x84\xE5\xA4\xA9\xE6\xB0\x97\xE3\x81\xA7\xE3\x81\x99"
         "\xE3\x80\x82\n"},
        {"devanagari",
         "\xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\xA8\xE0\xA5\x8D\xE0\xA4\xA6\xE0\xA5\x80 \xE0\xA4\xAD\xE0\xA4\xBE\xE0\xA4\xB7"
         "\xE0\xA4\xBE \xE0\xA4\x95\xE0\xA4\xBE \xE0\xA4\xB6\xE0\xA4\xAC\xE0\xA5\x8D\xE0\xA4\xA6\xE0\xA5\xA4\n"},
        {"malformato", malformato()},
    };
    return tutti;
}

void conta(benchmark::State& stato, const lettrino::Nucleo* nucleo, const std::string* campione) {
    const auto byte = static_cast<std::size_t>(stato.range(0));
    const auto scarto = static_cast<std::size_t>(stato.range(1));
    const std::string t = testo(*campione, byte + scarto);
    const auto* p = reinterpret_cast<const unsigned char*>(t.data()) + scarto;
    for (auto _ : stato) benchmark::DoNotOptimize(nucleo->conta(p, byte));
    stato.SetBytesProcessed(static_cast<std::int64_t>(stato.iterations() * byte));
}

void contaFile(benchmark::State& stato, const lettrino::Nucleo* nucleo, const std::string* dati) {
    const auto* p = reinterpret_cast<const unsigned char*>(dati->data());
    for (auto _ : stato) benchmark::DoNotOptimize(nucleo->conta(p, dati->size()));
    stato.SetBytesProcessed(static_cast<std::int64_t>(stato.iterations() * dati->size()));
}

// The character count and the white-space search, apart and in the word
// reader's one pass, for the word corpora.
void caratteriFile(benchmark::State& stato, const lettrino::Nucleo* nucleo, const std::string* dati) {
    const auto* p = reinterpret_cast<const unsigned char*>(dati->data());
    for (auto _ : stato) benchmark::DoNotOptimize(nucleo->contaCaratteri(p, dati->size()));
    stato.SetBytesProcessed(static_cast<std::int64_t>(stato.iterations() * dati->size()));
}

void spazioFile(benchmark::State& stato, const lettrino::Nucleo* nucleo, const std::string* dati) {
    const auto* p = reinterpret_cast<const unsigned char*>(dati->data());
    for (auto _ : stato) benchmark::DoNotOptimize(nucleo->primoSpazio(p, dati->size()));
    stato.SetBytesProcessed(static_cast<std::int64_t>(stato.iterations() * dati->size()));
}

void trattoFile(benchmark::State& stato, const lettrino::Nucleo* nucleo, const std::string* dati) {
    const auto* p = reinterpret_cast<const unsigned char*>(dati->data());
    for (auto _ : stato) benchmark::DoNotOptimize(nucleo->primoSpazioContato(p, dati->size()));
    stato.SetBytesProcessed(static_cast<std::int64_t>(stato.iterations() * dati->size()));
}

void registraCampioni() {
    for (const auto& nucleo : lettrino::nucleiEseguibili()) {
        for (const auto& [nome, campione] : campioni()) {
            benchmark::RegisterBenchmark((std::string("conta/") + nucleo.nome + "/" + nome).c_str(), conta, &nucleo,
                                         &campione)
                ->ArgsProduct({{16, 63, 256, 4099, 65536, 1 << 20}, {0, 3}});
        }
    }
}

// The first byte bytes of each regular file of the folder of at least a MiB, by name: the corpora, not the
// files for start-up nor notes beside them.
std::vector<std::pair<std::string, std::string>> leggiCorpora(const std::filesystem::path& cartella, std::size_t byte) {
    std::vector<std::pair<std::string, std::string>> corpora;
    for (const auto& voce : std::filesystem::directory_iterator(cartella)) {
        if (!voce.is_regular_file() || voce.file_size() < (1U << 20)) continue;
        std::ifstream file(voce.path(), std::ios::binary);
        std::string dati(std::min<std::uintmax_t>(byte, voce.file_size()), '\0');
        file.read(dati.data(), static_cast<std::streamsize>(dati.size()));
        dati.resize(static_cast<std::size_t>(file.gcount()));
        corpora.emplace_back(voce.path().filename().string(), std::move(dati));
    }
    std::sort(corpora.begin(), corpora.end());
    return corpora;
}

// Takes --name=value out of argv, for the flags Google Benchmark does not know.
std::string opzione(int& argc, char** argv, std::string_view nome) {
    const std::string prefisso = "--" + std::string(nome) + "=";
    std::string valore;
    int scritti = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.substr(0, prefisso.size()) == prefisso) {
            valore = arg.substr(prefisso.size());
        } else {
            argv[scritti++] = argv[i];
        }
    }
    argc = scritti;
    return valore;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string cartella = opzione(argc, argv, "corpora");
    const std::string mib = opzione(argc, argv, "mib");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    registraCampioni();
    static std::vector<std::pair<std::string, std::string>> corpora;
    if (!cartella.empty()) {
        const std::size_t byte = (mib.empty() ? 4 : std::strtoull(mib.c_str(), nullptr, 10)) << 20U;
        corpora = leggiCorpora(cartella, byte);
        for (const auto& nucleo : lettrino::nucleiEseguibili()) {
            for (const auto& [nome, dati] : corpora) {
                benchmark::RegisterBenchmark(("file/" + std::string(nucleo.nome) + "/" + nome).c_str(), contaFile,
                                             &nucleo, &dati);
                benchmark::RegisterBenchmark(("caratteri/" + std::string(nucleo.nome) + "/" + nome).c_str(),
                                             caratteriFile, &nucleo, &dati);
                benchmark::RegisterBenchmark(("spazio/" + std::string(nucleo.nome) + "/" + nome).c_str(), spazioFile,
                                             &nucleo, &dati);
                benchmark::RegisterBenchmark(("tratto/" + std::string(nucleo.nome) + "/" + nome).c_str(), trattoFile,
                                             &nucleo, &dati);
            }
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
