// rc_compiler.cpp: lexer, preprocessor, parser and encoders of zelvane-rc.
//
// The script goes through three steps: the lexer cuts each file into tokens,
// the preprocessor follows #include, keeps #define values and drops what
// #ifdef/#ifndef leave out, and the parser reads the resource statements and
// lays out each resource's bytes. Every failure is a CompileError carrying
// the place it was found; CompileScript turns it into the result's message.
#include "rc_compiler.h"

#include <win32.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <map>
#include <set>
#include <sstream>

namespace zelvane_rc {
namespace {

/* ---- Errors ----------------------------------------------------------------- */

struct Place {
    std::string file;
    int line = 0;
};

struct CompileError {
    Place place;
    std::string message;
};

[[noreturn]] void Fail(const Place &place, const std::string &message) {
    throw CompileError{place, message};
}

std::string Describe(const Place &place) {
    return place.file + ":" + std::to_string(place.line);
}

/* ---- The Win32 names a script may use -------------------------------------------- */

struct NamedValue {
    const char *name;
    std::uint32_t value;
};

// The values come from the layer's own header, so the compiler and the
// dialog manager cannot disagree about a style bit.
#define ZELVANE_RC_NAME(n) {#n, static_cast<std::uint32_t>(n)}
const NamedValue kWin32Names[] = {
    ZELVANE_RC_NAME(WS_OVERLAPPED),   ZELVANE_RC_NAME(WS_POPUP),
    ZELVANE_RC_NAME(WS_CHILD),        ZELVANE_RC_NAME(WS_MINIMIZE),
    ZELVANE_RC_NAME(WS_VISIBLE),      ZELVANE_RC_NAME(WS_DISABLED),
    ZELVANE_RC_NAME(WS_CLIPSIBLINGS), ZELVANE_RC_NAME(WS_CLIPCHILDREN),
    ZELVANE_RC_NAME(WS_MAXIMIZE),     ZELVANE_RC_NAME(WS_CAPTION),
    ZELVANE_RC_NAME(WS_BORDER),       ZELVANE_RC_NAME(WS_DLGFRAME),
    ZELVANE_RC_NAME(WS_VSCROLL),      ZELVANE_RC_NAME(WS_HSCROLL),
    ZELVANE_RC_NAME(WS_SYSMENU),      ZELVANE_RC_NAME(WS_THICKFRAME),
    ZELVANE_RC_NAME(WS_GROUP),        ZELVANE_RC_NAME(WS_TABSTOP),
    ZELVANE_RC_NAME(WS_MINIMIZEBOX),  ZELVANE_RC_NAME(WS_MAXIMIZEBOX),
    ZELVANE_RC_NAME(DS_ABSALIGN),     ZELVANE_RC_NAME(DS_SETFONT),
    ZELVANE_RC_NAME(DS_MODALFRAME),   ZELVANE_RC_NAME(DS_CENTER),
    ZELVANE_RC_NAME(SS_LEFT),         ZELVANE_RC_NAME(SS_CENTER),
    ZELVANE_RC_NAME(SS_RIGHT),        ZELVANE_RC_NAME(ES_LEFT),
    ZELVANE_RC_NAME(ES_MULTILINE),    ZELVANE_RC_NAME(ES_AUTOVSCROLL),
    ZELVANE_RC_NAME(ES_AUTOHSCROLL),  ZELVANE_RC_NAME(ES_READONLY),
    ZELVANE_RC_NAME(LBS_NOTIFY),      ZELVANE_RC_NAME(LBS_SORT),
    ZELVANE_RC_NAME(LBS_NOINTEGRALHEIGHT), ZELVANE_RC_NAME(BS_PUSHBUTTON),
    ZELVANE_RC_NAME(BS_DEFPUSHBUTTON), ZELVANE_RC_NAME(IDOK),
    ZELVANE_RC_NAME(IDCANCEL),        ZELVANE_RC_NAME(SS_NOPREFIX),
    ZELVANE_RC_NAME(LBS_HASSTRINGS),  ZELVANE_RC_NAME(CBS_SIMPLE),
    ZELVANE_RC_NAME(CBS_DROPDOWN),    ZELVANE_RC_NAME(CBS_DROPDOWNLIST),
    ZELVANE_RC_NAME(CBS_SORT),        ZELVANE_RC_NAME(CBS_HASSTRINGS),
    ZELVANE_RC_NAME(LANG_NEUTRAL),    ZELVANE_RC_NAME(LANG_ENGLISH),
    ZELVANE_RC_NAME(SUBLANG_NEUTRAL), ZELVANE_RC_NAME(SUBLANG_DEFAULT),
    ZELVANE_RC_NAME(SUBLANG_ENGLISH_US),
};
#undef ZELVANE_RC_NAME

bool LookUpWin32Name(const std::string &name, std::uint32_t &value) {
    for (const NamedValue &entry : kWin32Names) {
        if (name == entry.name) {
            value = entry.value;
            return true;
        }
    }
    return false;
}

/* ---- Text ---------------------------------------------------------------------- */

// Windows-1252 0x80..0x9F; the five bytes it leaves undefined map to the C1
// code points of the same value, as the system's own conversion does.
const std::uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

std::uint16_t Cp1252ToUtf16(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return kCp1252High[byte - 0x80];
    return byte;
}

std::string UpperCase(std::string text) {
    for (char &c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

bool EqualsKeyword(const std::string &text, const char *keyword) {
    return UpperCase(text) == keyword;
}

/* ---- Tokens -------------------------------------------------------------------- */

enum class Kind { Identifier, Number, String, Punct, Hash, Newline, End };

struct Token {
    Kind kind = Kind::End;
    std::string text;  // identifier, punctuation, or the string's bytes
    std::uint32_t number = 0;
    Place place;
    bool spaceBefore = false;  // blanks or a comment stood between it and the token before
};

std::string Show(const Token &token) {
    switch (token.kind) {
    case Kind::Identifier:
    case Kind::Punct:
    case Kind::Hash:
        return "'" + token.text + "'";
    case Kind::Number:
        return "the number " + std::to_string(token.number);
    case Kind::String:
        return "the string \"" + token.text + "\"";
    case Kind::Newline:
        return "the end of the line";
    case Kind::End:
        break;
    }
    return "the end of the file";
}

/* Cuts one file into tokens, line ends included (the preprocessor needs them). */
class Lexer {
public:
    Lexer(const std::string &file, const std::string &text) : text_(text) {
        place_.file = file;
        place_.line = 1;
    }

    std::vector<Token> run() {
        std::vector<Token> tokens;
        if (text_.compare(0, 3, "\xEF\xBB\xBF") == 0) {
            Fail(place_, "the file starts with a UTF-8 byte-order mark; scripts and "
                         "headers are read as Windows-1252");
        }
        for (;;) {
            Token token = next();
            tokens.push_back(token);
            if (token.kind == Kind::End) break;
        }
        return tokens;
    }

private:
    char peek(std::size_t ahead = 0) const {
        return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
    }
    bool atEnd() const { return pos_ >= text_.size(); }

    void skipBlanksAndComments() {
        while (!atEnd()) {
            char c = peek();
            if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                ++pos_;
            } else if (c == '\\' && (peek(1) == '\n' || (peek(1) == '\r' && peek(2) == '\n'))) {
                pos_ += peek(1) == '\n' ? 2 : 3;  // a continued line
                ++place_.line;
            } else if (c == '/' && peek(1) == '/') {
                while (!atEnd() && peek() != '\n') ++pos_;
            } else if (c == '/' && peek(1) == '*') {
                Place start = place_;
                pos_ += 2;
                while (!atEnd() && !(peek() == '*' && peek(1) == '/')) {
                    if (peek() == '\n') ++place_.line;
                    ++pos_;
                }
                if (atEnd()) Fail(start, "the comment that starts here is never closed");
                pos_ += 2;
            } else {
                return;
            }
        }
    }

    Token next() {
        std::size_t before = pos_;
        skipBlanksAndComments();
        Token token;
        token.place = place_;
        token.spaceBefore = pos_ != before;
        if (atEnd()) return token;
        char c = peek();
        if (c == '\n') {
            ++pos_;
            ++place_.line;
            token.kind = Kind::Newline;
            atLineStart_ = true;
            return token;
        }
        bool lineStart = atLineStart_;
        atLineStart_ = false;
        if (c == '#') {
            if (!lineStart) Fail(place_, "'#' is only understood at the start of a line");
            ++pos_;
            token.kind = Kind::Hash;
            token.text = "#";
            return token;
        }
        if ((c == 'L' || c == 'l') && peek(1) == '"') {
            ++pos_;  // L"..." is the same string to us: every text is stored as UTF-16
            return string(token);
        }
        if (c == '"') return string(token);
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            token.kind = Kind::Identifier;
            while (std::isalnum(static_cast<unsigned char>(peek())) || peek() == '_') {
                token.text += peek();
                ++pos_;
            }
            return token;
        }
        if (std::isdigit(static_cast<unsigned char>(c))) return number(token);
        if (std::string(",|()&{}+-~").find(c) != std::string::npos) {
            ++pos_;
            token.kind = Kind::Punct;
            token.text = std::string(1, c);
            return token;
        }
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
            char code[8];
            std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned char>(c));
            Fail(place_, std::string("unexpected byte ") + code);
        }
        Fail(place_, std::string("unexpected character '") + c + "'");
    }

