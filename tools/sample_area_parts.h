// The pieces the sample's areas are made of, for the files that add areas to the slice.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "field/objects/animation.h"
#include "support/builders/dat_writer.h"
#include "support/kits/field_kit.h"

// The area text: a u16 offset per message from the image start, then the messages.
Bytes sample_area_text(const std::vector<std::string>& messages);
// Ground on every inner cell, chequered; walls along the last column and row.
FieldMapBuilder sample_base_map(uint8_t width, uint8_t depth);
// An area's data file: its text, the object models, the sprite sheet, the map, the ground and
// figure pages and their colours; with `enemies` (sample_enemy_tables) also the enemy tables and
// a battle placement grid over the map.
bool sample_write_area_file(const std::filesystem::path& path, const FieldMapBuilder& map, const Bytes& text,
                            const std::vector<SpriteSheetEntry>& sheet, const Bytes& enemies = {});
// The enemy group table with row `row` listing `count` of the sample's foe (ids 0 up), and the
// foe's records.
Bytes sample_enemy_tables(uint8_t row, uint8_t count);
// The foe's sprite (model 2 of the object models), for an area's sprite sheet.
constexpr uint16_t SAMPLE_FOE_SPRITE = 3;
SpriteSheetEntry sample_foe_sheet_entry();
std::filesystem::path sample_dat_path(const std::string& root, int file);
// The figure of the slice's actors, for the story areas' cue actors.
constexpr uint16_t SAMPLE_ACTOR_SPRITE = 1;
std::vector<SpriteSheetEntry> sample_actor_sheet();
