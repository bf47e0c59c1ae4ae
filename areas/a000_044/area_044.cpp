// Area 44: two floor blocks (extra actors 0 and 1) slid by two switch flags. Each switch's
// routine (8 for flag 22, 9 for flag 23) moves its first block when the block can follow the
// flag, then its second; members standing on a block ride with it.
#include "areas/a000_044/area_040_044.h"

#include "areas/area_code.h"
#include "areas/area_helpers.h"
#include "areas/area_patterns.h"
#include "areas/areas.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/media/sound_driver.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/party/movement.h"
#include "field/party/party_actor.h"

namespace {

constexpr uint8_t k_blocks = 2;       // extra actor 0 is block A, 1 block B
constexpr uint8_t k_positions = 3;
constexpr uint8_t k_move_frames = 32;  // 4 cells
constexpr uint8_t k_resting_block = 16;
constexpr int32_t k_block_height = 128;

// Each block's positions, the first of its 2 x 2 cells; it stands at the cell + 0.5.
struct BlockCell {
    uint8_t x;
    uint8_t z;
};
const BlockCell k_block_cells[k_blocks][k_positions] = {
    {{60, 10}, {64, 10}, {60, 14}},
    {{62, 12}, {62, 8}, {58, 12}},
};

// Scratch byte 3 keeps the positions: A in bits 0-1, B in bits 4-5.
uint8_t position(uint8_t k) { return (g_script_scratch[3] >> (4 * k)) & 3; }
void set_position(uint8_t k, uint8_t p) {
    const unsigned shift = 4u * k;
    g_script_scratch[3] = static_cast<uint8_t>((g_script_scratch[3] & ~(3u << shift)) | (unsigned{p} << shift));
}

// The switches: tile, the leader's facing, the flag and the routine it starts.
struct BlockSwitch {
    uint8_t x;
    uint8_t z;
    uint8_t facing;
    uint8_t flag;
    uint8_t routine;
};
const BlockSwitch k_switches[] = {{54, 8, 7, 22, 8}, {68, 15, 3, 22, 8}, {54, 10, 7, 23, 9}, {68, 17, 3, 23, 9}};
constexpr uint16_t k_switch_sound = 512;
constexpr uint16_t k_move_sound = 513;
constexpr uint16_t k_second_move_sound = 526;
constexpr uint16_t k_stop_sound = 514;

// A block's move by a flag: out to `far` while the flag is set, back to 0 while it is clear.
struct BlockMove {
    uint8_t block;
    uint8_t far;
    uint8_t out;   // facing
    uint8_t back;
};
struct BlockRoutine {
    uint8_t flag;
    BlockMove first;
    BlockMove second;
};
const BlockRoutine k_routine_8 = {22, {0, 1, 3, 7}, {1, 1, 1, 5}};
const BlockRoutine k_routine_9 = {23, {1, 2, 7, 3}, {0, 2, 5, 1}};

enum : int8_t {
    STATE_START = 0,
    STATE_FIRST_MOVING = 1,
    STATE_SECOND = 10,
    STATE_SECOND_MOVING = 11,
    STATE_END = 20,
};

bool move(const BlockMove& m, uint8_t flag, uint16_t sound) {
    const uint8_t p = position(m.block);
    const bool set = sys_test_flag(g_global_flags, flag);
    uint8_t d, to;
    if (p == 0 && set) {
        d = m.out;
        to = m.far;
    } else if (p == m.far && !set) {
        d = m.back;
        to = 0;
    } else {
        return false;
    }
    area_044_push_block(d, m.block);
    sys_play_sound_effect(sound);
    set_position(m.block, to);
    return true;
}

void finish() {
    g_event_routine = 0;
    g_event_routine_state = 0;
    fld_unlock_player();
}

void second_step(const BlockRoutine& r, bool after_first) {
    if (move(r.second, r.flag, after_first ? k_second_move_sound : k_move_sound)) {
        g_event_routine_state = STATE_SECOND_MOVING;
        return;
    }
    if (after_first) sys_play_sound_effect(k_stop_sound);
    finish();
}

bool stopped(uint8_t block) { return g_extra_actors[block].head.step_frames == 0; }

// A block that cannot follow the flag hands over to the next step in the same frame, so a switch
// that moves nothing ends its routine in the frame after the press.
void run_blocks(const BlockRoutine& r) {
    switch (g_event_routine_state) {
    case STATE_START:
        if (move(r.first, r.flag, k_move_sound)) {
            g_event_routine_state = STATE_FIRST_MOVING;
            return;
        }
        g_event_routine_state = STATE_SECOND;
        second_step(r, false);
        return;
    case STATE_FIRST_MOVING:
        if (!stopped(r.first.block)) return;
        area_044_set_block_cells();
        second_step(r, true);
        return;
    case STATE_SECOND: second_step(r, false); return;
    case STATE_SECOND_MOVING:
        if (!stopped(r.second.block)) return;
        area_044_set_block_cells();
        sys_play_sound_effect(k_stop_sound);
        finish();
        return;
    case STATE_END: finish(); return;
    default: return;
    }
}

void set_block_area(const BlockCell& c, uint8_t code) {
    for (int dz = 0; dz < 2; dz++)
        for (int dx = 0; dx < 2; dx++)
            fld_set_attr_grid(static_cast<int16_t>(c.x + dx), static_cast<int16_t>(c.z + dz), code);
}

}  // namespace

