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
// Ground on every inner cell, chequered; walls all round the outer ring, which is never drawn.
FieldMapBuilder sample_base_map(uint8_t width, uint8_t depth);
// An area's data file: its text, the object models, the sprite sheet, the map, the ground and
// figure pages and their colours; with `enemies` (sample_enemy_tables) also the enemy tables and
// a battle placement grid over the map.
bool sample_write_area_file(const std::filesystem::path& path, const FieldMapBuilder& map, const Bytes& text,
                            const std::vector<SpriteSheetEntry>& sheet, const Bytes& enemies = {});
// The enemy group table with row `row` listing `count` of the scripted battle's foe (ids 0 up),
// and the foe's records: the random battles' foe, of a species scripted battles run as a
// generic enemy (their species byte is one lower than the behaviour's number) and with the
// sprite of model 3, whose animations that species names.
constexpr uint8_t SAMPLE_SCRIPTED_FOE_SPECIES = 25;
constexpr uint16_t SAMPLE_SCRIPTED_FOE_SPRITE = 42;  // on the marker's list too
Bytes sample_scripted_enemy_tables(uint8_t row, uint8_t count);
SpriteSheetEntry sample_scripted_foe_sheet_entry();
std::filesystem::path sample_dat_path(const std::string& root, int file);
// The figure of the slice's actors, for the story areas' cue actors: an id on the marker's list,
// so that they stay drawn while the marker is out.
constexpr uint16_t SAMPLE_ACTOR_SPRITE = 31;
std::vector<SpriteSheetEntry> sample_actor_sheet();
