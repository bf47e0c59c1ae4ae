// The field fixture kit: small builders for the field's outside data, so a test shows only what
// matters to it. Standard library only (it reads the layouts from the field headers), so tools
// and fuzz seeds can use it too.
//
//   AreaTableBuilder areas;                  // 200 areas, each with a lone 0xFF placement script
//   areas[3].exits.push_back(...);
//   areas.table().write(path);               // TABLES\AREAS.TBL
//
//   FieldMapBuilder map(8, 6);               // 8 x 6 cells, flat, attribute 0, no ground
//   map.flat(2, 3, 4).attribute(2, 3, 0x10);
//   std::vector<uint8_t> block = map.bytes();  // copy to the data image at DATA_FIELD_MAP
#pragma once

#include <array>
#include <cstring>
#include <initializer_list>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "field/map/area_record.h"
#include "field/objects/animation.h"
#include "field/map/area_tables.h"
#include "core/data/data_files.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/party/party_actor.h"
#include "support/builders/table_builder.h"

using KitBytes = std::vector<uint8_t>;

// One area's static data. An empty script in a script list is a null entry.
struct AreaSpec {
    KitBytes placement_script = {0xFF};
    std::vector<KitBytes> examine_scripts;
    std::vector<KitBytes> move_scripts;
    std::vector<KitBytes> cast_scripts;
    std::vector<KitBytes> party_move_scripts;
    std::vector<KitBytes> view_scripts;
    struct Model {
        AreaModelEntry entry;      // polygons is filled in by the builder
        KitBytes polygons;         // entry.polygon_count x 40 bytes
    };
    std::vector<Model> models;
    std::vector<AreaModelPoint> model_points;
    std::vector<AreaExitRecord> exits;
    std::vector<std::vector<ExitAlternative>> exit_alternatives;  // each with its default last
    std::vector<ExaminePoint> examine_points;
    std::optional<uint8_t> last_examine_point;  // default: the list's count - 1
    std::optional<AreaLightingBlock> lighting;
    std::vector<EncounterRegion> encounter_regions;
    uint8_t area_flags = 0;
};

struct AreaTableBuilder {
    std::array<AreaSpec, AREA_COUNT> areas;

    AreaSpec& operator[](int area) { return areas[area]; }
    TableBuilder table() const;
};

// Offset within a built AREAS.TBL of area `area`'s file record (to damage it in tests).
uint32_t area_file_record_offset(const std::vector<uint8_t>& table_bytes, int area);

// A field map block. Offsets are laid out by bytes(); every grid starts zeroed.
struct FieldMapBuilder {
    FieldMapBuilder(uint8_t width, uint8_t depth);
    // A flat map (height 0) whose attribute codes are given row by row (z), cell by cell (x).
    static FieldMapBuilder from_attribute_rows(const std::vector<std::vector<uint8_t>>& rows);

    // Corner bytes (-x -z, +x -z, -x +z, +x +z) of a cell, or all four alike.
    FieldMapBuilder& corners(int x, int z, int8_t b0, int8_t b1, int8_t b2, int8_t b3);
    FieldMapBuilder& flat(int x, int z, int8_t h) { return corners(x, z, h, h, h, h); }
    FieldMapBuilder& attribute(int x, int z, uint8_t code);
    FieldMapBuilder& raised_floor(int x, int z, int8_t value);
    FieldMapBuilder& cell_index(int x, int z, uint16_t index);
    // Appends a definition word; answers its number.
    uint16_t add_definition(uint32_t word);
    // Gives cell (x, z) ground: its ground code, then the codes of its +z wall and +x wall where
    // the heights make walls (in that order).
    FieldMapBuilder& ground(int x, int z, std::initializer_list<uint32_t> codes);
    // Every cell that is not on the outermost row or column gets this ground code.
    FieldMapBuilder& ground_everywhere(uint32_t code);

    // Head of a cell-object record of `words` words (head included) for cell (x, z).
    static uint32_t cell_record(int x, int z, uint16_t words) {
        return static_cast<uint32_t>(words) << 16 | static_cast<uint32_t>(x) << 8 | static_cast<uint32_t>(z);
    }
    // A vertex word: x and z offsets in 2-unit steps from the cell's model position, the height.
    static uint32_t vertex_word(int dx, int dz, int height) {
        return static_cast<uint32_t>(static_cast<uint8_t>(dx)) << 24 | static_cast<uint32_t>(static_cast<uint8_t>(dz)) << 16 |
               static_cast<uint16_t>(height);
    }
    // Word 0 of a map-command, per-frame or cell-change record, or of a cell object.
    static uint32_t record_head(uint8_t kind, uint8_t words, uint16_t low) {
        return static_cast<uint32_t>(kind) << 24 | static_cast<uint32_t>(words) << 16 | low;
    }

    std::vector<uint8_t> bytes() const;

    uint8_t width;
    uint8_t depth;
    std::vector<uint32_t> corner_words;
    std::vector<uint16_t> index_grid;
    std::vector<uint8_t> attributes;
    std::vector<int8_t> height_base;
    std::vector<uint32_t> definitions;
    std::vector<uint32_t> tile_a[4];   // tile table A of each texture-page set: u, v, w, h from the top byte
    std::vector<uint32_t> tile_b[4];   // tile table B: two words per tile
    std::vector<uint32_t> map_commands;    // records; bytes() ends each list with a zero word
    std::vector<uint32_t> frame_commands;
    std::vector<uint32_t> cell_changes;
    std::vector<uint32_t> cell_objects;  // records of cell_record heads
    FieldMapHeader header_extra{};  // header fields the builder does not lay out (shade colours, ...)
};

