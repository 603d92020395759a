// rc_compiler.h: the resource-script compiler behind zelvane-rc.
//
// It reads the subset of the resource-script language that the program's
// script uses (dialog templates in the classic form, icons, #include of
// headers of #defines) and produces each resource's bytes exactly as
// Windows holds them, then the C++ source that links them into a program
// (platform/kernel/resources.h). See README.md beside this file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zelvane_rc {

/* ---- Resource types, as Windows numbers them ---------------------------- */
constexpr unsigned kTypeIcon = 3;
constexpr unsigned kTypeDialog = 5;
constexpr unsigned kTypeGroupIcon = 14;

/* The language of resources that no LANGUAGE statement names: US English,
   as the platform's own compiler marks them on an English system. A script
   that means its resources for every language says LANGUAGE LANG_NEUTRAL,
   SUBLANG_NEUTRAL. */
constexpr std::uint16_t kDefaultLanguage = 0x0409;

/* Nesting of #include beyond this is taken for a loop. */
constexpr int kMaxIncludeDepth = 32;

/* A script never needs more tokens than this once its #defines are put in;
   beyond it a name is taken to expand without end (each #define naming the
   next twice doubles the count), which would otherwise fill the memory. */
constexpr std::size_t kMaxScriptTokens = 100000;

/* Nor does it put #define values in for names more often than this: a chain
   of #defines each naming the next twice, ending in an empty one, adds no
   token but doubles the work at each step. */
constexpr std::size_t kMaxNameExpansions = 1000000;

/* One compiled resource. */
struct Resource {
    unsigned type = 0;
    std::string name;  // upper-case name; empty when the resource is numbered
    unsigned id = 0;   // the number, when `name` is empty
    std::vector<unsigned char> data;
    std::uint16_t language = kDefaultLanguage;  // MAKELANGID(primary, sub)
    std::string origin;  // "file:line" of the statement, for messages
};

/* Where the compiler finds its files. */
struct Options {
    std::vector<std::string> includeDirs;  // searched after the script's own folder
    // Reads a whole file into `contents`; false when it cannot be read.
    // Empty: read from the disk.
    std::function<bool(const std::string &path, std::string &contents)> readFile;
};

struct Result {
    std::vector<Resource> resources;
    std::vector<std::string> dependencies;  // every file read, the script first
    std::string error;                      // "file:line: error: ..." on failure
};

/* Compiles the script at `path`. False, with `result.error` set, on the first
   thing it does not understand. */
bool CompileScript(const std::string &path, const Options &options, Result &result);

/* The table a program's resources go in; a module of the layer that
   carries resources of its own (the open dialog) names another. */
constexpr const char *kModuleTable = "kModuleResources";

/* The C++ source defining platform::<tableName> and
   platform::<tableName>Count for `resources`. */
std::string EmitCpp(const std::vector<Resource> &resources, const std::string &scriptName,
                    const std::string &tableName = kModuleTable);

/* Appends `text` (Windows-1252 bytes) as a NUL-terminated UTF-16LE string. */
void AppendUtf16(std::vector<unsigned char> &out, const std::string &text);

}  // namespace zelvane_rc
