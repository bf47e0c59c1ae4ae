// fuzz_corpus DIR: writes a few valid inputs of each kind into DIR/<target>/, built with the
// test builders, so that every fuzz target starts deep inside its reader.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "battle/display/battle_sounds.h"
#include "battle/rules/battle_tables.h"
#include "battle/actors/enemy_records.h"
#include "core/party/characters.h"
#include "core/data/data_files.h"
#include "core/party/item_use.h"
#include "core/party/items.h"
#include "core/flow/settings_screen.h"
#include "core/media/upload_queue.h"
#include "field/objects/animation.h"
#include "effects/effects.h"
#include "platform/frame_loop.h"
#include "platform/input.h"
#include "fuzz_table_list.h"
#include "support/builders/dat_writer.h"
#include "support/kits/effects_kit.h"
#include "support/builders/mp3_tone.h"
#include "support/builders/save_builder.h"
#include "extras/community/commu_menu.h"
#include "extras/community/community.h"
#include "support/builders/sound_bank_builder.h"
#include "field/map/area_tables.h"
#include "support/kits/field_kit.h"
#include "menus/services/shop_stock.h"
#include "support/builders/table_builder.h"
#include "support/builders/move_script_assembler.h"

namespace fs = std::filesystem;

namespace {

std::string g_out;

void seed(const char* target, const char* name, const Bytes& bytes) {
    const fs::path dir = fs::path(g_out) / target;
    fs::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void dat_seeds() {
    std::vector<uint16_t> tile(1024);
    for (size_t i = 0; i < tile.size(); ++i) tile[i] = static_cast<uint16_t>(i * 7);
    DatWriter all;
    all.copy(DATA_SYSTEM_TEXT, {1, 2, 3, 4, 5, 6, 7, 8})
        .tiles(2, 1, 2, tile)
        .sound_bank(3, Bytes(64, 0x11))
        .glyph_set(Bytes(32, 0x22))
        .raw_chunk(9, 0, 4, {0, 0, 0, 0});
    seed("dat_file", "all_kinds", all.bytes);
    DatWriter copy;
    copy.copy(DATA_PARTY_MODEL_SET, Bytes(256, 0x5A));
    seed("dat_file", "copy", copy.bytes);
}

// Options byte 0: the block at an even address, queued once.
Bytes upload_input(uint16_t x, uint16_t y, uint8_t options, const Bytes& block) {
    Bytes b;
    put16(b, x);
    put16(b, y);
    b.push_back(options);
    b.insert(b.end(), block.begin(), block.end());
    return b;
}

void image_seeds() {
    seed("image_decoders", "raw",
         upload_input(100, 50, 0, make_image_block(3, 2, VRAM_IMAGE_RAW, {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0})));
    seed("image_decoders", "raw_odd",
         upload_input(100, 50, 1, make_image_block(2, 1, VRAM_IMAGE_RAW, {1, 0, 2, 0})));
    std::vector<uint8_t> values(24);
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<uint8_t>(i % 32);
    seed("image_decoders", "packed", upload_input(64, 64, 2, make_image_block(6, 2, VRAM_IMAGE_PACKED, pack_5bit(values))));
    LzssStream lz;
    for (uint8_t c = 1; c <= 6; ++c) lz.literal(c);
    lz.match(494, 6).match(0, 10).literal(0x7F);
    Bytes lz_data = {0, 0, 0, 0};
    lz_data.insert(lz_data.end(), lz.bytes.begin(), lz.bytes.end());
    seed("image_decoders", "lzss", upload_input(32, 300, 0, make_image_block(12, 1, VRAM_IMAGE_LZSS, lz_data)));
}

void save_seeds() {
    seed("save_file", "new_game", SaveBuilder().file());
    // Party members, the second group and a later area: the values the range checks look at.
    seed("save_file", "party", SaveBuilder().u8(0x683, 1).u8(0x684, 2).u8(0x685, 3).file());
}

void table_seeds() {
    const fs::path root = fs::temp_directory_path() / "tarn_fuzz_corpus_tables";
    fs::remove_all(root);
    if (!tbl_write_sample_tables(root.string())) return;
    for (uint8_t i = 0; i < k_fuzz_table_count; ++i) {
        std::string rel = k_fuzz_tables[i];
        for (char& c : rel) c = c == '\\' ? '/' : c;
        Bytes b = {i};
        const Bytes file = read_file(root / rel);
        b.insert(b.end(), file.begin(), file.end());
        seed("table_files", fs::path(rel).filename().c_str(), b);
    }
    fs::remove_all(root);
}

// The enemy-data target's input: the formation byte, the facing byte, the eight encounter slots,
// the group table and the eight EnemyData records.
void enemy_data_seeds() {
    Bytes b = {0, 2};
    for (int i = 0; i < ENCOUNTER_SLOT_COUNT; i++) {
        EncounterSlot s{static_cast<uint8_t>(i % 2), static_cast<uint8_t>(i), {}, 0x40000, 0x50000};
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&s);
        b.insert(b.end(), p, p + sizeof s);
    }
    for (int row = 0; row < ENEMY_GROUP_ROWS; row++)
        for (int i = 0; i < ENEMY_GROUP_ROW_SIZE; i++) b.push_back(static_cast<uint8_t>(i < row ? i : 255));
    for (int id = 0; id < ENEMY_DATA_COUNT; id++) {
        EnemyData d{};
        d.seen_index = static_cast<uint8_t>(id / 3);
        d.max_hp = static_cast<uint16_t>(20 + id);
        d.sprite_sheet = id == 3 ? 717 : 100;
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&d);
        b.insert(b.end(), p, p + sizeof d);
    }
    seed("enemy_data", "random", b);
    b[0] = 1;
    seed("enemy_data", "formation", b);
}