void area_044_set_block_cells() {
    for (uint8_t k = 0; k < k_blocks; k++)
        for (uint8_t p = 0; p < k_positions; p++) set_block_area(k_block_cells[k][p], p == position(k) ? 0 : k_resting_block);
}

void area_044_push_block(uint8_t d, uint8_t k) {
    if (k >= k_blocks) return;
    ObjectHead& b = g_extra_actors[k].head;
    b.velocity_x = g_facing_half_cells[d & 7][0] / 4;
    b.velocity_z = g_facing_half_cells[d & 7][1] / 4;
    b.vertical_velocity = 0;
    b.step_frames = k_move_frames;
    ObjectHead* before = g_current_object;
    for (int i = 1; i < g_party_count && i < PARTY_ACTOR_COUNT; i++) {
        PartyActor& p = g_party_actors[i];
        g_current_object = &p.head;
        if (fld_find_platform_under() != FIELD_ACTOR_COUNT + k) continue;
        // The member's own step ends at once; then it rides the block's whole move.
        area_party_end_point(p, &p.head.x, &p.head.z);
        p.head.velocity_x = b.velocity_x;
        p.head.velocity_z = b.velocity_z;
        p.head.step_frames = k_move_frames;
        p.head.mode = 1;
        p.head.state = 1;
    }
    g_current_object = before;
}

void area_044_entry() {
    if (g_area_entry_zone == 0 || g_area_entry_zone == 2) {
        g_script_scratch[2] = g_script_scratch[3] = 0;
        sys_clear_flag(g_global_flags, 22);
        sys_clear_flag(g_global_flags, 23);
        return;
    }
    if (g_area_entry_zone != 1) return;
    for (uint8_t k = 0; k < k_blocks; k++) {
        const uint8_t p = position(k);
        if (p >= k_positions) continue;  // a saved byte no block can stand at
        FieldActor& a = g_extra_actors[k];
        a.head.x = static_cast<int32_t>(uint32_t{k_block_cells[k][p].x} << 16 | 0x8000);
        a.head.z = static_cast<int32_t>(uint32_t{k_block_cells[k][p].z} << 16 | 0x8000);
        a.head.height = k_block_height << 16;
        a.script.flags |= SCRIPT_KEEP_HEIGHT;
    }
    area_044_set_block_cells();
}

int8_t area_044_action_hook(int32_t tile_x, int32_t tile_z) {
    const BlockSwitch* s = area_find_switch(k_switches, tile_x, tile_z);
    if (!s) return 0;
    sys_toggle_flag(g_global_flags, s->flag);
    sys_play_sound_effect(k_switch_sound);
    fld_lock_player();
    g_event_routine = static_cast<int8_t>(s->routine);
    g_event_routine_state = 0;
    return 1;
}

void area_044_event_routine_08() { run_blocks(k_routine_8); }
void area_044_event_routine_09() { run_blocks(k_routine_9); }

const AreaCodeTables g_area_044_code = {.entry_hook = area_044_entry, .action_hook = area_044_action_hook};
