#pragma once

#include <string>
#include <string_view>

namespace lettrino {

// A file name as the programs print it, so that no name can forge a line or
// a column: as it is if every byte is plain, else quoted for the shell as
// GNU ls's shell-escape style does. Plain bytes are letters, digits, and
// + , - . / : @ _ and % , and well-formed UTF-8 that is no control
// character. Others quote the whole name in '...', a ' in it becoming '\'';
// a control character (C0, DEL, C1) or a malformed byte is written outside
// the quotes as $'\n' (\t \r too) or $'\ooo', one octal escape per byte.
// Pasting the result into a POSIX shell that knows $'...' gives the name
// back byte for byte.
std::string quotaNome(std::string_view nome);

// An argument in a message, in '...' as GNU's messages put it, or as
// quotaNome quotes it when it is not plain.
std::string quotaArgomento(std::string_view argomento);

}  // namespace lettrino