// The encounter set-up's input: the header, the group table, the enemy records, then the grid.
void encounter_setup_seeds() {
    const uint8_t width = 40, depth = 40;
    Bytes b = {width - 1, depth - 1, 20, 20, 4, 0x02 | 0x08, 21, 19};
    for (int row = 0; row < ENEMY_GROUP_ROWS; row++)
        for (int i = 0; i < ENEMY_GROUP_ROW_SIZE; i++) b.push_back(static_cast<uint8_t>(i == 8 ? 2 : i < row + 1 ? i : 255));
    for (int id = 0; id < ENEMY_DATA_COUNT; id++) {
        EnemyData e{};
        e.footprint = static_cast<uint8_t>(id % 2);
        e.screen_height = static_cast<uint8_t>(id * 10);
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&e);
        b.insert(b.end(), p, p + sizeof e);
    }
    const size_t open = b.size();
    b.resize(open + (width * depth + 1) / 2, 0x99);
    seed("encounter_setup", "open_ground", b);
    for (size_t i = open; i < b.size(); i += 7) b[i] = 0x21;
    seed("encounter_setup", "patchy_ground", b);
}

void config_seeds() {
    // Full screen, device, then the key table two bytes a line.
    std::string text = "0\n1\n";
    for (const KeyBinding& k : k_default_key_table) {
        text += std::to_string(k.scan_code & 0xFF) + " " + std::to_string(k.scan_code >> 8) + "\n";
        text += std::to_string(k.pad_bits & 0xFF) + " " + std::to_string(k.pad_bits >> 8) + "\n";
    }
    seed("config", "defaults", Bytes(text.begin(), text.end()));
    seed("config", "short", Bytes{'1', '\r', '\n', '2', '\r', '\n', '3', '0', ' ', '7', '\r', '\n'});
}

void wave_seeds() {
    const Bytes plain = wave_image(64, 1000, 22050);
    seed("wave", "mono16", plain);
    // A chunk before the data chunk, which the walk steps over.
    Bytes listed = plain;
    const Bytes list = {'L', 'I', 'S', 'T', 6, 0, 0, 0, 'I', 'N', 'F', 'O', 0, 0};
    listed.insert(listed.begin() + 36, list.begin(), list.end());
    seed("wave", "list_chunk", listed);
}

// The bank number byte, then the chunk payload.
void sound_bank_seeds() {
    Bytes b = {3};
    const Bytes payload = SoundBankBuilder()
                              .sample(0, wave_image(32, 2000, 22050))
                              .sample(1, wave_image(16, -500, 11025))
                              .cue(0, {sound_voice(0, 0, false), sound_voice(1, 1, true, 22050)})
                              .cue(5, {sound_voice(1, 30, false, 8000)})
                              .bytes();
    b.insert(b.end(), payload.begin(), payload.end());
    seed("sound_bank", "two_samples", b);
}

