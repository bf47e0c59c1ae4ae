// Abilities 102 and 204 (launcher 69): after a short shake a sine wave runs through the corner
// heights of a 14 x 16 strip of map cells on the targets' side, one row toward the strip's start
// every two frames. The wave's steps over each period sum to nothing, so the ground comes back to
// its starting heights by itself; while it runs the window's map parts of four kinds are switched
// to their wave-aware kinds and every object standing on the strip rides it.
#include "abilities/ground/ability_102.h"

#include <cstring>
#include <iterator>

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/sound_driver.h"
#include "effects/effects.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/map/map.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"

int8_t g_abl_wave_shift[GROUND_WAVE_ROWS][GROUND_WAVE_COLUMNS];
uint8_t g_abl_wave_keep_heights;
int16_t g_abl_wave_party_lift[3];
int16_t g_abl_wave_enemy_height[8];
int16_t g_abl_wave_enemy_lift[8];
int16_t g_abl_wave_actor_lift[30];
int16_t g_abl_wave_extra_lift[4];
int16_t g_abl_wave_effect_lift[20];

static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t RIDING_EFFECT_KIND = 23;
constexpr int WAVE_MIN_FRAMES = 90;  // the wave runs past this many frames

// Cells from the view's cell to the strip's first, by side.
static const int8_t g_abl_wave_side_offsets[4][2] = {{-11, -8}, {-8, -11}, {-2, -8}, {-8, -2}};
// Divisor of each column edge's rise, by bit 1 of the side: the strip's ends move least.
static const uint8_t g_abl_wave_divisors[2][ABL_WAVE_COLUMNS + 1] = {
    {8, 4, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 4, 5, 8},
    {8, 5, 4, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 4, 8},
};
// Map part kinds and their wave-aware kinds.
static const uint8_t k_plain_kinds[4] = {0x00, 0x21, 0x22, 0x27};
static const uint8_t k_wave_kinds[4] = {0x28, 0x29, 0x2A, 0x2B};

// The wave, -16..16 with a period of 32 steps.
static int wave(int k) { return plat_geo_sin((k * 128) & 4095) >> 8; }

// Heights as the high half, kept apart from the fraction so that riding moves only whole units.
static int16_t high(int32_t height) { return static_cast<int16_t>(height >> 16); }
static void set_high(ObjectHead& o, int32_t value) {
    o.height = static_cast<int32_t>(static_cast<uint32_t>(value) << 16 | (static_cast<uint32_t>(o.height) & 0xFFFF));
}

static int16_t ground_at(int32_t x, int32_t z) { return fld_ground_height(x, z); }
// The standing place of combatant `id`: its status-icon task's position.
static const ObjectHead& place_of(int id) { return g_battle_tasks[id].head; }

static bool riding_effect(const ObjectHead& o) { return o.flags && o.slot == RIDING_EFFECT_KIND; }

// ---------------------------------------------------------------------------------------------
// States

static void abl_launch_102_start() {
    ObjectHead& h = self();
    const uint8_t side = abl_side_facing() & 3;
    g_ground_wave.flags = side;
    g_ground_wave.origin_x = static_cast<int16_t>((g_view_target_x >> 16) + g_abl_wave_side_offsets[side][0]);
    g_ground_wave.origin_z = static_cast<int16_t>((g_view_target_z >> 16) + g_abl_wave_side_offsets[side][1]);
    task_children(h) = 0;
    task_timer(h) = 0;
    for (int i = 0; i < 3; i++) {
        const ObjectHead& m = g_party_actors[i].head;
        if (m.flags) g_abl_wave_party_lift[i] = static_cast<int16_t>(high(m.height) - ground_at(place_of(i).x, place_of(i).z));
    }
    for (int i = 0; i < 8; i++) {
        if (btl_combatant_is_out(i + 3)) continue;
        const ObjectHead& e = g_enemy_combatants[i].head;
        const ObjectHead& at = place_of(i + 3);
        g_abl_wave_enemy_height[i] = high(e.height);
        g_abl_wave_enemy_lift[i] = static_cast<int16_t>(high(e.height) - ground_at(at.x, at.z));
    }
    for (int i = 0; i < FIELD_ACTOR_COUNT; i++) {
        const ObjectHead& a = g_field_actors[i].head;
        if (a.flags) g_abl_wave_actor_lift[i] = static_cast<int16_t>(high(a.height) - ground_at(a.x, a.z));
    }
    for (int i = 0; i < EXTRA_ACTOR_COUNT; i++) {
        const ObjectHead& a = g_extra_actors[i].head;
        if (a.flags) g_abl_wave_extra_lift[i] = static_cast<int16_t>(high(a.height) - ground_at(a.x, a.z));
    }
    for (int i = 0; i < EFFECT_OBJECT_COUNT; i++) {
        const ObjectHead& o = g_effect_objects[i];
        if (riding_effect(o)) g_abl_wave_effect_lift[i] = static_cast<int16_t>(high(o.height) - ground_at(o.x, o.z));
    }
    fld_swap_window_cell_kinds(k_plain_kinds, k_wave_kinds, 4);
    std::memset(g_abl_wave_shift, 0, sizeof g_abl_wave_shift);
    // Cleared too, so that the shake does not show what the last use left.
    std::memset(g_ground_wave.cells, 0, sizeof g_ground_wave.cells);
    const uint8_t f = g_battle_formation;
    g_abl_wave_keep_heights = (f == 28 || f == 35 || f == 47 || f == 52) ? 1 : 0;
    sys_play_se(0x100);
    task_state(h) = 1;
}