    Token number(Token &token) {
        token.kind = Kind::Number;
        std::uint64_t value = 0;
        int base = 10;
        if (peek() == '0' && (peek(1) == 'x' || peek(1) == 'X')) {
            base = 16;
            pos_ += 2;
            if (!std::isxdigit(static_cast<unsigned char>(peek()))) {
                Fail(place_, "'0x' needs hexadecimal digits after it");
            }
        } else if (peek() == '0' && std::isdigit(static_cast<unsigned char>(peek(1)))) {
            Fail(place_, "numbers with a leading 0 (octal) are not understood; write it in "
                         "decimal or with 0x");
        }
        while (std::isxdigit(static_cast<unsigned char>(peek()))) {
            char d = peek();
            int digit = std::isdigit(static_cast<unsigned char>(d))
                            ? d - '0'
                            : std::toupper(static_cast<unsigned char>(d)) - 'A' + 10;
            if (digit >= base) break;
            value = value * base + digit;
            if (value > 0xFFFFFFFFull) Fail(token.place, "the number does not fit in 32 bits");
            ++pos_;
        }
        while (peek() == 'L' || peek() == 'l' || peek() == 'U' || peek() == 'u') ++pos_;
        if (std::isalnum(static_cast<unsigned char>(peek())) || peek() == '_') {
            Fail(token.place, std::string("unexpected '") + peek() + "' in a number");
        }
        token.number = static_cast<std::uint32_t>(value);
        return token;
    }