void music_seeds() {
    seed("music", "tone_44100_stereo", mp3_tone(44100, 2, 0.1, 440));
    seed("music", "tone_22050_mono", mp3_tone(22050, 1, 0.1, 330));
}

// A small map with steps, a ramp, raised floors and attributes, and one with an odd cell count.
void field_map_seeds() {
    FieldMapBuilder m(6, 5);
    for (int z = 0; z < 5; z++)
        for (int x = 0; x < 6; x++) m.flat(x, z, static_cast<int8_t>(x + z));
    m.corners(2, 2, 1, 5, 1, 5).raised_floor(3, 3, 2).attribute(1, 1, 0x10).cell_index(2, 2, m.add_definition(0x1234));
    seed("field_map", "steps", m.bytes());
    // Cell objects of several kinds around the centre, a switch and its cell change.
    FieldMapBuilder o(24, 24);
    o.ground_everywhere(0x00800023);
    o.cell_changes = {0x8000 | 2u << 16, 3u << 24 | 13u << 8 | 12, 0x00200010};
    o.cell_objects = {FieldMapBuilder::cell_record(12, 12, 9),
                      FieldMapBuilder::record_head(0, 6, 0x4001),
                      FieldMapBuilder::vertex_word(-20, -20, -32), FieldMapBuilder::vertex_word(20, -20, -32),
                      FieldMapBuilder::vertex_word(-20, 20, -32), FieldMapBuilder::vertex_word(20, 20, -32), 0x00800045,
                      FieldMapBuilder::record_head(1, 1, 0), FieldMapBuilder::record_head(35, 1, 0)};
    for (uint8_t kind : {4, 15, 17, 63, 71})
        o.cell_objects.insert(o.cell_objects.end(), {FieldMapBuilder::cell_record(13, 12, 2), FieldMapBuilder::record_head(kind, 1, 0)});
    seed("field_map", "cell_objects", o.bytes());
    seed("field_map", "odd", FieldMapBuilder(3, 3).flat(2, 2, -4).bytes());
    // A 96 x 96 height field, so area 189's ground and view read a block that holds one.
    FieldMapBuilder h(96, 96);
    const uint16_t ground = h.add_definition(0x01000023);
    for (int z = 0; z < 96; z++)
        for (int x = 0; x < 96; x++) h.corners(x, z, static_cast<int8_t>(x % 7), static_cast<int8_t>(z % 5), 0, -3).cell_index(x, z, ground);
    seed("field_map", "height_field", h.bytes());
}

// The area walks: a command list with the record of kind 0x81 after another kind, and cell
// changes of both conditions; the kind byte and the alternate state first.
void area_map_walk_seeds() {
    FieldMapBuilder m(8, 8);
    m.map_commands = {FieldMapBuilder::record_head(0x02, 3, 0), 1, 2, FieldMapBuilder::record_head(0x81, 4, 0), 3, 4, 5};
    m.cell_changes = {2u << 16 | 0xFF00, 3u << 24 | 2u << 8 | 2, 0x00C00010, 2u << 16 | 0xFF01, 3u << 24 | 3u << 8 | 3,
                      0x00A10020};
    Bytes b = {0x81, 0};
    const Bytes block = m.bytes();
    b.insert(b.end(), block.begin(), block.end());
    seed("area_map_walks", "records", b);
    b[0] = 0x02;
    b[1] = 1;
    seed("area_map_walks", "other_kind_alt", b);
}

