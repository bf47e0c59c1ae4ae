// The party compositions: one model-set file each. Finding and loading a composition's set,
// the fatal screen for a party that has none, and setting up a party actor's sprite from it.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/media/palettes.h"
#include "core/ui/text.h"
#include "field/field.h"
#include "field/party/movement.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"
#include "platform/threads.h"

namespace {

// First file number of each kind: field, battle first and second variant, companion.
constexpr int k_model_set_file_base[4] = {DAT_FIRST_PARTY_MODEL_FILE, DAT_FIRST_BATTLE_DOWN_MODEL_FILE,
                                         DAT_FIRST_BATTLE_UP_MODEL_FILE, 725};

// Depth-bias index by character id; ids past the table take id 0's value. Non-zero: a two-cell
// actor.
constexpr uint8_t k_member_depth_bias[12] = {0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0};

constexpr uint8_t k_party_texture_page = 5;
constexpr uint8_t k_party_sprite_rows = 80;     // sprite v offset per slot
constexpr uint8_t k_party_first_palette = 120;  // palette byte of slot 0
constexpr uint8_t k_colour_mode_32 = 2;

uint32_t image_u32(uint32_t at) {
    if (at > DATA_IMAGE_SIZE - 4) return 0;
    uint32_t v;
    std::memcpy(&v, g_data_image + at, 4);
    return v;
}

// The loaded set, or -1 when none is (255 after a reset, or a value no set has).
int loaded_set() {
    if (g_party_file == PARTY_FILE_NONE_LOADED) return -1;
    const int set = g_party_file & 127;
    return set < PARTY_MODEL_SET_COUNT ? set : -1;
}

bool row_holds(int set, uint8_t id) {
    const uint8_t* row = g_party_model_set_ids[set];
    return row[0] == id || row[1] == id || row[2] == id;
}

// Data-image offset of the sprite data of member k of the loaded set; 0 when it lies outside.
uint32_t member_sprite_data(int k) {
    const uint32_t off = image_u32(DATA_PARTY_MODEL_SET + 4u * static_cast<uint32_t>(k));
    if (off >= DATA_IMAGE_SIZE - DATA_PARTY_MODEL_SET) return 0;
    return DATA_PARTY_MODEL_SET + off;
}

// Palette 120 + slot's 32 colours in the live colour tables.
uint16_t* party_palette(uint8_t slot) {
    const int p = k_party_first_palette + slot;
    return &g_clut_image[(p / 8) % CLUT_ROWS][(p % 8) * PARTY_PALETTE_COLOURS];
}

[[noreturn]] void fatal_screen(const uint8_t ids[3]) {
    char line[32];
    std::snprintf(line, sizeof line, "ID %02X/%02X/%02X", ids[0], ids[1], ids[2]);
    sys_show_fatal_file_screen("FILE NOT FOUND", line);
}

void wait_load() {
    while (!sys_poll_load_done()) plat_thread_sleep(1);
}

}  // namespace

int fld_model_set_file_number(uint8_t set, uint8_t kind) {
    if (set >= PARTY_MODEL_SET_COUNT || kind > MODEL_SET_COMPANION) return -1;
    return k_model_set_file_base[kind] + set;
}

void fld_load_model_set_file(uint8_t set, uint8_t kind) {
    // After a reset g_party_file is 255 and callers pass its low bits: that names no set.
    const int file = fld_model_set_file_number(set, kind);
    if (file < 0) return;
    if (kind == MODEL_SET_FIELD) g_party_file = static_cast<uint8_t>(set | PARTY_FILE_FIELD);
    else if (kind != MODEL_SET_COMPANION) g_party_file = set;
    sys_load_dat_file(file);
}

uint8_t fld_find_party_model_set(uint8_t id0, uint8_t id1, uint8_t id2) {
    uint8_t ids[3] = {id0, id1, id2};
    const int loaded = loaded_set();
    if (loaded >= 0) {
        bool all = true;
        for (uint8_t id : ids)
            if (id != NO_MEMBER && !row_holds(loaded, id)) all = false;
        if (all) return static_cast<uint8_t>(loaded);
    }
    std::sort(ids, ids + 3);  // 255 sorts last
    const int n = static_cast<int>(std::count_if(ids, ids + 3, [](uint8_t id) { return id != NO_MEMBER; }));
    // The rows are in ascending order of their ids: the first row that starts with the sorted
    // ids is the one.
    for (int set = 0; set < PARTY_MODEL_SET_COUNT; set++) {
        if (std::equal(ids, ids + n, g_party_model_set_ids[set])) return static_cast<uint8_t>(set);
    }
    // Ids that start no row but lie in one (a lone character 10, whose only set is 2, 7, 10):
    // the first row holding them all, rather than the fatal screen for a party that has a set.
    for (int set = 0; set < PARTY_MODEL_SET_COUNT; set++) {
        if (std::all_of(ids, ids + n, [set](uint8_t id) { return row_holds(set, id); })) return static_cast<uint8_t>(set);
    }
    fatal_screen(ids);
}

