// chooser_filter.h: the program's file types as the desktop's chooser takes
// them (Fl_Native_File_Chooser::filter: one "label<TAB>pattern" a line, the
// patterns in fl_filename_match's syntax).
#pragma once

#include <string>
#include <vector>

#include "display/file_chooser.h"

namespace display::fltk {

// The label shown for a type: its description without a part in brackets,
// which the chooser would take for the pattern (it adds the pattern itself).
std::string ChooserLabel(const FileType &type);

// A type's ';'-separated patterns as one pattern: "*.*" matches every name,
// "*.a;*.b" becomes "*.{a,b}", and the chooser's own special characters are
// quoted. Patterns that one pattern cannot say together show every file.
std::string ChooserPattern(const std::string &patterns);

// Whether the chooser shows `name` for `pattern`: its own matcher, which
// ignores letter case.
bool ChooserShows(const std::string &pattern, const std::string &name);

// The whole filter text; empty when there are no types.
std::string ChooserFilter(const std::vector<FileType> &types);

}  // namespace display::fltk
