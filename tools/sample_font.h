// The sample's lettering, drawn with FreeType from the DejaVu font that scripts/deps.sh installs
// (the font file is found when the build is configured).
#pragma once

#include <string>

#include "support/builders/sample_art.h"

// Opens the font; false with `error` set when it cannot be read.
bool sample_font_open(std::string* error);
void sample_font_close();
// A TextRenderer: `text` in glyphs of `em` pixels, anti-aliased, on one baseline.
TextPicture sample_font_text(const std::string& text, int em);
