// The files a sample data root needs for the boot sequence and the title: FIRST (the glyph set,
// the system texts, the system sheet and its colours), DEMO (the picture strip, the lettering and
// their colour tables), START (the start menu's choices and the faces), STATUS (the camp menu's
// icons and faces) and SHOP (the service screens' faces), as chunk files. The lettering comes
// from `render`: the sample-data tool's font, or solid blocks for tests that need no font.
#pragma once

#include <string>

#include "support/builders/sample_art.h"

// Writes root/DAT/FIRST.DAT, DEMO.DAT, START.DAT, STATUS.DAT and SHOP.DAT (the folder is made
// when missing); false when a file cannot be written.
bool gameloop_write_sample_files(const std::string& root, TextRenderer render = block_text);

// The colour of the title's large lettering (colour 1 of row 484).
uint16_t sample_title_letter_colour();
// The colour of the picture strip's lettering (colour 1 of its slices).
uint16_t sample_title_strip_colour();
