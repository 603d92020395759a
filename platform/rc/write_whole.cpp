// write_whole.cpp: a tool's output appears whole or not at all (write_whole.h).
#include "write_whole.h"

#include <cstdio>
#include <fstream>

namespace zelvane_rc {

// Fills a sibling file, `path` plus ".part", and renames it to `path` only once every byte is
// written; on failure it removes the sibling and returns false.
bool WriteWhole(const std::string &path, std::string_view bytes) {
    std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Buffered bytes may fail only here, as on a full disk; left to the destructor, that error
        // would go unseen.
        out.flush();
        if (!out) {
            out.close();
            std::remove(temporary.c_str());
            return false;
        }
    }
    // The block above has already closed the stream, which Windows needs before a rename.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace zelvane_rc