    // A quoted text: "" is one quotation mark, and backslash escapes as in C.
    Token string(Token &token) {
        token.kind = Kind::String;
        ++pos_;
        for (;;) {
            if (atEnd() || peek() == '\n') Fail(token.place, "the string is never closed");
            char c = peek();
            ++pos_;
            if (c == '"') {
                if (peek() == '"') {
                    token.text += '"';
                    ++pos_;
                    continue;
                }
                return token;
            }
            if (c != '\\') {
                token.text += c;
                continue;
            }
            token.text += escape();
        }
    }

    char escape() {
        char c = peek();
        ++pos_;
        switch (c) {
        case '\\': return '\\';
        case '"': return '"';
        case '\'': return '\'';
        case 'n': return '\n';
        case 'r': return '\r';
        case 't': return '\t';
        case 'a': return '\a';
        case 'x': {
            int value = 0, digits = 0;
            while (digits < 2 && std::isxdigit(static_cast<unsigned char>(peek()))) {
                char d = peek();
                value = value * 16 + (std::isdigit(static_cast<unsigned char>(d))
                                          ? d - '0'
                                          : std::toupper(static_cast<unsigned char>(d)) - 'A' + 10);
                ++digits;
                ++pos_;
            }
            if (digits == 0) Fail(place_, "'\\x' needs hexadecimal digits after it");
            return static_cast<char>(value);
        }
        default:
            break;
        }
        if (c >= '0' && c <= '7') {
            int value = c - '0', digits = 1;
            while (digits < 3 && peek() >= '0' && peek() <= '7') {
                value = value * 8 + (peek() - '0');
                ++digits;
                ++pos_;
            }
            if (value > 0xFF) Fail(place_, "the octal escape is larger than one byte");
            return static_cast<char>(value);
        }
        if (c == '\n' || c == '\0') Fail(place_, "the string is never closed");
        Fail(place_, std::string("unknown escape '\\") + c + "' in a string");
    }

    const std::string &text_;
    std::size_t pos_ = 0;
    Place place_;
    bool atLineStart_ = true;
};

/* ---- Preprocessor -------------------------------------------------------------- */

