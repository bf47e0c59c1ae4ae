// The rising glow spark and the screen picture.
#include "abilities/pictures/pictures.h"

#include "abilities/ability_framework.h"
#include "battle/flow/battle_state.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "field/map/map_window.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/packets.h"
#include "platform/random.h"

// Steps and draws one pooled spark per call, and also builds a textured screen quad and releases a
// palette slot. A spark waits, spirals out and fades; its velocity_x is the radius, not a speed,
// while vertical_velocity and work_word make a rise that slows. The picture helper draws at the
// current object's screen point, which the caller must have projected beforehand.
static ObjectHead& self() { return *g_current_object; }

// Step functions take no argument, so spark_run leaves the caller's choice here before each
// dispatch.
static bool g_spark_sound = false;

static void abl_glow_spark_start() {
    ObjectHead& h = self();
    // The decrement comes before the test, so the timer must be set to at least 1; 16 starts the
    // spark on its 16th run.
    if (--task_timer(h) != 0) return;
    const uint8_t k = task_children(h);
    if (k == 0 && g_spark_sound) sys_play_se(0x101);
    h.velocity_x = 8;
    abl_place_round_owner((k & 15) * 256, h.velocity_x);
    if (g_battle_task_owner) h.height = g_battle_task_owner->height;
    h.height += 128 << 16;
    // The first speed is 32, 48, 64 or 80 height units a frame in 16.16, and work_word is a
    // sixteenth of it, 2 to 5 units.
    h.vertical_velocity = ((plat_rand() & 3) + 2) << 20;
    h.work_word = h.vertical_velocity / 16;
    h.colour_r = static_cast<uint8_t>((plat_rand() & 7) + 6);
    h.colour_g = static_cast<uint8_t>((plat_rand() & 7) + 6);
    h.colour_b = static_cast<uint8_t>((plat_rand() & 7) + 6);
    task_timer(h) = 0;
    task_counter(h) = 16;
    task_sub_state(h)++;
}

static void abl_glow_spark_fade() {
    ObjectHead& h = self();
    h.velocity_x += 1;
    abl_place_round_owner((task_children(h) & 15) * 256, h.velocity_x);
    // The rise stops once the speed has dropped to work_word, so the spark hangs in the air and
    // does not sink.
    if (h.work_word < h.vertical_velocity) {
        h.vertical_velocity -= h.work_word;
        h.height += h.vertical_velocity;
    }
    // Movement runs every frame but the timer drops on odd ones, so a timer of 16 lasts about 32
    // frames.
    if (!(g_frame_counter & 1)) return;
    if (--task_timer(h) != 0) return;
    abl_owner_child_ended();
    abl_clear_current_task();
}

static const BattleTaskFn k_spark_steps[] = {
    abl_glow_spark_start,                // 0
    abl_state_spiral_out_fast,  // 1
    abl_glow_spark_fade,                 // 2
};

static void spark_run(bool sound) {
    ObjectHead& h = self();
    abl_draw_mode_at_row(h.x, h.z, 2, 0x35);
    g_spark_sound = sound;
    dispatch(k_spark_steps, task_sub_state(h));
    if (!(h.flags & OBJ_ACTIVE) || task_sub_state(h) == 0) return;
    abl_project_current();
    abl_draw_screen_disc();
    abl_draw_glow_halo();
    abl_draw_mode_at_row(h.x, h.z, 2, 0x15);
}

void abl_glow_spark_run() { spark_run(true); }
void abl_glow_bubble_run() { spark_run(false); }

void abl_draw_screen_picture(int half_width, int height, uint8_t u, uint8_t v, uint8_t grey) {
    ObjectHead& h = self();
    abl_draw_mode_at_row(h.x, h.z, 1, 0xB5);
    if (!plat_prim_fits(sizeof(PrimTexturedQuad))) return;
    auto* q = reinterpret_cast<PrimTexturedQuad*>(g_prim_cursor);
    plat_init_textured_quad(q);
    plat_set_semi_transparent(q, 1);
    const float left = static_cast<float>(h.screen_x - half_width), right = static_cast<float>(h.screen_x + half_width);
    const float top = static_cast<float>(h.screen_y - height), bottom = static_cast<float>(h.screen_y);
    // The far texel must fit a byte: half width 56 and height 96 from (8, 8) end at (120, 104).
    const uint8_t u1 = static_cast<uint8_t>(u + 2 * half_width), v1 = static_cast<uint8_t>(v + height);
    // Corners go top left, top right, bottom left, bottom right, and uv must keep the same order.
    const float xy[4][2] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
    const uint8_t uv[4][2] = {{u, v}, {u1, v}, {u, v1}, {u1, v1}};
    for (int i = 0; i < 4; i++) {
        q->v[i].x = xy[i][0];
        q->v[i].y = xy[i][1];
        q->v[i].z = PRIM_DEFAULT_Z;
        q->v[i].u = uv[i][0];
        q->v[i].v = uv[i][1];
    }
    q->v[0].word = plat_clut_word(0, 506);
    q->v[1].word = plat_texture_page_word(1, 1, 832, 256);
    q->head.r = q->head.g = q->head.b = grey;
    fld_add_prim_at_row(h.x, h.z, 1, sizeof(PrimTexturedQuad));
}

void abl_release_target_slot(uint8_t slot) {
    if (slot >= PALETTE_EFFECT_COUNT) return;
    const PaletteEffectSlot& s = g_palette_effects[slot];
    // The slot may have passed to another object since it was noted, so use and owner are both
    // checked before it is stopped.
    if ((s.flags & PFX_IN_USE) && s.owner == g_battle_target_record) sys_stop_palette_effect(slot);
}