void fld_request_party_model_set(uint8_t set) {
    if (set != (g_party_file & 127)) fld_load_model_set_file(set, MODEL_SET_COMPANION);
    wait_load();
}

void fld_request_party_model_set_var(uint8_t set, uint8_t variant) {
    const uint8_t wanted = variant == MODEL_SET_FIELD ? static_cast<uint8_t>(set | PARTY_FILE_FIELD) : set;
    if (g_party_file != wanted) fld_load_model_set_file(set, variant);
    wait_load();
}

void fld_load_party_model_set(uint8_t id0, uint8_t id1, uint8_t id2, uint8_t variant) {
    const uint8_t set = fld_find_party_model_set(id0, id1, id2);
    if (variant == MODEL_SET_FIELD) fld_request_party_model_set(set);
    fld_request_party_model_set_var(set, variant);
}

void fld_init_party_actor_model(uint8_t member_id, uint8_t slot) {
    ObjectHead& o = *g_current_object;
    const int set = loaded_set();
    int k = 0;
    if (set >= 0) {
        const uint8_t* row = g_party_model_set_ids[set];
        for (int i = 0; i < 3; i++)
            if (row[i] == member_id) k = i;
    }
    sys_stop_object_palette_effects(&o);
    o.model_id = static_cast<uint16_t>(k);
    o.sprite_data = set >= 0 ? member_sprite_data(k) : 0;
    o.draw_flags = DRAW_SPRITE_DATA;
    o.texture_page = k_party_texture_page;
    o.sprite_v_offset = static_cast<uint8_t>(k_party_sprite_rows * slot);
    o.colour_table = static_cast<uint8_t>(k_party_first_palette + slot);
    o.colour_mode = k_colour_mode_32;
    o.depth_bias = member_id < sizeof k_member_depth_bias ? k_member_depth_bias[member_id] : k_member_depth_bias[0];
    o.size = o.depth_bias != 0 ? 1 : 0;
    o.layer = g_field_sprite_layer;
    o.blend_mode = 0;
    o.colour_r = o.colour_g = o.colour_b = 0;
    fld_load_actor_palette(party_palette(slot % PARTY_ACTOR_COUNT), 0);
}

const uint16_t* fld_party_model_palette(uint8_t model, uint8_t n) {
    if (model >= 3 || loaded_set() < 0) return nullptr;
    const uint32_t data = member_sprite_data(model);
    if (data == 0) return nullptr;
    const uint32_t table_off = image_u32(data + 4);
    if (table_off == 0 || table_off >= DATA_IMAGE_SIZE - data) return nullptr;
    const uint32_t table = data + table_off;
    if (n >= image_u32(table)) return nullptr;
    const uint32_t at = table + 4 + uint32_t{n} * PARTY_PALETTE_COLOURS * 2;
    // Colours are read as 16-bit words in place: the palette must lie whole and aligned in the image.
    if ((at & 1) || at > DATA_IMAGE_SIZE - PARTY_PALETTE_COLOURS * 2) return nullptr;
    return reinterpret_cast<const uint16_t*>(g_data_image + at);
}

void fld_reload_party_palette(uint8_t slot) {
    if (slot >= PARTY_ACTOR_COUNT) return;
    ObjectHead* saved = g_current_object;
    g_current_object = &g_party_actors[slot].head;
    fld_load_actor_palette(party_palette(slot), 0);
    g_current_object = saved;
}

void fld_reset_party_palettes() {
    for (uint8_t i = 0; i < PARTY_ACTOR_COUNT; i++) {
        PartyActor& p = g_party_actors[i];
        g_current_object = &p.head;
        g_party_member_current = &p;
        sys_stop_object_palette_effects(&p.head);
        fld_load_actor_palette(party_palette(i), 0);
    }
}