// Two models of looping and jumping sequences and a sprite-data block with an image; the sheet
// region left empty.
void field_objects_seeds() {
    ObjectDataBuilder b;
    const KitBytes frame = kit_frame({{0x85, -8, -16, 0, 0}, {0, 0, 0, 8, 8}});
    b.model(0) = {KitSequence{{{2, 0}, {3, 1}}, {frame, kit_frame({})}}, KitSequence{{{1, 0}, {200, 0}}, {frame}}};
    b.model(1) = {KitSequence{{{4, 0}}, {frame}}};
    std::vector<uint8_t> in = {0, 0, 1, 1, 8, 9, 2, 1, 0, 2, 0x80, 16, 0, 0, 255, 1};
    const KitBytes models = b.bytes();
    in.insert(in.end(), models.begin(), models.end());
    seed("field_objects", "models", in);
    SpriteDataBuilder s;
    s.images = {kit_raw_image(4, 4, 0x1234)};
    s.sequences = {KitSequence{{{2, 0}}, {frame}}};
    s.animations = {{0, 0, 1}};
    std::vector<uint8_t> sheet(16 + 64 * 3, 0);
    sheet[0] = 3;  // the sprite data at 3 x 64
    const KitBytes sd = s.bytes();
    sheet.insert(sheet.end(), sd.begin(), sd.end());
    seed("field_objects", "sprite_data", sheet);
}

// A mote's sprite set at either place: animations 1 and 2 of several frames of one and two parts.
void mote_sprites_seeds() {
    ObjectDataBuilder b;
    KitSequence one{{{1, 0}, {1, 1}, {1, 2}}, {kit_frame({{0x05, -8, -8, 0, 0}}), kit_frame({{0x85, 4, -8, 16, 0}, {0x01, 0, 0, 32, 8}}),
                                             kit_frame({{0x0F, -16, -16, 64, 0}})}};
    b.model(0) = {one, one, one};
    const KitBytes set = b.bytes();
    for (uint8_t control : {0, 3}) {
        Bytes in = {control, 1, 8, 80, 60};
        in.insert(in.end(), set.begin(), set.end());
        seed("mote_sprites", control ? "lower_set_mirrored" : "upper_set", in);
    }
}

// A pool with one live object of each small sprite kind and a set piece, on dirty slots.
void effect_pool_seeds() {
    fx_kit_reset();
    const uint8_t kinds[] = {6, 25, 50, 54, 55, 65, 146, 24};
    for (uint8_t kind : kinds) {
        EffectObject* o = fx_kit_spawn(kind);
        o->kind = kind == 50 ? 3 : 1;
        o->parameter = kind == 24 ? 14 : 2;
        o->step_frames = kind == 54 ? 0 : 2;
    }
    const auto* p = reinterpret_cast<const uint8_t*>(g_effect_objects);
    seed("effect_pool", "sprite_kinds", Bytes(p, p + sizeof(g_effect_objects)));
}

// Move scripts with loops, tests, labels, steps, talks, rides and jumps; the first byte picks a
// field actor at speed index 3.
void move_script_seeds() {
    using Asm = MoveScriptAssembler;
    const Asm scripts[] = {
        Asm().label(1).mark("top").step(3, 2).pause(4).loop_to("top", 3).scratch_increment(0).jump_label(1),
        Asm().test(0x04, 1, 13, Asm::Target::label(2), Asm::Target::mark("end")).label(2).op(0xC8, {2, 0x83})
            .op(0xE0, {7}).op(0xF8, {7, 0, 1, 4}).op(0xF8, {0}).mark("end").halt(),
        Asm().op(0xE9, {2, 0, 0, 4, 0xFF, 0x80, 30, 2}).op(0xF9, {1, 3}).op(0x87).op(0x90, {1, 2}).op(0x9F)
            .op(0xF7, {8, 0, 8, 0, 4, 1}).op(0x03, {1}).op(0x0E, {3, 0, 2, 4}).scratch_wait(1, 0).halt(),
    };
    int n = 0;
    for (const Asm& s : scripts) {
        Bytes b = {0x30};
        const std::vector<uint8_t> code = s.bytes();
        b.insert(b.end(), code.begin(), code.end());
        seed("move_script", ("script" + std::to_string(n++)).c_str(), b);
    }
    // Through the owners' runners: a field actor in mode 4, the view actor's states.
    const Asm view = Asm().step(3, 2).op(0x83).op(0x0D, {12, 0, 10, 1}).op(0xF4, {0, 40, 3}).op(0xE3, {2})
                         .op(0xF3, {5, 2, 0, 64}).op(0x0D, {3, 0, 4, 0}).op(0xEF);
    for (auto [pick, s] : {std::pair{uint8_t{0x34}, scripts[0]}, {uint8_t{0x36}, view}}) {
        Bytes b = {pick};
        const std::vector<uint8_t> code = s.bytes();
        b.insert(b.end(), code.begin(), code.end());
        seed("move_script", ("runner" + std::to_string(pick)).c_str(), b);
    }
    // Area 174's callouts, whose arguments follow the call, the last ones cut short.
    seed("move_script", "area174",
         {0x38, 0xDE, 13, 3, 0, 0xDE, 14, 1, 2, 0xDE, 7, 4, 1, 0xDE, 11, 0, 0xDE, 15, 1, 0xDE, 8, 2, 0xDE, 13, 5});
}

