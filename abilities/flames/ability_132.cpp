// Ability 132: a long textured band sweeps in beside the battle centre and undulates while the
// caster glows; the launcher marks the targets once the band has faded.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/flames/flames.h"
#include "abilities/magic/magic_draw.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "field/actors/view.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"
#include "platform/packets.h"

// Runs a launcher and the band it spawns as two step tables whose steps advance the state number
// themselves. The launcher brightens the caster, darkens it again, counts down and waits, while
// the band waits out a delay, slides into place, waves, calms and fades. The two meet when
// band_fade writes 255 into its owner's task_children, the value launch_finish needs before it
// marks the targets. Each frame the band is stepped first and drawn after, so the drawing shows
// the values just reached.
static ObjectHead& self() { return *g_current_object; }

// The caster's glow slot is kept in counter (255: none was free, the glow is skipped).
static void launch_start() {
    ObjectHead& h = self();
    if (const ObjectHead* caster = abl_caster()) h.facing = caster->facing;
    abl_centre_current_on_targets();
    task_children(h) = 0;
    task_timer(h) = 0;
    // Without its band the launcher would wait for the band's signal for ever: it is given now.
    if (BattleTask* band = abl_spawn_signal_effect(100)) task_timer(band->head) = 24;
    abl_clut_copy_colours(ABL_CLUT_ROW, 0, CLUT_WIDTH, 0);
    task_counter(h) = 255;
    if (g_action_actor_record) {
        sys_stop_object_palette_effects(g_action_actor_record);
        abl_palette_slot_start(g_action_actor_record, 0, 0, 0, 1, &task_counter(h));
    }
    sys_play_se(256);
    task_state(h) = 1;
}

// Adds 1 to each channel of the glow slot for 16 frames, and launch_darken takes the same 16 off
// again. The two frame counts must stay equal, and the timer is cleared here so that the second
// count also starts from 0.
static void launch_brighten() {
    ObjectHead& h = self();
    abl_palette_slot_add(task_counter(h), 1, 1, 1);
    if (++task_timer(h) != 16) return;
    if (g_action_actor_record) g_action_actor_record->layer = 2;
    task_timer(h) = 0;
    task_state(h)++;
}

static void launch_darken() {
    ObjectHead& h = self();
    abl_palette_slot_add(task_counter(h), -1, -1, -1);
    if (++task_timer(h) != 16) return;
    if (g_action_actor_record) sys_stop_object_palette_effects(g_action_actor_record);
    abl_attach_combatant_tint(g_action_actor);
    task_timer(h) = 16;
    task_state(h)++;
}

static void launch_finish() {
    if (task_children(self()) < 255) return;
    if (g_action_actor_record) g_action_actor_record->layer = 4;
    btl_mark_targets_hit(g_battle_target);
    abl_finish_launcher();
}

static const BattleTaskFn k_launcher_states[] = {launch_start, launch_brighten, launch_darken,
                                                 abl_step_count_down_flinch, launch_finish};

void abl_launch_132() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// Type 100, the band: param its wave phase, counter its texture scroll, vel_h (vertical_velocity)
// its fade and aux_a (carrier) its wave amplitude.

static int32_t& fade() { return self().vertical_velocity; }
static int32_t& amplitude() { return self().carrier; }

static void band_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    if (g_battle_task_owner) h.facing = g_battle_task_owner->facing;
    // The velocity fields first serve as a scratch vector: an offset of -8 and -15, times 65536,
    // is turned by the facing and added to the view target. Only then do they receive the real
    // speed, which is turned the same way.
    h.velocity_x = -524288;
    h.velocity_z = -983040;
    btl_rotate_by_facing(&h);
    h.x = g_view_target_x + h.velocity_x;
    h.z = g_view_target_z + h.velocity_z;
    h.height = (g_battle_task_owner ? g_battle_task_owner->height : 0) + 0x800000;
    // Half of 65536 a frame over the 44 frames of band_travel adds up to 22 * 65536, so the band
    // slides from -8 to 14 along its turned axis.
    h.velocity_x = 32768;
    h.velocity_z = 0;
    btl_rotate_by_facing(&h);
    task_children(h) = 26;
    task_timer(h) = 44;
    task_counter(h) = 0;
    fade() = 0;
    amplitude() = 128;
    task_sub_state(h)++;
}

static void band_travel() {
    ObjectHead& h = self();
    h.x += h.velocity_x;
    h.z += h.velocity_z;
    if (--task_timer(h) == 0) task_sub_state(h)++;
}

// Lasts 64 frames, as fade climbs from 0 to 128 by 2. The phase, masked to 64 steps, is then back
// at its starting 26. Here fade is only a frame count, since band_draw reads it in the last step
// alone.
static void band_wave() {
    ObjectHead& h = self();
    task_counter(h)++;
    task_children(h) = static_cast<uint8_t>((task_children(h) - 1) & 63);
    fade() += 2;
    if (fade() == 128) task_sub_state(h)++;
}

