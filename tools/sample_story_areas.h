// The story's first areas in the sample, so that a new game and the attract demo play on it:
// area 24, where a new game begins (the prologue's first battle), and areas 4, 31 and 2, the
// opening the attract demo plays. Their scripts give the scenes the signals they wait for, on
// timers; their texts close by themselves.
#pragma once

#include <string>

struct AreaTableBuilder;

// Fills the areas' table records (scripts, regions).
void sample_story_area_specs(AreaTableBuilder& areas);
// Writes their data files.
bool sample_write_story_area_files(const std::string& root);