std::string FolderOf(const std::string &path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string JoinPath(const std::string &folder, const std::string &name) {
    if (name.empty() || name[0] == '/') return name;
    if (folder.empty() || folder == ".") return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool ReadFromDisk(const std::string &path, std::string &contents) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return false;
    contents = buffer.str();
    return true;
}

/* Follows #include and #define, and hands the parser one flat token list. */
class Preprocessor {
public:
    Preprocessor(const Options &options, Result &result) : options_(options), result_(result) {}

    std::vector<Token> run(const std::string &path) {
        std::string text;
        if (!read(path, text)) Fail(Place{path, 0}, "cannot read the script");
        include(path, text, 0);
        Token end;
        end.place = Place{path, lastLine_};
        out_.push_back(end);
        return std::move(out_);
    }

    // Looks for a file named by the script written at `from`: beside that
    // file first, then in each -I folder.
    bool find(const std::string &name, const Place &from, std::string &path, std::string &text) {
        std::vector<std::string> candidates;
        if (!name.empty() && name[0] == '/') {
            candidates.push_back(name);
        } else {
            candidates.push_back(JoinPath(FolderOf(from.file), name));
            for (const std::string &dir : options_.includeDirs) candidates.push_back(JoinPath(dir, name));
        }
        for (const std::string &candidate : candidates) {
            if (read(candidate, text)) {
                path = candidate;
                return true;
            }
        }
        return false;
    }

private:
    bool read(const std::string &path, std::string &text) {
        bool ok = options_.readFile ? options_.readFile(path, text) : ReadFromDisk(path, text);
        if (ok) result_.dependencies.push_back(path);
        return ok;
    }

    struct Condition {
        bool parentActive;
        bool active;
        bool seenElse;
        Place place;
    };

    bool active() const { return conditions_.empty() || conditions_.back().active; }

    void include(const std::string &path, const std::string &text, int depth) {
        std::vector<Token> tokens = Lexer(path, text).run();
        std::size_t outerConditions = conditions_.size();
        std::size_t i = 0;
        while (tokens[i].kind != Kind::End) {
            const Token &token = tokens[i];
            if (token.kind == Kind::Hash) {
                std::vector<Token> line;
                for (++i; tokens[i].kind != Kind::Newline && tokens[i].kind != Kind::End; ++i) {
                    line.push_back(tokens[i]);
                }
                directive(token, line, depth);
                continue;
            }
            ++i;
            if (token.kind == Kind::Newline || !active()) continue;
            std::set<std::string> expanding;
            emit(token, token.place, expanding);
        }
        lastLine_ = tokens[i].place.line;
        if (conditions_.size() > outerConditions) {
            Fail(conditions_.back().place, "this conditional is never closed with #endif");
        }
    }

    // Appends a token, replacing a #define'd name by its value wherever it
    // stands. Expanded tokens keep the place of the name, so a bad value is
    // reported where it is used.
    void emit(const Token &token, const Place &place, std::set<std::string> &expanding) {
        if (token.kind == Kind::Identifier) {
            auto found = macros_.find(token.text);
            if (found != macros_.end() && !expanding.count(token.text)) {
                if (++expansions_ > kMaxNameExpansions) {
                    Fail(place, "#define values are put in for names more than " +
                                    std::to_string(kMaxNameExpansions) +
                                    " times here (a #define that repeats another many times over?)");
                }
                expanding.insert(token.text);
                for (Token part : found->second) emit(part, place, expanding);
                expanding.erase(token.text);
                return;
            }
        }
        if (out_.size() >= kMaxScriptTokens) {
            Fail(place, "the script grows beyond " + std::to_string(kMaxScriptTokens) +
                            " tokens here (a #define that repeats another many times over?)");
        }
        Token placed = token;
        placed.place = place;
        out_.push_back(placed);
    }

    void directive(const Token &hash, const std::vector<Token> &line, int depth) {
        if (line.empty()) return;  // a lone '#' is allowed and means nothing
        if (line[0].kind != Kind::Identifier) Fail(hash.place, "expected a directive name after '#'");
        const std::string &name = line[0].text;
        if (name == "ifdef" || name == "ifndef") {
            if (line.size() != 2 || line[1].kind != Kind::Identifier) {
                Fail(hash.place, "#" + name + " takes one name");
            }
            bool defined = macros_.count(line[1].text) != 0;
            bool parent = active();
            conditions_.push_back({parent, parent && (name == "ifdef" ? defined : !defined), false, hash.place});
            return;
        }
        if (name == "else") {
            if (conditions_.empty() || conditions_.back().seenElse) Fail(hash.place, "#else without #ifdef");
            Condition &c = conditions_.back();
            c.active = c.parentActive && !c.active;
            c.seenElse = true;
            return;
        }
        if (name == "endif") {
            if (conditions_.empty()) Fail(hash.place, "#endif without #ifdef");
            conditions_.pop_back();
            return;
        }
        if (name == "if" || name == "elif") {
            // Refused even where skipped, or its #endif would close the wrong block.
            Fail(hash.place, "#" + name + " is not understood; use #ifdef or #ifndef");
        }
        if (!active()) return;
        if (name == "define") {
            if (line.size() < 2 || line[1].kind != Kind::Identifier) Fail(hash.place, "#define needs a name");
            if (line.size() > 2 && line[2].kind == Kind::Punct && line[2].text == "(" &&
                !line[2].spaceBefore) {
                Fail(hash.place, "#define with parameters is not understood; headers may hold "
                                 "plain values only");
            }
            macros_[line[1].text] = std::vector<Token>(line.begin() + 2, line.end());
            return;
        }
        if (name == "undef") {
            if (line.size() != 2 || line[1].kind != Kind::Identifier) Fail(hash.place, "#undef takes one name");
            macros_.erase(line[1].text);
            return;
        }
        if (name == "include") {
            if (line.size() != 2 || line[1].kind != Kind::String) {
                Fail(hash.place, "#include needs a file name in double quotes");
            }
            if (depth + 1 >= kMaxIncludeDepth) Fail(hash.place, "#include nested too deeply (a loop?)");
            std::string path, text;
            if (!find(line[1].text, hash.place, path, text)) {
                Fail(hash.place, "cannot find the included file \"" + line[1].text + "\"");
            }
            include(path, text, depth + 1);
            return;
        }
        if (name == "pragma") return;  // code-page and other hints for other compilers
        Fail(hash.place, "the directive #" + name + " is not understood");
    }

    const Options &options_;
    Result &result_;
    std::map<std::string, std::vector<Token>> macros_;
    std::vector<Condition> conditions_;
    std::vector<Token> out_;
    std::size_t expansions_ = 0;  // names replaced by their values so far
    int lastLine_ = 1;
};

/* ---- Byte layout ------------------------------------------------------------------ */

void Put16(std::vector<unsigned char> &out, std::uint16_t value) {
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>(value >> 8));
}

void Put32(std::vector<unsigned char> &out, std::uint32_t value) {
    Put16(out, static_cast<std::uint16_t>(value & 0xFFFF));
    Put16(out, static_cast<std::uint16_t>(value >> 16));
}

void AlignTo4(std::vector<unsigned char> &out) {
    while (out.size() % 4 != 0) out.push_back(0);
}

