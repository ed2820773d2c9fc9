// Prints the kernel set the programs choose on this CPU, then every set it
// runs. Built by bench/confronta against each build's tally library.

#include <cstdio>

#include "nucleo.hpp"

int main() {
    std::printf("%s", lettrino::nucleoScelto().nome);
    for (const auto& nucleo : lettrino::nucleiEseguibili()) std::printf(" %s", nucleo.nome);
    std::printf("\n");
    return 0;
}
