// Ability 218: a ring-shaped wave of light rolls outward over the ground from the caster for 40
// frames and fades for 16 more; every enemy it passes but the actor is thrown into its hit
// reaction once.
#include <cstring>

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/magic/magic_draw.h"
#include "abilities/rules/rules.h"
#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"

// Runs a launcher that spawns a single wave task and then hands over to the shared finishing step,
// and the wave itself: a radius that grows every frame, a test of the enemy slots against it, and
// a ring of textured quads drawn from the same numbers. The wave's timer is first its start delay
// and then its radius, so the steps depend on their order. g_abl_218_hit carries the hits from
// frame to frame: the launcher clears it and the roll step fills it.
uint8_t g_abl_218_hit[8];

static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t WAVE_TYPE = 103;
constexpr uint8_t HIT = 255;
constexpr uint8_t LAST_TIMER = 96;  // radius 1536: twelve cells

// ---------------------------------------------------------------------------------------------
// Launcher 142

static void abl_launch_218_start() {
    ObjectHead& h = self();
    // An entry left from an earlier use would make the wave pass that enemy by.
    std::memset(g_abl_218_hit, 0, sizeof g_abl_218_hit);
    abl_place_at(g_battle_task_owner, true);
    task_children(h) = 0;
    task_state(h)++;
    if (BattleTask* t = abl_spawn_effect(WAVE_TYPE)) task_timer(t->head) = 1;
    abl_clut_copy_colours(ABL_CLUT_ROW, 0, CLUT_WIDTH, 0);
    sys_play_se(256);
}

static const BattleTaskFn k_launcher_states[] = {
    abl_launch_218_start,              // 0
    abl_launch_finish_mark_when_idle,  // 1
};

void abl_launch_218() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// The wave (type 103): timer its radius / 16, counter its height / 16, colour_r its brightness

bool abl_in_wave_radius(const EnemyCombatant* enemy) {
    const ObjectHead& h = self();
    // Shifting by 9 turns the 16.16 positions into 1/128 cells, the unit of the radius. Comparing
    // squares in 64 bits needs no root and leaves no room for overflow. An enemy exactly on the
    // rim counts as reached, and so does one anywhere inside it.
    const int64_t dx = (enemy->head.x >> 9) - (h.x >> 9), dz = (enemy->head.z >> 9) - (h.z >> 9);
    const int64_t r = task_timer(self()) * 16;
    return r * r >= dx * dx + dz * dz;
}

static void abl_effect_103_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    abl_place_at(g_battle_task_owner, false);
    h.colour_r = 16;
    // The delay is over and the timer now means the radius: 16 gives 256 units, two cells.
    task_timer(h) = 16;
    task_counter(h) = 4;
    task_sub_state(h)++;
}

static void rise_on_odd_frames() {
    ObjectHead& h = self();
    // From 4, the roll's 40 frames add 20 and the fade's 16 add 8, so the height just reaches its
    // cap of 32, drawn as 512 units.
    if ((g_frame_counter & 1) && task_counter(h) < 32) task_counter(h)++;
}

static void abl_effect_103_roll() {
    ObjectHead& h = self();
    // Two a frame from 16 to 96 makes the 40 frames. The radius grows before the test, so enemies
    // are judged by the radius drawn this frame.
    task_timer(h) = static_cast<uint8_t>(task_timer(h) + 2);
    for (uint8_t k = 0; k < 8; k++) {
        const uint8_t id = static_cast<uint8_t>(3 + k);
        if (g_abl_218_hit[k] != 0 || btl_combatant_is_out(id) || id == g_action_actor) continue;
        if (!abl_in_wave_radius(&g_enemy_combatants[k])) continue;
        g_abl_218_hit[k] = HIT;
        btl_inflict_condition(id, 0x10);
    }
    rise_on_odd_frames();
    if (task_timer(h) >= LAST_TIMER) task_sub_state(h)++;
}