// Takes 48 frames to bring fade from 128 to 32, and the amplitude with it. The phase may wrap
// below 0 without breaking the wave, because band_height masks it and 256 is a multiple of 64.
static void band_calm() {
    ObjectHead& h = self();
    task_counter(h)++;
    task_children(h)--;
    fade() -= 2;
    amplitude() -= 2;
    if (fade() == 32) task_sub_state(h)++;
}

static void band_fade() {
    ObjectHead& h = self();
    task_counter(h)++;
    fade() -= 1;
    amplitude() -= 2;
    if (fade() != 0) return;
    if (g_battle_task_owner) task_children(*g_battle_task_owner) = 255;
    btl_task_free_current();
}

static const BattleTaskFn k_band_steps[] = {band_start, band_travel, band_wave, band_calm, band_fade};

// The 64 phase steps of 128 angle units span two full turns of 4096, so the wave repeats every 32
// rows. With phase 0, row 8 and amplitude 128 the angle is 1024, the sine 4096 and the height 128.
static int band_height(int i) {
    return (plat_geo_sin(((task_children(self()) + i) & 63) << 7) * amplitude()) >> 12;
}

static void band_draw() {
    ObjectHead& h = self();
    const bool fading = task_sub_state(h) == 4;
    // Fading begins at fade 32, which gives (32 / 2) * 8 = 128, the steady brightness, so the
    // change of step does not show. The edge glow below meets its steady 192 in the same way.
    const uint8_t c = static_cast<uint8_t>(fading ? (fade() / 2) * 8 : 128);
    const uint16_t page = plat_texture_page_word(1, 1, 832, 256), clut = plat_clut_word(0, 506);
    abl_layer_mode(2, ABL_WORD_ADD8);
    for (int i = 1; i <= 63 && plat_prim_fits(sizeof(PrimTexturedQuad)); i++) {
        const int z0 = band_height(i - 1), z1 = band_height(i);
        const SVector v[4] = {abl_vec(0, (i - 1) * 64, z0), abl_vec(3584, (i - 1) * 64, z0), abl_vec(0, i * 64, z1),
                              abl_vec(3584, i * 64, z1)};
        auto* q = reinterpret_cast<PrimTexturedQuad*>(g_prim_cursor);
        plat_init_textured_quad(q);
        plat_set_semi_transparent(q, 1);
        int32_t dq = 0;
        plat_geo_project4(&v[0], &v[1], &v[2], &v[3], &q->v[0].x, &q->v[1].x, &q->v[2].x, &q->v[3].x, &dq);
        plat_geo_store_z_textured_quad(q);
        const uint8_t top = static_cast<uint8_t>(((task_counter(h) + i) % 14) * 16 + 8);
        q->v[0].u = q->v[2].u = 8;
        q->v[1].u = q->v[3].u = 248;
        q->v[0].v = q->v[1].v = top;
        q->v[2].v = q->v[3].v = static_cast<uint8_t>(top + 16);
        q->v[0].word = clut;
        q->v[1].word = page;
        q->head.r = q->head.g = q->head.b = c;
        abl_commit_layer(2, sizeof(PrimTexturedQuad));
    }
    abl_layer_mode(2, ABL_WORD_AVERAGE8);
    // The glow along the band's near edge.
    const int c2 = fading ? (fade() / 2) * 12 : 192;
    const uint8_t glow[3] = {static_cast<uint8_t>(c2), static_cast<uint8_t>(c2 / 4), static_cast<uint8_t>(c2 / 4)};
    static const uint8_t k_dark[3] = {1, 1, 1};
    abl_layer_mode(2, ABL_WORD_ADD8);
    const int z0 = band_height(0), z1 = band_height(1), z2 = band_height(2);
    if (plat_prim_fits(2 * sizeof(PrimGouraudQuad))) {
        const SVector outer[4] = {abl_vec(0, -128, z0), abl_vec(3072, -128, z0), abl_vec(0, 0, z1), abl_vec(3072, 0, z1)};
        abl_project_gouraud_quad(outer, k_dark, glow, true);
        abl_commit_layer(2, sizeof(PrimGouraudQuad));
        const SVector inner[4] = {abl_vec(0, 0, z1), abl_vec(3072, 0, z1), abl_vec(0, 64, z2), abl_vec(3072, 64, z2)};
        abl_project_gouraud_quad(inner, glow, k_dark, true);
        abl_commit_layer(2, sizeof(PrimGouraudQuad));
    }
    abl_layer_mode(2, ABL_WORD_AVERAGE8);
}

// Facings 0..3 turn the band by a quarter turn each, from a quarter.
static void band_matrix() {
    static const int16_t k_yaw[4] = {1024, 2048, 3072, 0};
    ObjectHead& h = self();
    abl_set_matrix_at(h.x, h.z, h.height, 0, 0, k_yaw[h.facing & 3]);
}

void abl_effect_100() {
    dispatch(k_band_steps, task_sub_state(self()));
    if (!abl_current_shown()) return;
    band_matrix();
    band_draw();
    plat_geo_pop_matrix();
}
