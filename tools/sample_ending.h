// The ending in the sample: area 199, over which the ending's camera flies, with an actor whose
// script answers the flight's cues; the ending's own data file (SCENA17.DAT) with the credits
// lettering, its palettes, the emblem glyph and the end emblem in video memory; and
// ENDKANJI.DAT, which the ending loads while the emblem stands, with the emblem again.
#pragma once

#include <string>

#include "support/builders/sample_art.h"

struct AreaTableBuilder;

// Where a continued save stands in area 199: the ending's own arrival cell.
constexpr int SAMPLE_ENDING_X = 182, SAMPLE_ENDING_Z = 18;

// The credits letters of palettes 0 to 5, the emblem glyph's plate and the end emblem's plate.
constexpr uint16_t SAMPLE_CREDITS_INK[6] = {rgb15(31, 31, 31), rgb15(31, 26, 8),  rgb15(12, 24, 31),
                                            rgb15(31, 16, 24), rgb15(14, 30, 12), rgb15(31, 31, 31)};
constexpr uint16_t SAMPLE_EMBLEM_GLYPH_PLATE = rgb15(20, 6, 2);
constexpr uint16_t SAMPLE_END_EMBLEM_PLATE = rgb15(6, 3, 10);

// Fills area 199's table record (its cue actor and the actor's script).
void sample_ending_area_spec(AreaTableBuilder& areas);
// Writes area 199's data file, SCENA17.DAT and ENDKANJI.DAT.
bool sample_write_ending_files(const std::string& root, TextRenderer render);
