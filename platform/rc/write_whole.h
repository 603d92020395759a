// write_whole.h: how the build-time tools write what they make.
#pragma once

#include <string>
#include <string_view>

namespace zelvane_rc {

// Writes `bytes` beside `path` and renames them into place, so that a failed
// run leaves no half-written file for the next build step to pick up. False,
// with nothing left behind, when either step fails.
bool WriteWhole(const std::string &path, std::string_view bytes);

}  // namespace zelvane_rc