std::uint16_t Get16(const std::string &bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

std::uint32_t Get32(const std::string &bytes, std::size_t at) {
    return Get16(bytes, at) | static_cast<std::uint32_t>(Get16(bytes, at + 2)) << 16;
}

/* A class or menu field: none, an ordinal, or a name. */
struct NameOrOrdinal {
    enum { None, Ordinal, Text } kind = None;
    std::uint16_t ordinal = 0;
    std::string text;

    void append(std::vector<unsigned char> &out) const {
        if (kind == None) {
            Put16(out, 0);
        } else if (kind == Ordinal) {
            Put16(out, 0xFFFF);
            Put16(out, ordinal);
        } else {
            AppendUtf16(out, text);
        }
    }
};

// The predefined control classes, by the atoms a template names them with.
constexpr std::uint16_t kAtomButton = 0x0080;
constexpr std::uint16_t kAtomEdit = 0x0081;
constexpr std::uint16_t kAtomStatic = 0x0082;
constexpr std::uint16_t kAtomListBox = 0x0083;
constexpr std::uint16_t kAtomComboBox = 0x0085;

struct ControlKind {
    const char *keyword;
    bool hasText;
    std::uint16_t atom;
    std::uint32_t defaultStyle;  // besides WS_CHILD | WS_VISIBLE, which every control has
};

const ControlKind kControlKinds[] = {
    {"LTEXT", true, kAtomStatic, SS_LEFT | WS_GROUP},
    {"CTEXT", true, kAtomStatic, SS_CENTER | WS_GROUP},
    {"RTEXT", true, kAtomStatic, SS_RIGHT | WS_GROUP},
    {"LISTBOX", false, kAtomListBox, LBS_NOTIFY | WS_BORDER},
    {"EDITTEXT", false, kAtomEdit, ES_LEFT | WS_BORDER | WS_TABSTOP},
    {"PUSHBUTTON", true, kAtomButton, BS_PUSHBUTTON | WS_TABSTOP},
    {"DEFPUSHBUTTON", true, kAtomButton, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"COMBOBOX", false, kAtomComboBox, CBS_SIMPLE | WS_TABSTOP},
};

struct Control {
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::uint16_t id = 0;
    std::uint16_t atom = 0;
    std::string text;
};

/* ---- Parser ---------------------------------------------------------------------- */

class Parser {
public:
    Parser(std::vector<Token> tokens, Preprocessor &files, Result &result)
        : tokens_(std::move(tokens)), files_(files), result_(result) {}

    void run() {
        while (peek().kind != Kind::End) statement();
    }

private:
    const Token &peek(std::size_t ahead = 0) const {
        std::size_t at = std::min(pos_ + ahead, tokens_.size() - 1);
        return tokens_[at];
    }
    const Token &take() {
        const Token &token = peek();
        if (pos_ < tokens_.size() - 1) ++pos_;
        return token;
    }
    bool isPunct(const char *text) const {
        return peek().kind == Kind::Punct && peek().text == text;
    }
    bool isKeyword(const char *keyword) const {
        return peek().kind == Kind::Identifier && EqualsKeyword(peek().text, keyword);
    }
    void expectPunct(const char *text, const std::string &where) {
        if (!isPunct(text)) Fail(peek().place, "expected '" + std::string(text) + "' " + where + ", found " + Show(peek()));
        take();
    }
    std::string expectString(const std::string &what) {
        if (peek().kind != Kind::String) Fail(peek().place, "expected " + what + " in double quotes, found " + Show(peek()));
        return take().text;
    }

    /* Numbers: | & + - ~ and parentheses over numbers and Win32 names. */
    std::uint32_t expression() {
        std::uint32_t value = conjunction();
        while (isPunct("|")) {
            take();
            value |= conjunction();
        }
        return value;
    }
    std::uint32_t conjunction() {
        std::uint32_t value = sum();
        while (isPunct("&")) {
            take();
            value &= sum();
        }
        return value;
    }
    std::uint32_t sum() {
        std::uint32_t value = unary();
        while (isPunct("+") || isPunct("-")) {
            bool plus = take().text == "+";
            std::uint32_t right = unary();
            value = plus ? value + right : value - right;
        }
        return value;
    }
    std::uint32_t unary() {
        if (isPunct("-")) {
            take();
            return 0u - unary();
        }
        if (isPunct("~")) {
            take();
            return ~unary();
        }
        if (isPunct("(")) {
            take();
            std::uint32_t value = expression();
            expectPunct(")", "to close the parenthesis");
            return value;
        }
        const Token &token = peek();
        if (token.kind == Kind::Number) return take().number;
        if (token.kind == Kind::Identifier) {
            std::uint32_t value = 0;
            if (EqualsKeyword(token.text, "NOT")) {
                Fail(token.place, "NOT is only understood in a style, before a name or number");
            }
            if (!LookUpWin32Name(token.text, value)) {
                Fail(token.place, "unknown name '" + token.text + "' (not #defined and not a known Win32 constant)");
            }
            take();
            return value;
        }
        Fail(token.place, "expected a number, found " + Show(token));
    }

    // A style: terms joined by '|', each adding its bits to `start`, or
    // taking them away when written "NOT term".
    std::uint32_t style(std::uint32_t start) {
        std::uint32_t value = start;
        for (;;) {
            bool remove = false;
            if (isKeyword("NOT")) {
                take();
                remove = true;
            }
            std::uint32_t term = sum();
            value = remove ? (value & ~term) : (value | term);
            if (!isPunct("|")) return value;
            take();
        }
    }

    std::int16_t coordinate(const char *what) {
        Place place = peek().place;
        std::int32_t value = static_cast<std::int32_t>(expression());
        if (value < -32768 || value > 32767) Fail(place, std::string("the ") + what + " does not fit in 16 bits");
        return static_cast<std::int16_t>(value);
    }

    std::uint16_t controlId() {
        Place place = peek().place;
        std::int32_t value = static_cast<std::int32_t>(expression());
        // -1 is the usual ID of a control the program never addresses; it is
        // stored as the WORD 0xFFFF.
        if (value < -32768 || value > 65535) Fail(place, "the control ID does not fit in 16 bits");
        return static_cast<std::uint16_t>(value);
    }

    void skipMemoryOptions() {
        static const char *const kOptions[] = {"PRELOAD", "LOADONCALL", "FIXED", "MOVEABLE",
                                               "DISCARDABLE", "PURE", "IMPURE", "SHARED", "NONSHARED"};
        for (;;) {
            bool skipped = false;
            for (const char *option : kOptions) {
                if (isKeyword(option)) {
                    take();
                    skipped = true;
                }
            }
            if (!skipped) return;
        }
    }

    void statement() {
        Token name = take();
        if (name.kind != Kind::Identifier && name.kind != Kind::Number) {
            Fail(name.place, "expected a resource name, found " + Show(name));
        }
        if (name.kind == Kind::Identifier && EqualsKeyword(name.text, "LANGUAGE")) {
            language(name.place);
            return;
        }
        for (const char *keyword : {"STRINGTABLE", "VERSION", "CHARACTERISTICS"}) {
            if (name.kind == Kind::Identifier && EqualsKeyword(name.text, keyword)) {
                Fail(name.place, "the " + std::string(keyword) + " statement is not understood by this compiler");
            }
        }
        if (peek().kind != Kind::Identifier) {
            Fail(peek().place, "expected a resource type after " + Show(name) + ", found " + Show(peek()));
        }
        Token type = take();
        Resource resource;
        resource.origin = Describe(name.place);
        resource.language = language_;
        if (name.kind == Kind::Number) {
            if (name.number == 0 || name.number > 0xFFFF) Fail(name.place, "a resource number must be from 1 to 65535");
            resource.id = name.number;
        } else {
            resource.name = UpperCase(name.text);  // Windows keeps resource names in capitals
        }
        if (EqualsKeyword(type.text, "DIALOG")) {
            resource.type = kTypeDialog;
            skipMemoryOptions();
            resource.data = dialog();
            add(resource, name.place);
        } else if (EqualsKeyword(type.text, "ICON")) {
            skipMemoryOptions();
            icon(resource, name.place);
        } else if (EqualsKeyword(type.text, "DIALOGEX")) {
            Fail(type.place, "DIALOGEX is not understood; this compiler writes classic templates only (use DIALOG)");
        } else {
            Fail(type.place, "the resource type '" + type.text + "' is not understood (DIALOG and ICON are)");
        }
    }

    // LANGUAGE primary, sub: the language of every resource after it, up to
    // the next LANGUAGE statement.
    void language(const Place &place) {
        std::uint32_t primary = expression();
        expectPunct(",", "between the language and the sublanguage");
        std::uint32_t sub = expression();
        if (primary > 0x3FF || sub > 0x3F) Fail(place, "a language is 10 bits and a sublanguage 6 bits");
        language_ = static_cast<std::uint16_t>(MAKELANGID(primary, sub));
    }

    void add(const Resource &resource, const Place &place) {
        for (const Resource &earlier : result_.resources) {
            if (earlier.type == resource.type && earlier.name == resource.name && earlier.id == resource.id) {
                Fail(place, "this resource is already defined at " + earlier.origin);
            }
        }
        result_.resources.push_back(resource);
    }

    std::vector<unsigned char> dialog() {
        std::int16_t x = coordinate("x position");
        expectPunct(",", "after the dialog's x position");
        std::int16_t y = coordinate("y position");
        expectPunct(",", "after the dialog's y position");
        std::int16_t cx = coordinate("width");
        expectPunct(",", "after the dialog's width");
        std::int16_t cy = coordinate("height");

        // Without a STYLE statement a dialog is a bordered pop-up with a
        // window menu.
        std::uint32_t dialogStyle = WS_POPUP | WS_BORDER | WS_SYSMENU;
        std::uint32_t exStyle = 0;
        bool hasCaption = false, hasFont = false;
        std::string caption, face;
        std::uint16_t pointSize = 0;
        NameOrOrdinal windowClass;
        for (;;) {
            if (isKeyword("STYLE")) {
                take();
                dialogStyle = style(0);
            } else if (isKeyword("EXSTYLE")) {
                take();
                exStyle = style(0);
            } else if (isKeyword("CAPTION")) {
                take();
                caption = expectString("the caption");
                hasCaption = true;
            } else if (isKeyword("CLASS")) {
                take();
                if (peek().kind == Kind::String) {
                    windowClass.kind = NameOrOrdinal::Text;
                    windowClass.text = take().text;
                } else {
                    Place place = peek().place;
                    std::uint32_t ordinal = expression();
                    if (ordinal > 0xFFFF) Fail(place, "a class ordinal must fit in 16 bits");
                    windowClass.kind = NameOrOrdinal::Ordinal;
                    windowClass.ordinal = static_cast<std::uint16_t>(ordinal);
                }
            } else if (isKeyword("FONT")) {
                Place place = take().place;
                std::uint32_t size = expression();
                if (size > 0xFFFF) Fail(place, "the font size does not fit in 16 bits");
                pointSize = static_cast<std::uint16_t>(size);
                expectPunct(",", "between the font's size and its face name");
                face = expectString("the font's face name");
                if (isPunct(",")) Fail(peek().place, "weight, italic and character set belong to DIALOGEX; FONT takes a size and a face");
                hasFont = true;
            } else if (isKeyword("MENU") || isKeyword("LANGUAGE") || isKeyword("VERSION") ||
                       isKeyword("CHARACTERISTICS")) {
                Fail(peek().place, "the " + UpperCase(peek().text) + " statement is not understood by this compiler");
            } else {
                break;
            }
        }
        // A caption needs a title bar to show in; a face name is only read
        // when DS_SETFONT says it is there.
        if (hasCaption) dialogStyle |= WS_CAPTION;
        if (hasFont) dialogStyle |= DS_SETFONT;
        if ((dialogStyle & DS_SETFONT) && !hasFont) {
            Fail(peek().place, "the style has DS_SETFONT but the dialog has no FONT statement");
        }

        if (isKeyword("BEGIN") || isPunct("{")) {
            take();
        } else {
            Fail(peek().place, "expected BEGIN or a dialog statement (STYLE, EXSTYLE, CAPTION, CLASS, FONT), found " + Show(peek()));
        }
        std::vector<Control> controls;
        while (!isKeyword("END") && !isPunct("}")) {
            if (peek().kind == Kind::End) Fail(peek().place, "the dialog is never closed with END");
            controls.push_back(control());
        }
        take();
        if (controls.size() > 0xFFFF) Fail(peek().place, "too many controls in one dialog");

        std::vector<unsigned char> out;
        Put32(out, dialogStyle);
        Put32(out, exStyle);
        Put16(out, static_cast<std::uint16_t>(controls.size()));
        Put16(out, static_cast<std::uint16_t>(x));
        Put16(out, static_cast<std::uint16_t>(y));
        Put16(out, static_cast<std::uint16_t>(cx));
        Put16(out, static_cast<std::uint16_t>(cy));
        NameOrOrdinal().append(out);  // no menu
        windowClass.append(out);
        AppendUtf16(out, caption);
        if (dialogStyle & DS_SETFONT) {
            Put16(out, pointSize);
            AppendUtf16(out, face);
        }
        for (const Control &c : controls) {
            AlignTo4(out);  // every item starts on a DWORD boundary
            Put32(out, c.style);
            Put32(out, c.exStyle);
            Put16(out, static_cast<std::uint16_t>(c.x));
            Put16(out, static_cast<std::uint16_t>(c.y));
            Put16(out, static_cast<std::uint16_t>(c.cx));
            Put16(out, static_cast<std::uint16_t>(c.cy));
            Put16(out, c.id);
            Put16(out, 0xFFFF);
            Put16(out, c.atom);
            AppendUtf16(out, c.text);
            Put16(out, 0);  // no creation data
        }
        return out;
    }

    Control control() {
        const Token &keyword = peek();
        const ControlKind *kind = nullptr;
        if (keyword.kind == Kind::Identifier) {
            for (const ControlKind &candidate : kControlKinds) {
                if (EqualsKeyword(keyword.text, candidate.keyword)) kind = &candidate;
            }
        }
        if (!kind) {
            Fail(keyword.place, "expected a control statement (LTEXT, CTEXT, RTEXT, LISTBOX, EDITTEXT, "
                                "PUSHBUTTON, DEFPUSHBUTTON, COMBOBOX) or END, found " + Show(keyword));
        }
        take();
        Control c;
        c.atom = kind->atom;
        if (kind->hasText) {
            c.text = expectString(std::string("the text of the ") + kind->keyword);
            expectPunct(",", "after the control's text");
        }
        c.id = controlId();
        expectPunct(",", "after the control's ID");
        c.x = coordinate("x position");
        expectPunct(",", "after the control's x position");
        c.y = coordinate("y position");
        expectPunct(",", "after the control's y position");
        c.cx = coordinate("width");
        expectPunct(",", "after the control's width");
        c.cy = coordinate("height");
        c.style = WS_CHILD | WS_VISIBLE | kind->defaultStyle;
        if (isPunct(",")) {
            take();
            c.style = style(c.style);
            if (isPunct(",")) {
                take();
                c.exStyle = style(0);
            }
        }
        return c;
    }

    // An icon file becomes one RT_ICON resource per image, numbered on from
    // the last, and an RT_GROUP_ICON under the statement's name that lists
    // them.
    void icon(Resource &group, const Place &place) {
        Place filePlace = peek().place;
        std::string name = expectString("the icon's file name");
        std::string path, bytes;
        if (!files_.find(name, filePlace, path, bytes)) Fail(filePlace, "cannot find the icon file \"" + name + "\"");
        auto bad = [&](const std::string &why) { Fail(filePlace, "the icon file " + path + " " + why); };
        if (bytes.size() < 6 || Get16(bytes, 0) != 0) bad("is not an icon file");
        if (Get16(bytes, 2) == 2) bad("is a cursor, not an icon");
        if (Get16(bytes, 2) != 1) bad("is not an icon file");
        std::size_t count = Get16(bytes, 4);
        if (count == 0) bad("holds no images");
        if (bytes.size() < 6 + 16 * count) bad("is cut short in its directory");

        group.type = kTypeGroupIcon;
        Put16(group.data, 0);
        Put16(group.data, 1);
        Put16(group.data, static_cast<std::uint16_t>(count));
        std::vector<Resource> images;
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t entry = 6 + 16 * i;
            std::uint32_t size = Get32(bytes, entry + 8);
            std::uint32_t offset = Get32(bytes, entry + 12);
            if (size == 0 || offset > bytes.size() || size > bytes.size() - offset) {
                bad("has image " + std::to_string(i + 1) + " outside the file");
            }
            std::uint16_t planes = Get16(bytes, entry + 4);
            std::uint16_t bitCount = Get16(bytes, entry + 6);
            // A bitmap image knows its planes and depth better than the
            // directory, which many tools leave at 0.
            if (size >= 40 && Get32(bytes, offset) == 40) {
                planes = Get16(bytes, offset + 12);
                bitCount = Get16(bytes, offset + 14);
            }
            if (nextIconId_ > 0xFFFF) Fail(place, "too many icon images");
            Resource image;
            image.type = kTypeIcon;
            image.id = nextIconId_++;
            image.origin = Describe(place);
            image.language = group.language;
            image.data.assign(bytes.begin() + offset, bytes.begin() + offset + size);
            for (int b = 0; b < 4; ++b) group.data.push_back(static_cast<unsigned char>(bytes[entry + b]));
            Put16(group.data, planes);
            Put16(group.data, bitCount);
            Put32(group.data, size);
            Put16(group.data, static_cast<std::uint16_t>(image.id));
            images.push_back(image);
        }
        for (const Resource &image : images) add(image, place);
        add(group, place);
    }

    std::vector<Token> tokens_;
    std::size_t pos_ = 0;
    Preprocessor &files_;
    Result &result_;
    unsigned nextIconId_ = 1;
    std::uint16_t language_ = kDefaultLanguage;
};

