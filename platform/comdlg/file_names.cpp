// file_names.cpp: names, patterns and lists of the open dialog (file_names.h).
#include "comdlg/file_names.h"

#include "kernel/code_page.h"

#include <algorithm>

#include "user/text_order.h"

namespace comdlg {

namespace {

// Letters are folded to small ones, as the list box folds them when it
// sorts (user/text_order.h): under UTF-8 every letter of the code page, a
// character of several bytes as a whole.

// Whether the characters at `n` of `name` and at `p` of `pattern` are the
// same letter case aside; their lengths into `ln` and `lp`.
bool sameCharacter(std::string_view name, std::size_t n, std::string_view pattern, std::size_t p, std::size_t &ln,
                   std::size_t &lp) {
    char fn[4], fp[4];
    ln = platform::FoldCharacter(name, n, fn);
    lp = platform::FoldCharacter(pattern, p, fp);
    return ln == lp && std::equal(fn, fn + ln, fp);
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// '*' and '?' over characters ('?' is one, of however many bytes), by
// backtracking to the last '*' only, so that a long name against many stars
// stays linear in practice.
bool globMatch(std::string_view name, std::string_view pattern) {
    std::size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        std::size_t ln = 1, lp = 1;
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            n += platform::CharacterLength(name, n);
        } else if (p < pattern.size() && sameCharacter(name, n, pattern, p, ln, lp)) {
            p += lp;
            n += ln;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = starN += platform::CharacterLength(name, starN);
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace

// ---- Paths ------------------------------------------------------------------------------

std::string NormalisePath(std::string_view path) {
    // The parts are views into path, so nothing is copied until the result is joined.
    // "/a/./b//../c/" becomes "/a/c".
    std::vector<std::string_view> parts;
    std::size_t i = 0;
    while (i < path.size()) {
        std::size_t end = path.find('/', i);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(i, end - i);
        if (part == "..") {
            // A ".." with nothing left to remove is dropped, so the result never climbs above the
            // root.
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = end + 1;
    }
    std::string out;
    for (std::string_view part : parts) {
        out += '/';
        out += part;
    }
    return out.empty() ? "/" : out;
}

std::string FolderOf(std::string_view path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return std::string();
    // A slash at position 0 is the root itself; cutting before it would give the empty text that
    // means no folder.
    return slash == 0 ? "/" : std::string(path.substr(0, slash));
}

std::string NameOf(std::string_view path) {
    std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string out(folder);
    if (out.empty() || out.back() != '/') out += '/';
    out += name;
    return out;
}

namespace {

// A typed name as a path: absolute as it stands, else in the shown folder.
std::string wholePath(std::string_view shownFolder, std::string_view typed) {
    return typed.front() == '/' ? std::string(typed) : JoinPath(shownFolder, typed);
}

// "~" and "~/..." in the home folder, as a file chooser on the desktop
// reads them; empty when the name does not start so, or there is no home.
std::string inHome(std::string_view typed, std::string_view home) {
    if (home.empty() || home.front() != '/' || typed.front() != '~') return std::string();
    if (typed.size() == 1) return std::string(home);
    if (typed[1] != '/') return std::string();  // "~user" is a name like any other
    return JoinPath(home, typed.substr(2));
}

TypedName pathNamed(const std::string &whole) {
    TypedName result;
    result.kind = TypedKind::Path;
    result.folderOnly = whole.back() == '/';
    result.path = NormalisePath(whole);
    return result;
}

}  // namespace

TypedName ResolveTypedName(std::string_view shownFolder, std::string_view typed, std::string_view home,
                           const NameExists &exists) {
    if (!typed.empty() && exists) {
        std::string exact = wholePath(shownFolder, typed);
        if (exists(exact)) return pathNamed(exact);
    }
    // Blanks around a name are the typist's, not the name's.
    typed = trimBlanks(typed);
    TypedName result;
    if (typed.empty()) return result;
    std::string whole = inHome(typed, home);
    // The home folder itself, whatever its own name holds.
    if (!whole.empty() && typed == "~") return pathNamed(whole);
    if (whole.empty()) whole = wholePath(shownFolder, typed);
    bool folderOnly = whole.back() == '/';
    std::string last = NameOf(folderOnly ? std::string_view(whole).substr(0, whole.size() - 1) : whole);
    if (folderOnly || !HasWildcard(last)) return pathNamed(whole);
    result.kind = TypedKind::Pattern;
    result.pattern = last;
    result.path = NormalisePath(FolderOf(whole));
    return result;
}

// ---- Filters -------------------------------------------------------------------------------

bool HasWildcard(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

bool MatchesPattern(std::string_view name, std::string_view pattern) {
    // "*.*" fails here for "README", which has no dot, and matches below once ".*" is cut off and
    // "*" remains.
    if (globMatch(name, pattern)) return true;
    // "name.*" asks for any extension, none included.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*")
        return globMatch(name, pattern.substr(0, pattern.size() - 2));
    return false;
}

bool MatchesAnyPattern(std::string_view name, std::string_view patterns) {
    std::size_t i = 0;
    while (i <= patterns.size()) {
        std::size_t end = patterns.find(';', i);
        if (end == std::string_view::npos) end = patterns.size();
        std::string_view one = trimBlanks(patterns.substr(i, end - i));
        // Empty pieces, as in "*.c;;*.h", are skipped; an empty list matches nothing.
        if (!one.empty() && MatchesPattern(name, one)) return true;
        i = end + 1;
    }
    return false;
}

std::vector<std::pair<std::string, std::string>> ParseFilterList(const char *filters) {
    std::vector<std::pair<std::string, std::string>> out;
    if (!filters) return out;
    // The list is pairs of NUL-terminated texts, closed by an empty description.
    while (*filters) {
        std::string description = filters;
        filters += description.size() + 1;
        std::string patterns = filters;
        filters += patterns.size() + 1;
        // A description without its patterns ends the list.
        bool complete = !patterns.empty();
        out.emplace_back(std::move(description), std::move(patterns));
        // An empty patterns text was the closing NUL, and filters now points past it, so the loop
        // must not read on. The description is still kept, with empty patterns.
        if (!complete) break;
    }
    return out;
}

// ---- Lists -----------------------------------------------------------------------------------

bool ListsBefore(const std::string &a, const std::string &b) {
    const int order = user::text_order::compare(a, b);
    return order != 0 ? order < 0 : a < b;
}

std::string FitPathToWidth(const std::string &path, int width,
                           const std::function<int(std::string_view)> &measure) {
    if (measure(path) <= width) return path;
    const std::string dots = "...";
    // Leading folders go one at a time, so the first fit keeps the most. If measure counts bytes
    // and width is 12, "/home/docs/a.txt" fails as ".../docs/a.txt" (14) and fits as ".../a.txt"
    // (9). The search starts at 1 because cutting at the leading slash removes nothing.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        std::string candidate = dots + path.substr(slash);
        if (measure(candidate) <= width) return candidate;
    }
    // Even the last part is too wide: its end, as much as fits.
    for (std::size_t start = 1; start < path.size(); ++start) {
        std::string candidate = dots + path.substr(start);
        if (measure(candidate) <= width) return candidate;
    }
    // Returned even where width is too small for the dots themselves.
    return dots;
}

// ---- Places ------------------------------------------------------------------------------

namespace {

// The lines of a text, without their line ends.
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

// A field of a mounts line: octal escapes (\040 a blank, \011 a tab,
// \012 a line end, \134 a backslash) stand for the bytes they name.
std::string decodeMountField(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        auto octal = [&](std::size_t at) { return at < field.size() && field[at] >= '0' && field[at] <= '7'; };
        if (field[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
            out += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

}  // namespace

std::string UserDirFromConfig(std::string_view config, std::string_view key, std::string_view home) {
    const std::string name = "XDG_" + std::string(key) + "_DIR";
    std::string found;
    for (std::string_view line : linesOf(config)) {
        line = trimBlanks(line);
        if (line.substr(0, name.size()) != name) continue;
        line = trimBlanks(line.substr(name.size()));
        if (line.empty() || line.front() != '=') continue;
        line = trimBlanks(line.substr(1));
        if (line.size() < 2 || line.front() != '"' || line.back() != '"') continue;
        std::string_view value = line.substr(1, line.size() - 2);
        std::string path;
        if (value.substr(0, 5) == "$HOME" && (value.size() == 5 || value[5] == '/'))
            path = std::string(home) + std::string(value.substr(5));
        else if (!value.empty() && value.front() == '/')
            path = std::string(value);
        else
            continue;
        found = NormalisePath(path);  // the last line for the key holds
    }
    if (!found.empty() && found == NormalisePath(home)) return std::string();
    return found;
}

std::vector<std::string> RemovableMounts(std::string_view mounts, std::string_view user) {
    std::vector<std::string> under = {"/mnt"};
    if (!user.empty()) {
        under.push_back("/media/" + std::string(user));
        under.push_back("/run/media/" + std::string(user));
    }
    std::vector<std::string> found;
    for (std::string_view line : linesOf(mounts)) {
        std::size_t start = line.find(' ');
        if (start == std::string_view::npos) continue;
        std::size_t end = line.find(' ', start + 1);
        const std::size_t length = end == std::string_view::npos ? end : end - start - 1;
        std::string point = decodeMountField(line.substr(start + 1, length));
        const bool removable = point == "/mnt" || std::any_of(under.begin(), under.end(), [&](const std::string &u) {
            return point.size() > u.size() + 1 && point.compare(0, u.size() + 1, u + "/") == 0 &&
                   point.find('/', u.size() + 1) == std::string::npos;
        });
        if (removable && std::find(found.begin(), found.end(), point) == found.end()) found.push_back(point);
    }
    return found;
}

}  // namespace comdlg
