// File names and arguments in the programs' messages: a message is one line of text, so a
// name that could break it (a newline) or reach the terminal as a command (ESC) is quoted.
#pragma once

#include <string>
#include <string_view>

namespace vpc {

// The name as a message shows it: itself when it is printable UTF-8 text, else quoted as the
// shell's $'...' would type it, with \n, \t, \r, \\, \' and every other control character or
// byte that is not UTF-8 as \NNN in octal ("$'a\nb.png'", "$'\033]0;x\007.png'"), so that the
// terminal sees no control character and the name can be typed back as it is shown.
std::string shownName(std::string_view name);

// A message that may hold text from elsewhere (a library's), made one line: any control
// character left in it is written as \NNN in octal, as shownName writes it.
std::string oneLineMessage(std::string_view message);

} // namespace vpc
