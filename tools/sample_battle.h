// The sample's battle data files: the random battle's file (its texts and the big command icons)
// and the field's common file, which brings the field's texts back when a battle is torn down.
#pragma once

#include <string>

#include "support/builders/sample_art.h"

// Writes DAT\BATTLE.DAT, DAT\BATTLE2.DAT and DAT\AFLDKWA.DAT under `root`; false on a write failure.
bool sample_write_battle_files(const std::string& root, TextRenderer render);
