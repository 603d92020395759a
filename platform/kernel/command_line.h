// command_line.h: how a started program splits its command line into
// arguments, by the rules of the C runtime's start-up code.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The first argument, the program's name, runs to the next blank or tab, or,
// when it begins with '"', to the next '"'; backslashes are ordinary in it.
// After it: blanks and tabs separate arguments; '"' toggles quoting; 2n
// backslashes before '"' give n backslashes and a toggle, 2n+1 give n
// backslashes and a literal '"'; other backslashes are literal. A quoted
// empty text ("") is an argument of its own.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

}  // namespace platform
