#include "kernel/command_line.h"

namespace platform {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The program's name: no escapes, a leading quote runs to the next one.
std::string takeProgramName(std::string_view line, std::size_t &i) {
    std::string name;
    if (i < line.size() && line[i] == '"') {
        ++i;
        while (i < line.size() && line[i] != '"') name += line[i++];
        if (i < line.size()) ++i;  // the closing quote
    }
    while (i < line.size() && !isBlank(line[i])) name += line[i++];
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
                // An even run leaves the quote to toggle on the next pass.
            } else {
                arg.append(run, '\\');
            }
        } else if (c == '"') {
            quoted = !quoted;
            ++i;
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