// Area `area`'s file under `folder` holding only `map`, for a save the load checks against its
// map (a continue into that area).
bool kit_write_area_file_with_map(const std::string& folder, int area, const FieldMapBuilder& map);
// Writes `folder`/DAT/AREAnnn.DAT for `area` holding nothing but a flat, empty map of width x
// depth cells: the least a save or an area change into that area finds there. False when it
// cannot be written.
bool kit_write_smallest_area_file(const std::string& folder, int area, uint8_t width = 16, uint8_t depth = 16);

// Object model and sprite data for the data image (the animation layer's formats).
//
//   ObjectDataBuilder models;
//   models.model(0).push_back({{{4, 0}, {4, 1}}, {kit_frame({{0, -8, -16, 0, 0}}), kit_frame({})}});
//   std::vector<uint8_t> b = models.bytes();   // copy to the data image at DATA_MODEL_TABLE
struct KitSequence {
    std::vector<std::pair<uint8_t, uint8_t>> pairs;  // (duration, frame index); 128 and up: a jump
    std::vector<KitBytes> frames;                    // each a part count and 5 bytes per part
};
// A frame of parts (flags, x, y, u, v).
KitBytes kit_frame(std::initializer_list<std::array<int, 5>> parts);
// A sequence's bytes: unused byte, pair count, the pairs, the frame table, the frames.
KitBytes kit_sequence_bytes(const KitSequence& s);

struct ObjectDataBuilder {
    std::vector<std::vector<KitSequence>> models;  // by model id, then by animation id
    std::vector<KitSequence>& model(size_t id) {
        if (models.size() <= id) models.resize(id + 1);
        return models[id];
    }
    KitBytes bytes() const;  // u32 model offsets from the table, then each model
};

// The data of a sprite-data object: images (VramImageBlock heads with pixels), sequences and the
// animation table (image, sequence, variant).
struct SpriteDataBuilder {
    std::vector<KitBytes> images;
    std::vector<KitSequence> sequences;
    std::vector<std::array<uint8_t, 3>> animations;
    KitBytes bytes() const;
};
// A raw image of w x h 16-bit units, all `value`.
KitBytes kit_raw_image(int16_t w, int16_t h, uint16_t value);
// The sheet region: the i16 count, two unused bytes, then the entries (copy to data image
// offset DATA_AREA_SPRITE_TABLE - 4).
KitBytes kit_sprite_sheet(const std::vector<SpriteSheetEntry>& entries);

// A party model set (copy to the data image at DATA_PARTY_MODEL_SET): the three members' sprite
// data, each with no images, sequences or animations, only its palettes of 32 colours.
KitBytes kit_party_model_set(const std::vector<std::vector<std::array<uint16_t, 32>>>& palettes);

// ---- Test-program helpers (they need the field library, so tools don't call them) ----

// Copies the block into the data image and opens it, as an area load does.
inline bool kit_open_map(const FieldMapBuilder& m) {
    std::memset(g_field_map, 0, DATA_VRAM_STAGING - DATA_FIELD_MAP);
    const std::vector<uint8_t> b = m.bytes();
    std::memcpy(g_field_map, b.data(), b.size());
    return fld_open_field_map();
}

// Object models 0 to `models` - 1 in the data image's model table, each with `animations`
// animations of `pairs` one-frame pairs: an animation played once ends after `pairs` advances.
// Party actors (model id = their place in the composition) take them on the model path.
inline void kit_load_models(int models, int animations, int pairs) {
    ObjectDataBuilder b;
    KitSequence s;
    for (int i = 0; i < pairs; i++) {
        s.pairs.push_back({1, static_cast<uint8_t>(i)});
        s.frames.push_back(kit_frame({}));
    }
    for (int m = 0; m < models; m++) b.model(static_cast<size_t>(m)).assign(static_cast<size_t>(animations), s);
    const KitBytes bytes = b.bytes();
    std::memset(g_data_image + DATA_MODEL_TABLE, 0, DATA_FIELD_MAP - DATA_MODEL_TABLE);
    std::memcpy(g_data_image + DATA_MODEL_TABLE, bytes.data(), bytes.size());
    g_model_table = g_data_image + DATA_MODEL_TABLE;
}

// Party actor `slot` cleared and placed at (x, z) in cells (16.16 from doubles) facing `facing`,
// active, walking speed, its record index = slot; it becomes g_current_object and
// g_party_member_current.
inline PartyActor& kit_party_member(int slot, double x, double z, uint8_t facing) {
    PartyActor& p = g_party_actors[slot];
    p = PartyActor{};
    p.head.flags = OBJ_ACTIVE;
    p.head.slot = static_cast<uint8_t>(slot);
    p.head.facing = facing;
    p.head.x = static_cast<int32_t>(x * 65536);
    p.head.z = static_cast<int32_t>(z * 65536);
    p.head.colour_table = static_cast<uint8_t>(120 + slot);
    p.state.script.speed_index = SPEED_INDEX_REST;
    p.record_index = static_cast<uint8_t>(slot);
    p.character.character_id = static_cast<uint8_t>(slot);
    g_current_object = &p.head;
    g_party_member_current = &p;
    return p;
}