// Cast scripts of every check mode with party move scripts that walk, fade, wait and end, and
// parties put straight into each scripted state (a cast script that does not apply).
void cast_script_seeds() {
    const Bytes walk = {4, 0x2A, 0x82, 0x1B, 0xEF};
    const Bytes fade = {3, 0x83, 0x61, 0xEF};
    const Bytes inputs[] = {
        Bytes{0x02, 0x31, 0x52, 0x13, 7, 0x03, 0x80, 0x80, 0x80, 0, 1, 0},
        Bytes{0x02, 0x01, 0x02, 0x03, 7, 0x03, 3, 0x80, 1, 1, 0, 1},
        Bytes{0x01, 0x04, 0x05, 0x06, 6, 0xB1, 0, 1, 0, 2, 5},
        Bytes{0x60, 0x30, 0x30, 0x30, 1, 0x05},
        Bytes{0x74, 0x30, 0x31, 0x32, 1, 0x05},
        Bytes{0x31, 0x30, 0x71, 0x32, 1, 0x05},
        Bytes{0x82, 0x50, 0x51, 0x72, 1, 0x05},
        Bytes{0x52, 0x30, 0x31, 0x32, 1, 0x05},
        Bytes{0x42, 0x70, 0x31, 0x32, 1, 0x05},
    };
    int n = 0;
    for (Bytes b : inputs) {
        b.insert(b.end(), walk.begin(), walk.end());
        b.insert(b.end(), fade.begin(), fade.end());
        seed("cast_scripts", ("scene" + std::to_string(n++)).c_str(), b);
    }
}

// Actors of several kinds inside a conditional block and a selection, a chest, a model, an
// effect and talk data.
void placement_seeds() {
    const std::vector<uint8_t> actor = {0x03, 0, 1, 0x85, 4, 5, 1, 6, 0, 7, 2, 4, 9, 0x40, 0x12, 0x34, 7};
    std::vector<uint8_t> s = {0xF0, 0x00, 3};
    s.insert(s.end(), actor.begin(), actor.end());
    s.insert(s.end(), {0xFD, 0x94, 0, 1, 0, 1, 10, 1, 10, 9, 2, 3, 0x10, 1, 0xFE, 0xF4, 0x00, 0xF6, 3, 0xC0, 1, 0xF8, 0xF7,
                       0xD0, 0, 0x44, 0x55, 0xF8, 0xF5, 0xF9, 5, 0xFA, 0xB5, 1, 6, 0, 7, 1, 0, 2, 0, 0, 3, 2, 0x01, 0x02,
                       0xE0, 52, 1, 3, 0, 4, 6, 0xFF});
    seed("placement", "blocks", s);
}

// Header, then the blocks at the image's start, at the system texts and at its end.
Bytes message_input(uint8_t flags, uint16_t id, const Bytes& start, const Bytes& system, const Bytes& end) {
    Bytes b = {flags, static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8), 40, 0, 0, 1, 0, 8, 0, 1, 2};
    Bytes first = start, second = system;
    first.resize((first.size() + 63) / 64 * 64);
    second.resize((second.size() + 63) / 64 * 64);
    b.push_back(static_cast<uint8_t>(first.size() / 64));
    b.push_back(static_cast<uint8_t>(second.size() / 64));
    put16(b, 1);  // a choice leads to message 1
    b.insert(b.end(), first.begin(), first.end());
    b.insert(b.end(), second.begin(), second.end());
    b.insert(b.end(), end.begin(), end.end());
    return b;
}

