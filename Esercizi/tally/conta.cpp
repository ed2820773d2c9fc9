/*
 * Hands the text's bytes to the kernel in use.
 */
#include "conta.hpp"

#include "nucleo.hpp"

namespace lettrino {

Conteggio contaLettrino(std::string_view s) noexcept {
    // Unsigned keeps bytes beyond ASCII positive.
    return nucleoScelto().conta(reinterpret_cast<const unsigned char*>(s.data()), s.size());
}

}  // namespace lettrino
