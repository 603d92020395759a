// file_chooser.h: the desktop's own modal chooser for one existing file, an
// interface a display may offer besides display.h. The open dialog asks the
// display in use whether it implements this one; without it, the layer's
// own dialog runs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "display/display.h"

namespace display {

// One entry of the program's list of file types: what the user reads, and
// the names it shows, as patterns with * and ? separated by ';' ("*.jnl;*.txt";
// "*.*" matches every name, one without a dot too).
struct FileType {
    std::string description;
    std::string patterns;
};

struct FileChoice {
    SurfaceId owner = kNoSurface;
    std::string_view title;
    std::string_view initialPath;  // a folder, or a file in the folder to start in
    std::vector<FileType> types;   // none: every file
    std::size_t type = 0;          // the one shown first, an index into `types`
};

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // NotOffered leaves the choice to the layer's own open dialog (the user
    // did not ask for the desktop's, or the desktop has none); after
    // Cancelled `picked` is unchanged. With Picked, `type` is the type shown
    // last, where the chooser tells it.
    enum class Answer { NotOffered, Cancelled, Picked };
    virtual Answer chooseFile(const FileChoice &choice, std::string &picked, std::size_t &type) = 0;
};

}  // namespace display
