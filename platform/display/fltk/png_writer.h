// png_writer.h: a picture of a surface as a PNG file, for the debug dump and
// the documentation's screenshot.
#pragma once

#include <string>

namespace display::fltk {

// Writes `rgb` (width x height pixels, 3 bytes each, top row first) to `path`
// as an 8-bit RGB PNG. Returns false when the file cannot be written.
bool WritePng(const std::string &path, const unsigned char *rgb, int width, int height);

}  // namespace display::fltk
