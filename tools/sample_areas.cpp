#include "tools/sample_areas.h"

#include "tools/sample_area_parts.h"
#include "tools/sample_ending.h"
#include "tools/sample_story_areas.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "battle/actors/enemy_records.h"
#include "battle/actors/enemy_setup.h"
#include "core/data/data_files.h"
#include "core/media/upload_queue.h"
#include "field/party/encounter_setup.h"
#include "support/builders/dat_writer.h"
#include "support/builders/glyph_encoder.h"
#include "support/builders/move_script_assembler.h"
#include "support/builders/sample_art.h"
#include "support/kits/field_kit.h"

namespace {

constexpr int TILE = 32;  // video-memory pixels a side of a tile chunk

constexpr uint16_t rgb(int r, int g, int b) { return rgb15(r, g, b); }

void put_u16(Bytes& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Colours written into the colour-table backup at (row, column) of the 256 x 32 image.
struct ClutRun {
    int row;
    int column;
    std::vector<uint16_t> colours;
};
void add_clut(DatWriter& dat, const ClutRun& run) {
    dat.copy(DATA_CLUT_BACKUP + static_cast<uint32_t>(run.row * 256 + run.column) * 2, colour_bytes(run.colours));
}

// ---- The ground: an 8-bit texture page at (320, 256) with four 16 x 16 tiles side by side,
// colours in the 256-colour table of row 3 (video row 483).

enum GroundTile : uint32_t { TILE_GRASS = 0, TILE_GRASS_2 = 1, TILE_WALKWAY = 2, TILE_EXIT = 3 };

// Texel of tile t at (u, v) within it: a fill with a darker seam on two edges (the grid reads
// at a glance), stripes on the exit tile.
uint8_t ground_texel(int t, int u, int v) {
    const bool seam = u == 0 || v == 0;
    switch (t) {
    case TILE_GRASS: return seam ? 2 : 1;
    case TILE_GRASS_2: return seam ? 2 : 3;
    case TILE_WALKWAY: return seam ? 5 : 4;
    default: return ((u + v) / 4) % 2 ? 6 : 7;
    }
}

std::vector<uint16_t> ground_page() {
    std::vector<uint16_t> pixels(TILE * TILE);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < TILE; x++) {
            const int u = 2 * x;
            const uint8_t lo = ground_texel(u / 16, u % 16, y), hi = ground_texel((u + 1) / 16, (u + 1) % 16, y);
            pixels[y * TILE + x] = static_cast<uint16_t>(lo | hi << 8);
        }
    return pixels;
}

const ClutRun k_ground_colours = {3, 0, {0, rgb(8, 18, 6), rgb(4, 10, 3), rgb(10, 21, 8), rgb(21, 19, 15), rgb(12, 10, 8),
                                         rgb(26, 6, 6), rgb(31, 28, 4)}};

// The cell code of a ground tile: 16 x 16 texels at u = 16 t on set 0's page, the 256-colour
// table of row 3, full brightness.
constexpr uint32_t ground_code(uint32_t tile) { return 0x00800000u | tile; }

// ---- Figures: a 4-bit page at (448, 0) with the actor (u 0-15, v 0-31), the chest, closed
// (u 16-31, v 0-15) and open (u 16-31, v 16-31), and the foe of area 1's battles standing
// (u 32-63), lunging (u 64-95) and hurt (u 96-127); colour table 80 (row 5, column 0).

constexpr uint8_t FIGURE_PAGE = 7;
constexpr uint8_t FIGURE_COLOURS = 80;
// Sprite ids the marker's view keeps drawing (its list holds 3, 31 and 34), so that the actors,
// the chests and the foe stay in sight while the marker is out.
constexpr uint16_t ACTOR_SPRITE = SAMPLE_ACTOR_SPRITE, CHEST_SPRITE = 34, FOE_SPRITE = 3;
enum FoeFrame { FOE_STANDING, FOE_LUNGING, FOE_HURT };

// Texel (x, y) of a foe frame: a horned blob with two eyes; lunging it leans forward with its
// mouth open, hurt it flinches back, pale, eyes shut, with the blow's marks beside it.
uint8_t foe_texel(FoeFrame f, int x, int y) {
    const int lean = f == FOE_LUNGING ? 3 : f == FOE_HURT ? -2 : 0;
    const int dx = x - 16 - lean, dy = y - 20;
    if (f == FOE_HURT && x >= 27 && (y == 8 || y == 14 || y == 20) && (x + y) % 3 != 0) return 12;
    if ((dx == -7 || dx == -6 || dx == 6 || dx == 7) && y >= 4 && y < 12 - std::abs(dx) + 6) return 10;  // horns
    if (dx * dx * 100 + dy * dy * 144 > 14400) return 0;
    const int ey = 16;
    if (y == ey && (dx == -4 || dx == -3 || dx == 3 || dx == 4)) return f == FOE_HURT ? 3 : 9;
    if (f != FOE_HURT && y == ey + 1 && (dx == -4 || dx == 4)) return 3;  // pupils
    if (f == FOE_LUNGING && y >= 22 && y <= 25 && std::abs(dx) <= 3) return 3;  // an open mouth
    if (f == FOE_HURT) return 11;
    return dy > 2 && std::abs(dx) < 7 ? 8 : 7;
}

uint8_t figure_texel(int u, int v) {
    if (u >= 32) return foe_texel(static_cast<FoeFrame>(u / 32 - 1), u % 32, v);
    if (u < 16) {  // the actor: a round head, a body, two legs
        const int dx = u - 8, dy = v - 5;
        if (v < 10) return dx * dx + dy * dy < 20 ? 1 : 0;
        if (v < 24) return u >= 3 && u < 13 ? 2 : 0;
        return u == 5 || u == 6 || u == 9 || u == 10 ? 3 : 0;
    }
    const int x = u - 16;
    if (x < 1 || x > 14) return 0;
    if (v < 16) {  // closed chest: a box with a band and a lock
        if (v < 3) return 0;
        if (v == 8 && (x < 6 || x > 9)) return 5;
        if (v >= 7 && v <= 9 && x >= 6 && x <= 9) return 5;
        return 4;
    }
    const int y = v - 16;  // open chest: the lid up behind a dark inside
    if (y < 3) return 4;
    if (y < 8) return x < 2 || x > 13 ? 4 : 6;
    return y == 9 ? 5 : 4;
}

std::vector<uint16_t> figure_page() {
    std::vector<uint16_t> pixels(TILE * TILE);
    for (int y = 0; y < TILE; y++)
        for (int x = 0; x < TILE; x++) {
            uint16_t p = 0;
            for (int n = 0; n < 4; n++) p = static_cast<uint16_t>(p | figure_texel(4 * x + n, y) << (4 * n));
            pixels[y * TILE + x] = p;
        }
    return pixels;
}

const ClutRun k_figure_colours = {5, 0, {0, rgb(31, 24, 18), rgb(6, 10, 26), rgb(5, 5, 6), rgb(18, 11, 4), rgb(30, 26, 6),
                                         rgb(3, 2, 2), SAMPLE_FOE_BODY_COLOUR, rgb(24, 14, 28), rgb(31, 31, 31), rgb(30, 26, 6),
                                         rgb(31, 20, 20), rgb(31, 31, 24)}};

// Object model data: model 0 the actor (its seven standing and walking animations all show the
// figure), model 1 the chest (animation 0 closed, 1 open), model 2 the foe of random battles,
// model 3 the foe of the scripted battle.
KitBytes object_models() {
    ObjectDataBuilder models;
    const KitSequence figure = {{{30, 0}}, {kit_frame({{13, -8, -32, 0, 0}})}};
    for (int a = 0; a < 7; a++) models.model(0).push_back(figure);
    models.model(1).push_back({{{30, 0}}, {kit_frame({{5, -8, -16, 16, 0}})}});
    models.model(1).push_back({{{30, 0}}, {kit_frame({{5, -8, -16, 16, 16}})}});
    // The foe's eight animations, in pairs as the generic enemy's table names them (standing,
    // lunging, hurt, standing), the second of each for the facings away from the viewer, where
    // the frame is mirrored so that the foe still looks toward the party.
    for (FoeFrame f : {FOE_STANDING, FOE_LUNGING, FOE_HURT, FOE_STANDING})
        for (int mirror : {0, 0x80})
            models.model(2).push_back({{{30, 0}}, {kit_frame({{15 | mirror, -16, -32, 32 * (f + 1), 0}})}});
    // The scripted battle's species numbers its animations standing, lunging, hurt, the
    // mirrored variant drawn by the sprite's mirror flag.
    for (FoeFrame f : {FOE_STANDING, FOE_LUNGING, FOE_HURT})
        models.model(3).push_back({{{30, 0}}, {kit_frame({{15, -16, -32, 32 * (f + 1), 0}})}});
    return models.bytes();
}

// ---- Placement records (big-endian words, as the records hold them).

KitBytes actor_record() {
    // Kind 0, facing 5 (toward the walkway); ranges 1; at the cell centre; mode 4 (its move
    // script), speed index 3, state 0, behaviour flags 0; talk id 0: area message 0; script 0.
    return {0x05, 0, ACTOR_SPRITE, 0, 1, 1, 0, SAMPLE_ACTOR_X, 0, SAMPLE_ACTOR_Z, 4, 3, 0, 0, 0x00, 0x00, 0};
}

KitBytes chest_record() {
    // Kind 9, facing 0; at the cell centre; the chest flag, contents (category, id), behaviour
    // flags 0, parameter 0 (the chest stays when emptied).
    return {0x90, 0, CHEST_SPRITE, 0, 0, SAMPLE_CHEST_X, 0, SAMPLE_CHEST_Z, SAMPLE_CHEST_FLAG, SAMPLE_CHEST_CATEGORY,
            SAMPLE_CHEST_ITEM, 0, 0};
}

// The innkeeper: kind 5, facing 5 (toward the walkway), idle (mode 6); its talk (area message 2)
// leads into its service: kind 1, the inn, at the price its shop number sets.
KitBytes innkeeper_record() {
    return {0x55, 0, ACTOR_SPRITE, 0, 0, 0, SAMPLE_INNKEEPER_X, 0, SAMPLE_INNKEEPER_Z, 6, 0, 0, 0, 0, 2, 0,
            1, SAMPLE_INN_SHOP_NUMBER};
}

// The greeter: as the innkeeper, with area message 3 and service kind 9 (none).
KitBytes greeter_record() {
    return {0x55, 0, ACTOR_SPRITE, 0, 0, 0, SAMPLE_GREETER_X, 0, SAMPLE_GREETER_Z, 6, 0, 0, 0, 0, 3, 0, 9, 0};
}

// A second chest, beside the walkway's start: money, SAMPLE_PURSE_UNITS units of 40.
KitBytes purse_record() {
    return {0x90, 0, CHEST_SPRITE, 0, 0, SAMPLE_PURSE_X, 0, SAMPLE_PURSE_Z, SAMPLE_PURSE_FLAG, 255, SAMPLE_PURSE_UNITS, 0, 0};
}

// The actor looks about: toward the walkway, along it both ways, with pauses.
KitBytes actor_move_script() {
    MoveScriptAssembler s;
    s.label(1).step(5, 0).pause(15).pause(15).step(7, 0).pause(15).step(5, 0).pause(15).step(3, 0).pause(15).jump_label(1);
    return s.bytes();
}

// The area text: a u16 offset per message from the image start, then the messages.
Bytes area_text(const std::vector<std::string>& messages) {
    Bytes b(2 * messages.size());
    for (size_t i = 0; i < messages.size(); i++) {
        put_u16(b, 2 * i, static_cast<uint16_t>(DATA_AREA_TEXT_TABLE + b.size()));
        const std::vector<uint8_t> t = glyph_text(messages[i]);
        b.insert(b.end(), t.begin(), t.end());
    }
    return b;
}

// ---- Maps

constexpr uint8_t ATTR_WALL = 0x10;

// Ground on every inner cell, chequered; the outer ring, which the map window never draws, is
// wall all round, so that nobody walks where there is no ground.
FieldMapBuilder base_map(uint8_t width, uint8_t depth) {
    FieldMapBuilder m(width, depth);
    const uint16_t grass = m.add_definition(ground_code(TILE_GRASS)), grass2 = m.add_definition(ground_code(TILE_GRASS_2));
    for (int z = 0; z < depth; z++)
        for (int x = 0; x < width; x++) {
            if (x > 0 && z > 0 && x < width - 1 && z < depth - 1)
                m.cell_index(x, z, (x + z) % 2 ? grass2 : grass);
            else
                m.attribute(x, z, ATTR_WALL);
        }
    return m;
}

constexpr uint8_t ATTR_DOOR_EXIT = 0xA1;
constexpr uint8_t ATTR_EXIT_APPROACH = 0xC0;  // an exit cell is entered from one of these

FieldMapBuilder area0_map() {
    FieldMapBuilder m = base_map(16, 10);
    const uint16_t walkway = m.add_definition(ground_code(TILE_WALKWAY));
    for (int x = SAMPLE_WALK_FROM_X; x <= SAMPLE_WALK_FROM_X + SAMPLE_WALK_CELLS; x++) m.cell_index(x, SAMPLE_WALK_FROM_Z, walkway);
    m.cell_index(SAMPLE_EXIT_X, SAMPLE_EXIT_Z, m.add_definition(ground_code(TILE_EXIT)));
    m.attribute(SAMPLE_EXIT_X, SAMPLE_EXIT_Z, ATTR_DOOR_EXIT);
    m.attribute(SAMPLE_EXIT_X - 1, SAMPLE_EXIT_Z, ATTR_EXIT_APPROACH);
    return m;
}

// 8.8 cells of an exit destination.
constexpr uint16_t cells_8_8(int cell) { return static_cast<uint16_t>(cell << 8); }

// ---- Area 1's random battles: one group of one generic enemy, and the placement grid the
// battle set-up stands the party and the enemy on.

constexpr uint8_t AREA1_SIZE = 20;  // room for the enemy's spot eight cells out from the party, every way

// Every inner cell open every way (value 5: a small figure fits at any half-cell); the outer
// ring and the walls closed.
Bytes placement_grid(uint8_t width, uint8_t depth) {
    Bytes b((width * depth + 1) / 2, 0);
    for (int z = 1; z < depth - 1; z++)
        for (int x = 1; x < width - 1; x++) {
            const size_t index = static_cast<size_t>(z) * width + static_cast<size_t>(x);
            b[index / 2] = static_cast<uint8_t>(b[index / 2] | (index & 1 ? 5 : 5 << 4));
        }
    return b;
}

// The group rows (row `row` listing `count` enemies, ids 0 up, weight 16: always) and the eight
// enemy records, laid as they sit in the data image; every listed id is the same foe.
Bytes enemy_tables(uint8_t row = 0, uint8_t count = 1, uint8_t species = 0, uint16_t sprite = FOE_SPRITE) {
    Bytes b(ENEMY_GROUP_ROWS * ENEMY_GROUP_ROW_SIZE + ENEMY_DATA_COUNT * sizeof(EnemyData), 0);
    for (int r = 0; r < ENEMY_GROUP_ROWS; r++) std::memset(&b[r * ENEMY_GROUP_ROW_SIZE], ENEMY_NONE, 8);
    for (uint8_t id = 0; id < count; id++) b[row * ENEMY_GROUP_ROW_SIZE + id] = id;
    b[row * ENEMY_GROUP_ROW_SIZE + 8] = 16;
    EnemyData d{};
    const std::vector<uint8_t> name = glyph_text("Blob");
    std::memcpy(d.name, name.data(), std::min(name.size(), sizeof d.name));
    d.seen_index = 1;
    d.money = SAMPLE_FOE_MONEY;
    d.experience = SAMPLE_FOE_EXPERIENCE;
    d.level = 1;
    d.max_hp = SAMPLE_FOE_HP;
    d.max_ap = 10;
    d.attack = 10;
    d.defence = 0;  // the sample party hits for about 8
    d.agility = 10;
    d.wisdom = 5;
    d.screen_height = 32;
    d.sprite_sheet = sprite;
    d.species = species;
    for (uint8_t id = 0; id < count; id++)
        std::memcpy(&b[ENEMY_GROUP_ROWS * ENEMY_GROUP_ROW_SIZE + id * sizeof d], &d, sizeof d);
    return b;
}

// ---- Files

// With `enemies`, also the battle placement grid over the whole map and the enemy tables.
bool write_area_file(const std::filesystem::path& path, const FieldMapBuilder& map, const Bytes& text,
                     const std::vector<SpriteSheetEntry>& sheet, const Bytes& enemies = {}) {
    DatWriter dat;
    if (!enemies.empty())
        dat.copy(DATA_PLACEMENT_GRID, placement_grid(map.width, map.depth)).copy(DATA_ENEMY_GROUPS, enemies);
    dat.copy(DATA_AREA_TEXT_TABLE, text)
        .copy(DATA_MODEL_TABLE, object_models())
        .copy(DATA_AREA_SPRITE_TABLE - 4, kit_sprite_sheet(sheet))
        .copy(DATA_FIELD_MAP, map.bytes())
        .tiles(320 / TILE, 256 / TILE, 1, ground_page())
        .tiles(FIGURE_PAGE * 64 / TILE, 0, 1, figure_page());
    add_clut(dat, k_ground_colours);
    add_clut(dat, k_figure_colours);
    return dat.write(path.string());
}

std::filesystem::path dat_path(const std::string& root, int file) {
    return std::filesystem::path(root) / "DAT" / sys_dat_file_name(file);
}

}  // namespace