static void abl_launch_102_shake() {
    ObjectHead& h = self();
    if (++task_timer(h) == 16) {
        task_timer(h) = 0;
        task_state(h) = 2;
    }
    g_map_redraw = 2;
    const int s = (g_frame_counter & 1) ? 1 : -1;
    g_view_offset_y = static_cast<int16_t>((task_timer(h) >> 1) * s);
}

// Adds each quotient of the cell's rise to its corner bytes.
static void raise_cell(int32_t x, int32_t z, const int q[4]) {
    uint32_t w = fld_corner_word(x, z);
    for (int i = 0; i < 4; i++) {
        const uint8_t b = static_cast<uint8_t>(static_cast<int8_t>(w >> (8 * i)) + q[i]);
        w = (w & ~(0xFFu << (8 * i))) | static_cast<uint32_t>(b) << (8 * i);
    }
    fld_set_corner_word(x, z, w);
}

static void step_wave(int t) {
    const uint8_t side = g_ground_wave.flags & 3;
    const bool odd = side & 1;
    const uint8_t* divisor = g_abl_wave_divisors[side >> 1];
    for (int r = 0; r < ABL_WAVE_ROWS; r++) {
        // The rise of the row's near edge and of its far edge; the strip's two ends stay.
        const int a = r == 0 ? 0 : wave(t + 2 * r) - wave(t + 2 * r - 1);
        const int b = r == ABL_WAVE_ROWS - 1 ? 0 : wave(t + 2 * r + 2) - wave(t + 2 * r + 1);
        for (int c = 0; c < ABL_WAVE_COLUMNS; c++) {
            const int32_t x = g_ground_wave.origin_x + (odd ? r : c);
            const int32_t z = g_ground_wave.origin_z + (odd ? c : r);
            if (!fld_cell_on_map(x, z)) continue;
            const int d1 = divisor[c], d2 = divisor[c + 1];
            const int even_q[4] = {a / d1, a / d2, b / d1, b / d2};
            const int odd_q[4] = {a / d1, b / d1, a / d2, b / d2};
            raise_cell(x, z, odd ? odd_q : even_q);
            g_ground_wave.cells[r][c] = g_abl_wave_shift[r][c];
            g_abl_wave_shift[r][c] = static_cast<int8_t>(g_abl_wave_shift[r][c] + a / d1);
        }
    }
}

static void seat(ObjectHead& o, int32_t x, int32_t z, int16_t lift) { set_high(o, ground_at(x, z) + lift); }

static void reseat() {
    if (g_battle_target & 0x80) {
        for (int i = 0; i < 3; i++) {
            ObjectHead& m = g_party_actors[i].head;
            if (m.flags) seat(m, place_of(i).x, place_of(i).z, g_abl_wave_party_lift[i]);
        }
    } else {
        for (int i = 0; i < 8; i++) {
            if (btl_combatant_is_out(i + 3)) continue;
            ObjectHead& e = g_enemy_combatants[i].head;
            const ObjectHead& at = place_of(i + 3);
            const int16_t ground = ground_at(at.x, at.z);
            if (g_abl_wave_keep_heights && g_abl_wave_enemy_height[i] > ground)
                set_high(e, g_abl_wave_enemy_height[i]);
            else
                set_high(e, ground + g_abl_wave_enemy_lift[i]);
        }
    }
    for (int i = 0; i < FIELD_ACTOR_COUNT; i++) {
        ObjectHead& a = g_field_actors[i].head;
        if (a.flags) seat(a, a.x, a.z, g_abl_wave_actor_lift[i]);
    }
    for (int i = 0; i < EXTRA_ACTOR_COUNT; i++) {
        ObjectHead& a = g_extra_actors[i].head;
        if (a.flags) seat(a, a.x, a.z, g_abl_wave_extra_lift[i]);
    }
    for (int i = 0; i < EFFECT_OBJECT_COUNT; i++) {
        ObjectHead& o = g_effect_objects[i];
        if (riding_effect(o)) seat(o, o.x, o.z, g_abl_wave_effect_lift[i]);
    }
}

static bool settled() {
    for (int r = 0; r < ABL_WAVE_ROWS; r++)
        for (int c = 0; c < ABL_WAVE_COLUMNS; c++)
            if (g_abl_wave_shift[r][c] != 0) return false;
    return true;
}

static void abl_launch_102_wave() {
    ObjectHead& h = self();
    step_wave(task_timer(h));
    reseat();
    g_map_redraw = 2;
    g_view_offset_y = (g_frame_counter & 1) ? 8 : -8;
    task_timer(h)++;
    if (settled() && task_timer(h) > WAVE_MIN_FRAMES) task_state(h) = 3;
}

static void abl_launch_102_end() {
    fld_swap_window_cell_kinds(k_wave_kinds, k_plain_kinds, 4);
    g_view_offset_y = 0;
    btl_task_finish_mark();
    g_map_redraw = 2;
}

static const BattleTaskFn k_launcher_states[] = {
    abl_launch_102_start,  // 0
    abl_launch_102_shake,  // 1
    abl_launch_102_wave,   // 2
    abl_launch_102_end,    // 3
};

void abl_launch_102() { dispatch(k_launcher_states, task_state(self())); }
