// Micro-benchmarks of the counting kernels by kind of text and length, odd
// lengths and offsets included. Run: build/bench/bin/micro
// (see bench/confronta for the whole programs against wc and cat).

#include <benchmark/benchmark.h>

#include <random>
#include <string>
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

const bool registrati = [] {
    for (const auto& nucleo : lettrino::nucleiEseguibili()) {
        for (const auto& [nome, campione] : campioni()) {
            benchmark::RegisterBenchmark((std::string("conta/") + nucleo.nome + "/" + nome).c_str(), conta, &nucleo,
                                         &campione)
                ->ArgsProduct({{16, 63, 256, 4099, 65536, 1 << 20}, {0, 3}});
        }
    }
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
