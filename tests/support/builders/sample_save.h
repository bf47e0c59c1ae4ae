// The save the sample's slice is continued from, written by the game's own save writer: story
// module 18 (which tells nothing) in area 0 at the walkway's start, character 0 alone with the
// sample's first model set and the sample's starting records, the default buttons, the global
// routines running, twelve minutes played; its summary names the leader as any save's does.
// make_sample_data writes it as slot 1's file; the program tests write it where they need it.
// It is built in the calling process's live game state, which is put back afterwards.
#pragma once

#include <cstdint>

#include "support/builders/save_builder.h"

// The default button map, as the save holds it (nine words from 0xCBC).
extern const uint16_t k_sample_save_buttons[9];

SaveBuilder sample_slice_save();

// The slot make_sample_data writes it to, and that file's name.
constexpr int SAMPLE_SAVE_SLOT = 1;
constexpr const char* SAMPLE_SAVE_FILE = "VIVUZA01.DAT";
