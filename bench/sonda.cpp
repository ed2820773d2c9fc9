// Prints the kernel set the programs choose on this CPU, then every set it
// runs: a target of the benchmark build, for bench/confronta.

#include <cstdio>

#include "nucleo.hpp"

int main() {
    std::printf("%s", lettrino::nucleoScelto().nome);
    for (const auto& nucleo : lettrino::nucleiEseguibili()) std::printf(" %s", nucleo.nome);
    std::printf("\n");
    return 0;
}
