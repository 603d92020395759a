// command_line.h: how a started program splits its command line into
// arguments, by the rules of the C runtime's start-up code.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The first argument, the program's name, runs to the first blank or tab
// outside quotes; every '"' in it toggles quoting and is dropped, and
// backslashes are ordinary in it. After it: blanks and tabs separate
// arguments; '"' toggles quoting, but within quotes '""' is one literal '"'
// and the quoting goes on; 2n backslashes before '"' give n backslashes and
// the quote, 2n+1 give n backslashes and a literal '"'; other backslashes are
// literal. A quoted empty text ("") is an argument of its own.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

}  // namespace platform
