// The program's file types for the desktop's chooser (chooser_filter.h).
#include "chooser_filter.h"

#include <string_view>

#include <FL/filename.H>

namespace display::fltk {

namespace {

// Stands in wherever one pattern cannot be narrower. Unlike "*.*", it also matches a name without
// a dot.
constexpr std::string_view kEveryName = "*";

std::vector<std::string> SplitPatterns(const std::string &patterns) {
    std::vector<std::string> out;
    std::string one;
    // The added ';' closes the last pattern, so it is stored like the others. " *.a ; ;*.b" gives
    // "*.a" and "*.b", the blank piece being dropped.
    for (const char c : patterns + ';') {
        if (c != ';') {
            one += c;
            continue;
        }
        while (!one.empty() && one.back() == ' ') one.pop_back();
        const std::size_t first = one.find_first_not_of(' ');
        if (first != std::string::npos) out.push_back(one.substr(first));
        one.clear();
    }
    return out;
}

// A pattern's characters with those the chooser reads as syntax quoted; the
// brackets of a label would end the pattern there, so either one matches
// any character instead.
std::string Quoted(std::string_view pattern) {
    std::string out;
    for (const char c : pattern) {
        if (c == '(' || c == ')') out += '?';
        else if (c == '[' || c == ']' || c == '{' || c == '}' || c == '|' || c == ',' || c == '\\') out += {'\\', c};
        else out += c;
    }
    return out;
}

// "*.ext", with nothing in ext that the chooser reads as syntax.
bool PlainExtension(std::string_view pattern) {
    // The size test rejects a bare "*."; a further dot is allowed, so "*.tar.gz" passes.
    return pattern.size() > 2 && pattern.substr(0, 2) == "*." &&
           pattern.find_first_of("*?()[]{}|,\\", 2) == std::string_view::npos;
}

}  // namespace

std::string ChooserLabel(const FileType &type) {
    std::string label;
    // Counts nested brackets: "Journals (*.jnl)" leaves "Journals". A stray closing bracket is
    // dropped, and an unclosed one drops the rest.
    int depth = 0;
    for (const char c : type.description) {
        if (c == '(' || c == '[') ++depth;
        else if (c == ')' || c == ']') depth = depth > 0 ? depth - 1 : 0;
        else if (depth == 0) label += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
    }
    while (!label.empty() && label.back() == ' ') label.pop_back();
    return label.empty() ? type.patterns : label;
}

std::string ChooserPattern(const std::string &patterns) {
    const std::vector<std::string> all = SplitPatterns(patterns);
    if (all.empty()) return std::string(kEveryName);
    for (const std::string &one : all)
        if (one == "*.*" || one == "*") return std::string(kEveryName);
    // A lone pattern keeps its own * and ? wherever they stand.
    if (all.size() == 1) return Quoted(all[0]);
    std::string extensions;
    for (const std::string &one : all) {
        // "data*.txt" beside "*.jnl" does not fit the "*.{...}" form, so the filter widens rather
        // than hide files the type should show.
        if (!PlainExtension(one)) return std::string(kEveryName);
        if (!extensions.empty()) extensions += ',';
        extensions += one.substr(2);
    }
    return "*.{" + extensions + "}";
}

bool ChooserShows(const std::string &pattern, const std::string &name) {
    // `pattern` must be in the form ChooserPattern returns, not a ';' list.
    return fl_filename_match(name.c_str(), pattern.c_str()) != 0;
}

std::string ChooserFilter(const std::vector<FileType> &types) {
    std::string filter;
    for (const FileType &type : types) {
        // One line per type, in order, keeps line numbers equal to indexes into `types`;
        // chooseFile relies on this when it passes and reads back filter_value.
        if (!filter.empty()) filter += '\n';
        filter += ChooserLabel(type) + '\t' + ChooserPattern(type.patterns);
    }
    return filter;
}

}  // namespace display::fltk