/* ---- C++ output -------------------------------------------------------------------- */

std::string CppString(const std::string &text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char code[8];
            std::snprintf(code, sizeof code, "\\%03o", c);
            out += code;
        }
    }
    return out + "\"";
}

const char *TypeName(unsigned type) {
    switch (type) {
    case kTypeIcon: return "RT_ICON";
    case kTypeDialog: return "RT_DIALOG";
    case kTypeGroupIcon: return "RT_GROUP_ICON";
    }
    return "resource";
}

}  // namespace

void AppendUtf16(std::vector<unsigned char> &out, const std::string &text) {
    for (unsigned char c : text) Put16(out, Cp1252ToUtf16(c));
    Put16(out, 0);
}

bool CompileScript(const std::string &path, const Options &options, Result &result) {
    result = Result();
    try {
        Preprocessor files(options, result);
        std::vector<Token> tokens = files.run(path);
        Parser(std::move(tokens), files, result).run();
    } catch (const CompileError &error) {
        result.resources.clear();
        result.error = Describe(error.place) + ": error: " + error.message;
        return false;
    }
    return true;
}

std::string EmitCpp(const std::vector<Resource> &resources, const std::string &scriptName,
                    const std::string &table) {
    // kModuleResources counts its entries in kModuleResourceCount; other
    // tables are named the same way.
    std::string countName = table;
    if (!countName.empty() && countName.back() == 's') countName.pop_back();
    countName += "Count";
    std::ostringstream out;
    out << "// Generated by zelvane-rc from " << scriptName << ". Do not edit: change the script.\n"
        << "#include <kernel/resources.h>\n\n"
        << "namespace {\n";
    for (std::size_t i = 0; i < resources.size(); ++i) {
        const Resource &r = resources[i];
        out << "\n// " << TypeName(r.type) << " "
            << (r.name.empty() ? std::to_string(r.id) : r.name) << ", from " << r.origin << "\n"
            << "const unsigned char kResource" << i << "[] = {";
        for (std::size_t b = 0; b < r.data.size(); ++b) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02x,", r.data[b]);
            out << (b % 16 == 0 ? "\n    " : " ") << byte;
        }
        out << "\n};\n";
    }
    out << "\n}  // namespace\n\nnamespace platform {\n\n"
        << "extern const ResourceEntry " << table << "[];\n"
        << "extern const std::size_t " << countName << ";\n\n";
    if (resources.empty()) {
        out << "const ResourceEntry " << table << "[1] = {{0, nullptr, 0, nullptr, 0, 0}};\n"
            << "const std::size_t " << countName << " = 0;\n";
    } else {
        out << "const ResourceEntry " << table << "[] = {\n";
        for (std::size_t i = 0; i < resources.size(); ++i) {
            const Resource &r = resources[i];
            out << "    {" << r.type << ", " << (r.name.empty() ? "nullptr" : CppString(r.name)) << ", "
                << r.id << ", kResource" << i << ", sizeof kResource" << i << ", 0x" << std::hex
                << std::setw(4) << std::setfill('0') << r.language << std::dec << "},\n";
        }
        out << "};\n"
            << "const std::size_t " << countName << " = " << resources.size() << ";\n";
    }
    out << "\n}  // namespace platform\n";
    return out.str();
}

}  // namespace zelvane_rc