void put_at(Bytes& b, size_t at, const Bytes& bytes) {
    if (b.size() < at + bytes.size()) b.resize(at + bytes.size());
    std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
}

void message_seeds() {
    // Area message 0: glyphs, an insert, a pause, a page break and a list choice; message 1 after
    // it; the insert table at 0x200.
    Bytes start(0x300, 0);
    put_at(start, 0, {0x00, 0x01, 0x80, 0x01, 0x00, 0x02, 0x00, 0x00});  // texts 0 and 1, insert table
    put_at(start, 0x100, {0x0C, 0x41, 'A', 'B', 0x08, 0, 0x0B, 0x02, 0x83, 0x07, 0x05, 2, 'C', 0x06,
                          0x14, 7, 0, 0x13, 'a', 0, 'b', 0x01, 'c', 0, 'd', 0, 0});
    put_at(start, 0x180, {0x0D, 0x0F, 5, 'N', 'O', 0x0E, 0x14, 0x80, 0, 0x02, 'y', 0, 'n', 0, 0});
    put_at(start, 0x200, {0x02, 0x00, 0x00, 'x', 'y', 0});
    seed("message_text", "area_choices", message_input(0, 0, start, {}, {}));
    // A system text in the last bytes of the image without its zero: a list choice running off it.
    Bytes system(8, 0);
    const uint32_t bank = DATA_IMAGE_SIZE - 0x100 - DATA_SYSTEM_TEXT;
    put_at(system, 4, {static_cast<uint8_t>(bank), static_cast<uint8_t>(bank >> 8), static_cast<uint8_t>(bank >> 16), 0});
    Bytes end(0x100, 0);
    put_at(end, 0, {0xF8, 0x00});
    put_at(end, 0xF8, {'Q', 0x14, 0x80, 0, 0x13, 'a', 0, 0x81});
    seed("message_text", "system_text_at_the_end", message_input(1, 0x4000, {}, system, end));
}

// A founded community with members at work in five buildings, entered from another area, then
// pads that walk the menu's pages and the record pages.
void community_seeds() {
    CommuState c{};
    c.level = 10;
    c.grade = 3;
    c.rating = 40;
    c.highest_area = 177;
    const uint8_t kinds[5] = {COMMU_KIND_DEVELOPMENT, COMMU_KIND_SHOP, COMMU_KIND_HALL, COMMU_KIND_GATHERING, COMMU_KIND_WORKSHOP};
    for (int s = 0; s < 5; ++s) c.buildings[s] = {kinds[s], 1, 0, 6, 900};
    for (int m = 0; m < 12; ++m) c.members[m] = {1, static_cast<uint8_t>(m % 12), static_cast<uint8_t>(m == 4 ? 12 : 0), static_cast<uint8_t>(m == 5 ? 0x10 : 0), 880};
    Bytes b(reinterpret_cast<const uint8_t*>(&c), reinterpret_cast<const uint8_t*>(&c) + 876);
    const uint8_t header[] = {0xE8, 0x03, 0, 0, 5, 90, 1, 0, 0, 0, 8};
    b.insert(b.end(), header, header + sizeof header);
    b.resize(b.size() + sizeof(CommuMenuState) + 6 + 1 + 3, 0);
    b[b.size() - 3] = 2;
    b[b.size() - 1] = 9;
    for (uint16_t pad : {0x4000, 0, 0x20, 0, 0x2000, 0, 0x20, 0, 0x40, 0, 0x8000, 0, 0x20, 0, 0x40})
        b.push_back(static_cast<uint8_t>(pad)), b.push_back(static_cast<uint8_t>(pad >> 8));
    seed("community", "founded", b);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_corpus DIR\n");
        return 2;
    }
    g_out = argv[1];
    dat_seeds();
    image_seeds();
    save_seeds();
    table_seeds();
    field_map_seeds();
    area_map_walk_seeds();
    field_objects_seeds();
    placement_seeds();
    config_seeds();
    enemy_data_seeds();
    encounter_setup_seeds();
    wave_seeds();
    sound_bank_seeds();
    music_seeds();
    message_seeds();
    effect_pool_seeds();
    mote_sprites_seeds();
    move_script_seeds();
    cast_script_seeds();
    community_seeds();
    return 0;
}
