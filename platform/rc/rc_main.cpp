// rc_main.cpp: zelvane-rc, the build-time resource compiler.
//
//   zelvane-rc [-I folder]... [--depfile file] [--table name] -o output.cpp script.rc
//
// Compiles the script into a C++ source holding platform::kModuleResources,
// or the table that --table names.
// The output appears whole or not at all: it is written beside its final
// name and renamed into place, and removed again on any failure.
#include "rc_compiler.h"
#include "write_whole.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

namespace {

int Usage() {
    std::cerr << "usage: zelvane-rc [-I folder]... [--depfile file] [--table name] -o output.cpp script.rc\n";
    return 2;
}

// Make's rules read a blank or '#' in a name as the name's end or a comment.
std::string DepfileName(const std::string &path) {
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#') out += '\\';
        if (c == '$') out += '$';
        out += c;
    }
    return out;
}

std::string BaseName(const std::string &path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char **argv) {
    zelvane_rc::Options options;
    std::string output, depfile, script, table = zelvane_rc::kModuleTable;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-I" || arg == "-o" || arg == "--depfile" || arg == "--table") {
            if (i + 1 >= argc) return Usage();
            std::string value = argv[++i];
            if (arg == "-I") options.includeDirs.push_back(value);
            else if (arg == "-o") output = value;
            else if (arg == "--table") table = value;
            else depfile = value;
        } else if (arg.size() > 2 && arg.compare(0, 2, "-I") == 0) {
            options.includeDirs.push_back(arg.substr(2));
        } else if (!arg.empty() && arg[0] == '-') {
            std::cerr << "zelvane-rc: unknown option " << arg << "\n";
            return Usage();
        } else if (script.empty()) {
            script = arg;
        } else {
            return Usage();
        }
    }
    if (script.empty() || output.empty()) return Usage();

    zelvane_rc::Result result;
    if (!zelvane_rc::CompileScript(script, options, result)) {
        std::cerr << result.error << "\n";
        std::remove(output.c_str());  // a stale output would hide the failure from the build
        return 1;
    }
    if (!zelvane_rc::WriteWhole(output, zelvane_rc::EmitCpp(result.resources, BaseName(script), table))) {
        std::cerr << "zelvane-rc: cannot write " << output << "\n";
        return 1;
    }
    if (!depfile.empty()) {
        std::string rule = DepfileName(output) + ":";
        for (const std::string &dependency : result.dependencies) rule += " \\\n  " + DepfileName(dependency);
        if (!zelvane_rc::WriteWhole(depfile, rule + "\n")) {
            std::cerr << "zelvane-rc: cannot write " << depfile << "\n";
            std::remove(output.c_str());
            return 1;
        }
    }
    return 0;
}
