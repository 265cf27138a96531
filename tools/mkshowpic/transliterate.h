// File names as DOS can hold them: the accented Latin letters written without their accents.
#pragma once

#include <string>
#include <string_view>

namespace mkshowpic {

// UTF-8 text with the letters of Latin-1 and Latin Extended-A as capital ASCII letters (ü as
// U, é as E, ß as SS, æ as AE, ø as O, ł as L, ...), ASCII kept as it is and every other
// character (and any byte that is not UTF-8) left out.
std::string withoutAccents(std::string_view text);

} // namespace mkshowpic
