// The sample's party: a simple figure per character with a palette of its own, in the model-set
// files of the compositions the sample's games load. Each set has its field file ("PL"), whose
// figures stand and walk in the eight facings, and its two battle files ("BPLD", "BPLU"), whose
// figures take the battle's poses (ready, strike, hurt, guard, down, victory and the others).
#pragma once

#include <cstdint>
#include <string>

// Set 0 (characters 0, 1 and 2) is the party of the slice's saves; set 11 (2, 7 and 10) the one a
// new game's first scene puts together.
constexpr uint8_t SAMPLE_MODEL_SETS[] = {0, 11};
// The tunic colour of each character id (palette colour 2), for tests that look for a member.
uint16_t sample_tunic_colour(uint8_t character_id);

// Writes DAT\PL*, DAT\BPLD* and DAT\BPLU* of those sets under `root`; false on a write failure.
bool sample_write_party(const std::string& root);