bool sample_write_areas(const std::string& root) {
    AreaTableBuilder areas;
    for (AreaSpec& a : areas.areas) a.encounter_regions = {EncounterRegion{0, 0, 255, 255, 0, 0, 255, 0}};
    areas[1].encounter_regions = {EncounterRegion{0, 0, 255, 255, SAMPLE_AREA1_ENCOUNTER_KIND, 0, 255, 0}};
    AreaSpec& a0 = areas[0];
    a0.placement_script = actor_record();
    const KitBytes chest = chest_record();
    a0.placement_script.insert(a0.placement_script.end(), chest.begin(), chest.end());
    // After the first two, so that their actor slots stay as they were.
    for (const KitBytes& more : {innkeeper_record(), purse_record(), greeter_record()})
        a0.placement_script.insert(a0.placement_script.end(), more.begin(), more.end());
    a0.placement_script.push_back(0xFF);
    a0.move_scripts = {actor_move_script()};
    a0.exits = {AreaExitRecord{SAMPLE_EXIT_X, SAMPLE_EXIT_Z, 1, cells_8_8(SAMPLE_ARRIVAL_X), cells_8_8(SAMPLE_ARRIVAL_Z), 0, 1,
                               3, 0}};

    const std::vector<SpriteSheetEntry> sheet = {{ACTOR_SPRITE, FIGURE_COLOURS, 0, FIGURE_PAGE, 0, 0, 0},
                                                 {CHEST_SPRITE, FIGURE_COLOURS, 0, FIGURE_PAGE, 0, 0, 1}};
    sample_story_area_specs(areas);
    sample_ending_area_spec(areas);
    const std::filesystem::path table = std::filesystem::path(root) / "TABLES" / "AREAS.TBL";
    return areas.table().write(table.string()) && sample_write_story_area_files(root) &&
           write_area_file(dat_path(root, DAT_FIRST_AREA_FILE + 0), area0_map(),
                           area_text({"Sample actor:\nthis is area 0.", "Sample area 0,\ntext 1.", "Innkeeper:\nwelcome.", "Greeter:\nhello."}), sheet) &&
           write_area_file(dat_path(root, DAT_FIRST_AREA_FILE + 1), base_map(AREA1_SIZE, AREA1_SIZE),
                           area_text({"Sample area 1,\ntext 0."}), {{FOE_SPRITE, FIGURE_COLOURS, 0, FIGURE_PAGE, 0, 0, 2}}, enemy_tables()) &&
           DatWriter{}.copy(DATA_ENEMY_GROUPS, enemy_tables()).write(dat_path(root, DAT_FIRST_ENEMY_FILE + 1).string());
}

Bytes sample_area_text(const std::vector<std::string>& messages) { return area_text(messages); }
FieldMapBuilder sample_base_map(uint8_t width, uint8_t depth) { return base_map(width, depth); }
bool sample_write_area_file(const std::filesystem::path& path, const FieldMapBuilder& map, const Bytes& text,
                            const std::vector<SpriteSheetEntry>& sheet, const Bytes& enemies) {
    return write_area_file(path, map, text, sheet, enemies);
}
Bytes sample_scripted_enemy_tables(uint8_t row, uint8_t count) {
    return enemy_tables(row, count, SAMPLE_SCRIPTED_FOE_SPECIES, SAMPLE_SCRIPTED_FOE_SPRITE);
}
SpriteSheetEntry sample_scripted_foe_sheet_entry() { return {SAMPLE_SCRIPTED_FOE_SPRITE, FIGURE_COLOURS, 0, FIGURE_PAGE, 0, 0, 3}; }
std::filesystem::path sample_dat_path(const std::string& root, int file) { return dat_path(root, file); }
std::vector<SpriteSheetEntry> sample_actor_sheet() { return {{ACTOR_SPRITE, FIGURE_COLOURS, 0, FIGURE_PAGE, 0, 0, 0}}; }

