#include "kernel/command_line.h"

namespace platform {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The program's name: every quote toggles quoting and is dropped, wherever it
// stands, and backslashes are plain characters.
std::string takeProgramName(std::string_view line, std::size_t &i) {
    std::string name;
    bool quoted = false;
    while (i < line.size() && (quoted || !isBlank(line[i]))) {
        if (line[i] == '"')
            quoted = !quoted;
        else
            name += line[i];
        ++i;
    }
    return name;
}

std::string takeArgument(std::string_view line, std::size_t &i) {
    std::string arg;
    bool quoted = false;
    while (i < line.size() && (quoted || !isBlank(line[i]))) {
        char c = line[i];
        if (c == '\\') {
            std::size_t run = 0;
            while (i < line.size() && line[i] == '\\') ++run, ++i;
            if (i < line.size() && line[i] == '"') {
                arg.append(run / 2, '\\');
                if (run % 2 == 1) {
                    arg += '"';
                    ++i;
                }
                // An even run leaves the quote to be read as a quote next.
            } else {
                arg.append(run, '\\');
            }
        } else if (c == '"') {
            // Within quotes, a doubled quote is one literal quote and the
            // quoted part goes on.
            if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                arg += '"';
                i += 2;
            } else {
                quoted = !quoted;
                ++i;
            }
        } else {
            arg += c;
            ++i;
        }
    }
    return arg;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> args;
    std::size_t i = 0;
    while (i < line.size() && isBlank(line[i])) ++i;
    if (i == line.size()) return args;
    args.push_back(takeProgramName(line, i));
    for (;;) {
        while (i < line.size() && isBlank(line[i])) ++i;
        if (i == line.size()) break;
        args.push_back(takeArgument(line, i));
    }
    return args;
}

}  // namespace platform