static void abl_effect_103_fade() {
    ObjectHead& h = self();
    rise_on_odd_frames();
    // The rim now moves at half speed, and no enemy is tested any more, so the reach ends at
    // LAST_TIMER.
    task_timer(h)++;
    if (--h.colour_r == 0) abl_effect_end_child();
}

static const BattleTaskFn k_wave_steps[] = {
    abl_effect_103_start,  // 0
    abl_effect_103_roll,   // 1
    abl_effect_103_fade,   // 2
};

// Band k's texel rows, outer rim to inner.
static const uint8_t k_band_v[8] = {120, 48, 16, 0, 0, 16, 48, 120};
// Together with the starts above, the bands of each half cover rows 0 to 191 without a gap: 0 to
// 15, 16 to 47, 48 to 119 and 120 to 191. Change both tables together.
static const uint8_t k_band_rows[8] = {72, 72, 32, 16, 16, 32, 72, 72};

void abl_ground_wave_draw() {
    ObjectHead& h = self();
    const uint8_t grey = static_cast<uint8_t>(h.colour_r * 8);
    const int height = task_counter(h) * 16, radius = task_timer(h) * 16;
    const uint16_t page = plat_texture_page_word(1, 1, 832, 256), clut = plat_clut_word(0, 506);
    // Heights of the band rims: half a sine, zero at both ends (negative is up).
    int rim[9];
    // 256 * 8 is 2048, half of the 4096-step turn, so the crest is at rim 4, between the two
    // halves.
    for (int k = 0; k <= 8; k++) rim[k] = -(plat_geo_sin(256 * k) * height / 4096);
    for (int k = 0; k < 8; k++) {
        // Eight bands of 64 units make the wave four cells deep. At the starting radius of 256 the
        // innermost rim is at -256.
        const int outer = radius - 64 * k, inner = radius - 64 * (k + 1);
        const uint8_t v0 = k_band_v[k], v1 = static_cast<uint8_t>(k_band_v[k] + k_band_rows[k] - 1);
        for (int j = 1; j <= 32; j++) {
            const int32_t a0 = 128 * (j - 1), a1 = 128 * j;
            // The segment's outer corner goes back to 16.16 to choose the row for sorting. The
            // draw mode and the quad must use the same row. The shift is done unsigned because the
            // product can be negative.
            const int32_t row_x = h.x + static_cast<int32_t>(static_cast<uint32_t>((plat_geo_sin(a1) * outer) >> 12) << 9);
            const int32_t row_z = h.z + static_cast<int32_t>(static_cast<uint32_t>((plat_geo_cos(a1) * outer) >> 12) << 9);
            abl_draw_mode_at_row(row_x, row_z, 1, ABL_WORD_ADD8);
            const SVector v[4] = {abl_circle_point(a0, outer, rim[k]), abl_circle_point(a1, outer, rim[k]),
                                  abl_circle_point(a0, inner, rim[k + 1]), abl_circle_point(a1, inner, rim[k + 1])};
            // Neighbouring segments alternate between two 64-texel columns; the inner four bands
            // use the pair from 128 on, so the last column ends at 255.
            const uint8_t u0 = static_cast<uint8_t>(((j & 1) + (k / 4) * 2) * 64), u1 = static_cast<uint8_t>(u0 + 63);
            const uint8_t uv[4][2] = {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}};
            abl_put_textured_quad(v, uv, page, clut, abl_grey(grey), true);
            abl_commit_row(row_x, row_z, 1, sizeof(PrimTexturedQuad));
        }
    }
}

static void abl_effect_103_wave() {
    dispatch(k_wave_steps, task_sub_state(self()));
    if (!abl_current_shown()) return;
    abl_set_current_matrix();
    abl_ground_wave_draw();
    plat_geo_pop_matrix();
}

static const BattleTaskFn k_effect_states[] = {abl_effect_103_wave};

void abl_effect_103() { dispatch(k_effect_states, task_state(self())); }
