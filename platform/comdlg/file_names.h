// file_names.h: what the open dialog makes of names and folders, as pure
// routines (texts in, texts out; no file is touched).
//
// Paths are POSIX paths of bytes: '/' is the only separator, and every
// other byte, '\' included, is part of a name.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace comdlg {

// ---- Names typed into the dialog ------------------------------------------------

enum class TypedKind {
    Nothing,  // blanks only
    Pattern,  // the last part holds '*' or '?': filter `folder` by `pattern`
    Path,     // a file or a folder, whichever `path` names
};

struct TypedName {
    TypedKind kind = TypedKind::Nothing;
    std::string path;     // absolute, with "." and ".." worked out; for a pattern, its folder
    std::string pattern;  // Pattern only
    bool folderOnly = false;  // typed with a trailing '/': only a folder will do
};

// Whether an absolute path names anything (a link to nowhere included).
using NameExists = std::function<bool(const std::string &path)>;

// What `typed` means in the folder `shownFolder` (absolute): a name
// relative to it, or an absolute path. ".." at "/" stays at "/". A name
// that exists exactly as typed (by `exists`; none is looked at when it is
// empty) is that name, blanks, '*' and '?' and a leading '~' included, so
// that a name picked from a list is the one taken. Otherwise the blanks
// around it are dropped, "~" and a leading "~/" stand for the folder `home`
// (when it is an absolute path; "~user" stays as typed), and '*' or '?' in
// the last part make a pattern.
TypedName ResolveTypedName(std::string_view shownFolder, std::string_view typed, std::string_view home = {},
                           const NameExists &exists = {});

// `path` (absolute) with repeated '/', "." and ".." worked out by its text
// alone, and no '/' at its end unless it is "/".
std::string NormalisePath(std::string_view path);

// The folder part of an absolute path ("/" for "/x") and its last part.
std::string FolderOf(std::string_view path);
std::string NameOf(std::string_view path);
// A folder and a name in it.
std::string JoinPath(std::string_view folder, std::string_view name);

// ---- Filters -----------------------------------------------------------------------

// Whether a name matches one pattern: '*' any run of bytes, '?' one byte,
// ASCII letters in either case. A pattern that ends in ".*" also matches a
// name without a dot, so "*.*" matches every name.
bool MatchesPattern(std::string_view name, std::string_view pattern);
// Whether a name matches one of a list of patterns separated by ';'.
bool MatchesAnyPattern(std::string_view name, std::string_view patterns);
bool HasWildcard(std::string_view text);

// The pairs of description and patterns of a filter list: texts ended by
// NUL, the list ended by an empty text. NULL gives none.
std::vector<std::pair<std::string, std::string>> ParseFilterList(const char *filters);

// ---- Places ------------------------------------------------------------------------------

// The folder a user-dirs.dirs text (the desktop's XDG user folders) names
// for `key` ("DESKTOP", "DOCUMENTS"): a line XDG_<key>_DIR="$HOME/..." or
// "/...", normalised; empty when the text names none, or names the home
// folder itself (the desktop's way to say there is none).
std::string UserDirFromConfig(std::string_view config, std::string_view key, std::string_view home);

// The mount points of a /proc/self/mounts text where removable volumes are
// mounted: each folder in /media/<user>, /run/media/<user> or /mnt, and /mnt
// itself, in the text's order, with its "\040"-style escapes decoded.
std::vector<std::string> RemovableMounts(std::string_view mounts, std::string_view user);

// ---- Lists ----------------------------------------------------------------------------

// The order of the dialog's lists, the layer's text order (text_order.h)
// that the list box sorts in; names equal that way go by their bytes.
bool ListsBefore(const std::string &a, const std::string &b);

// The path as it fits `width` pixels by `measure`: whole when it fits,
// else "..." and as many of its last parts as fit, else "..." and its end.
std::string FitPathToWidth(const std::string &path, int width, const std::function<int(std::string_view)> &measure);

}  // namespace comdlg
