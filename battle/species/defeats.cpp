// The defeats that leave a body on screen: the stay-down (the body keeps its place out of
// action) and the transforming defeats of species 9 to 12, 13 and 41 (a flash, then the enemy
// changes into another form that stays).
#include "battle/display/battle_display.h"
#include "battle/scripted/script_tables.h"
#include "battle/species/species.h"
#include "core/data/data_files.h"
#include "core/media/commit.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "core/ui/menu_windows.h"
#include "core/ui/message_window.h"
#include "core/ui/window_toolkit.h"
#include "field/objects/animation.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"
#include "platform/packets.h"

namespace {

// Plays defeats over many frames without blocking: hit_with_defeat hands over to a species'
// routine once the hit reaction has reached its defeat sub-state, and each call then does one
// step. Progress lives in the enemy object itself, in its work byte, two timers and second
// sub-state, so several enemies can be at different steps. The transformations of species 9 to 12
// and 41 stay in the hit state afterwards, while the stay-down and species 13 go to idle. Each
// ending calls btl_enemy_defeated first and stay_drawn after it, since the first hides the body.
constexpr uint8_t EFFECT_LAYER = 1;
constexpr uint8_t NO_POSE = 255;

// Species 9 to 12 count their steps in this byte; species 41 keeps a flag in it and counts in the
// second sub-state instead.
uint8_t& step() { return enemy_work(sp_head()); }
uint8_t& timer_a() { return enemy_timer_a(sp_head()); }
uint8_t& timer_b() { return enemy_timer_b(sp_head()); }

// The body stays drawn where it fell; the defeat bookkeeping has hidden it.
void stay_drawn() { sp_head().flags &= static_cast<uint8_t>(~OBJ_HIDDEN); }

struct StayDownPose {
    uint8_t pose;     // sprite animation, or none
    uint8_t mirror;   // 255: left as it is
    // When false, btl_species_stay_down sets COND_IDLE_STOPPED.
    bool keeps_animating;
};

// Pose 0 is a real animation, as species 39 uses it, so 255 has to stand for none. Species not
// listed keep their pose and mirror but stop animating.
StayDownPose stay_down_pose(unsigned entry) {
    switch (entry) {
    case 25: return {4, 0, false};
    case 31:
    case 32: return {15, 0, true};
    case 33: return {13, 0, true};
    case 38: return {1, 1, false};
    case 39: return {0, 255, false};
    case 60: return {3, 255, false};
    default: return {NO_POSE, 255, false};
    }
}

// Five bits per channel with red lowest: 255, 128, 0 gives 31 + (16 << 5) = 543, or 0x21F. The low
// three bits of each channel are lost.
uint16_t colour15(const uint8_t* rgb) {
    return static_cast<uint16_t>((rgb[0] >> 3) | (rgb[1] >> 3) << 5 | (rgb[2] >> 3) << 10);
}

// A row holds the flash colour in bytes 0 to 2 and the ring's rim in 3 to 5, so callers add 3 for
// the rim. Other species fall back to row 0.
const uint8_t* transform_colours(unsigned entry) {
    const unsigned n = entry >= 9 && entry <= 12 ? entry - 9 : 0;
    return g_battle_script_table.transform_colours[n];
}

// The halving flash: a tint whenever timer A meets timer B, which then halves; true once timer A
// has run down.
bool halving_flash(uint16_t colour) {
    // From 64 and 64 the tints fall at 64, 32, 16, 8, 4, 2 and 1, so they come faster and faster.
    // A tinting call leaves timer A alone; the next call finds timer B halved and counts on.
    if (timer_a() == timer_b()) {
        btl_draw_rect(0, 0, BTL_SIZE_SCREEN, colour, 1);
        timer_b() = static_cast<uint8_t>(timer_b() >> 1);
        return false;
    }
    return sp_count_down(timer_a());
}

// 64 gouraud triangles around the enemy's screen position: white at the centre, `rim` outside.
void draw_ring(int radius, const uint8_t* rim) {
    const ObjectHead& h = sp_head();
    const float cx = h.screen_x, cy = h.screen_y;
    for (int i = 0; i < 64; i++) {
        // When the packet buffer is full the rest of the ring is dropped for this frame.
        if (!plat_prim_fits(sizeof(PrimGouraudTriangle))) return;
        auto* t = reinterpret_cast<PrimGouraudTriangle*>(g_prim_cursor);
        plat_init_gouraud_triangle(t);
        // A full turn is 4096, so 64 triangles of 64 units close the circle. Sine and cosine are
        // scaled by 4096 too, hence the division.
        const int a0 = i * 64, a1 = (i + 1) * 64;
        t->head.r = t->head.g = t->head.b = 255;
        t->v0 = VertXYZ{cx, cy, 0};
        t->v1 = VertCXYZ{rim[0], rim[1], rim[2], 0, cx + static_cast<float>(radius * plat_geo_cos(a0) / 4096),
                         cy + static_cast<float>(radius * plat_geo_sin(a0) / 4096), 0};
        t->v2 = VertCXYZ{rim[0], rim[1], rim[2], 0, cx + static_cast<float>(radius * plat_geo_cos(a1) / 4096),
                         cy + static_cast<float>(radius * plat_geo_sin(a1) / 4096), 0};
        sys_commit_primitive(EFFECT_LAYER, sizeof(PrimGouraudTriangle));
    }
}

// The defeat entered from the hit end as sub-state 4: a species' own routine in its place.
void hit_with_defeat(EnemyBehaviourFn defeat) {
    if (enemy_sub_state(sp_head()) == ENEMY_HIT_DEFEAT)
        defeat();
    else
        btl_enemy_state_hit_reaction();
}

// ---- species 9 to 12, on the work byte

void transform_begin() {
    // Equal timers make the first flash call tint at once.
    timer_a() = timer_b() = 64;
    sys_play_sound_effect(0x601);
    step()++;
}

void transform_flash() {
    if (halving_flash(colour15(transform_colours(btl_species_entry(sp_self()))))) step()++;
}

void transform_ring_out() {
    // The flash has left timer A at 0, so the radius grows 0, 4, 8 up to 44 over twelve calls. The
    // exit tests for exactly 48, so the timer must stay a multiple of 4.
    draw_ring(timer_a(), transform_colours(btl_species_entry(sp_self())) + 3);
    timer_a() = static_cast<uint8_t>(timer_a() + 4);
    if (timer_a() != 48) return;
    ObjectHead& h = sp_head();
    enemy_scale_mode(h) = 2;
    h.scale_x = h.scale_y = 0x10000;
    sys_play_sound_effect(0x602);
    step()++;
}

void transform_ring_in() {
    ObjectHead& h = sp_head();
    timer_a() = static_cast<uint8_t>(timer_a() - 4);
    draw_ring(timer_a(), transform_colours(btl_species_entry(sp_self())) + 3);
    // From 0x10000 the scale reaches 0 on the eighth of the twelve calls; the test keeps it from
    // going below 0 in the last four.
    h.scale_x = h.scale_x > 0x2000 ? h.scale_x - 0x2000 : 0;
    h.scale_y = h.scale_y > 0x2000 ? h.scale_y - 0x2000 : 0;
    if (timer_a() != 0) return;
    // Scaling is switched off before the new form is set, because both scales have ended at 0.
    enemy_scale_mode(h) = 0;
    fld_set_sprite_sheet(0x83);  // the enemy's common form
    fld_set_animation(0);
    btl_enemy_defeated();
    stay_drawn();
    // Set after the bookkeeping so that the hit state keeps leading to transform_defeat, where the
    // second sub-state of 1 selects plain animation and the steps do not run again.
    enemy_state(h) = ENEMY_HIT;
    enemy_sub_state(h) = ENEMY_HIT_DEFEAT;
    enemy_sub_state2(h) = 1;
    step() = 0;
}

const EnemyBehaviourFn k_transform_steps[] = {
    transform_begin,     // 0
    transform_flash,     // 1
    transform_ring_out,  // 2
    transform_ring_in,   // 3
};

void transform_defeat() {
    if (enemy_sub_state2(sp_head()) == 0)
        dispatch(k_transform_steps, step());
    else
        sp_animate();  // the new form
}

// ---- species 13, by sub-sub-state

constexpr int16_t RISE_WIDTH = 104;
constexpr int16_t RISE_HEIGHT = 86;
constexpr uint16_t RISE_X = 832, RISE_Y = 256;

// A plain sprite standing on the base point and its textured reflection below it, both drawn
// from the 128 x 256 area at (832, 256).
void draw_rising(int16_t bx, int16_t by, int16_t height) {
    // Height is also the number of texel rows shown, from the top of the picture, so the figure
    // seems to come up out of the base point: at 20, rows 0 to 19 end at by.
    if (height <= 0) return;
    sys_commit_draw_mode(EFFECT_LAYER, plat_texture_page_word(1, 0, RISE_X, RISE_Y));
    // The palette row wraps within the 32 rows from 480 to 511.
    const uint16_t clut = plat_clut_word(0, 480 + sp_head().colour_table % 32);
    if (plat_prim_fits(sizeof(PrimSprite))) {
        auto* s = reinterpret_cast<PrimSprite*>(g_prim_cursor);
        plat_init_sprite(s);
        s->head.r = s->head.g = s->head.b = 128;
        s->x = static_cast<float>(bx - RISE_WIDTH / 2);
        s->y = static_cast<float>(by - height);
        s->u = 0;
        s->v = 0;
        s->clut = clut;
        s->w = RISE_WIDTH;
        s->h = static_cast<uint16_t>(height);
        sys_commit_primitive(EFFECT_LAYER, sizeof(PrimSprite));
    }
    // The reflection: half as tall, the texels upside down.
    const int x0 = bx - RISE_WIDTH / 2;
    sys_commit_textured_rect(EFFECT_LAYER, x0, by, x0 + RISE_WIDTH, by + height / 2, 0, height - 1, RISE_WIDTH - 1, 0, 128, clut,
                             plat_texture_page_word(1, 0, RISE_X, RISE_Y), false);
}

void rise_wrap() {
    // Waits for sp_animate to report the end of the animation before moving on.
    if (sp_animate()) enemy_sub_state2(sp_head())++;
}

void rise_begin() {
    ObjectHead& h = sp_head();
    g_battle_flags |= BF_EFFECT_LOADED;
    sys_play_sound_effect(0x601);
    // The carrier fields serve as storage for the base point, so the picture stays put even if the
    // enemy's screen position changes while it rises.
    h.carrier = h.screen_x;
    h.carrier_offset = h.screen_y;
    timer_a() = 0;
    enemy_sub_state2(h)++;
}

void rise_grow() {
    ObjectHead& h = sp_head();
    // Two rows a call reach the full 86 after 43 calls.
    timer_a() = static_cast<uint8_t>(timer_a() + 2);
    draw_rising(static_cast<int16_t>(h.carrier), static_cast<int16_t>(h.carrier_offset), timer_a());
    if (timer_a() >= RISE_HEIGHT) enemy_sub_state2(h)++;
}

void rise_end() {
    ObjectHead& h = sp_head();
    sys_stop_object_palette_cycles(&h);
    btl_enemy_defeated();
    sp_self().condition |= COND_IDLE_STOPPED;
    stay_drawn();
    btl_enemy_set_state(sp_self(), ENEMY_IDLE);
}

const EnemyBehaviourFn k_rise_steps[] = {
    rise_wrap,   // 0
    rise_begin,  // 1
    rise_grow,   // 2
    rise_end,    // 3
};

void transform_defeat_13() { dispatch(k_rise_steps, enemy_sub_state2(sp_head())); }

// ---- species 41, by sub-sub-state

constexpr uint8_t FLASH_SOUNDED = 0x4;

void change_wrap() {
    if (!sp_animate()) return;
    // Timer B starts at half of timer A, so the first tint comes at 32 and not at once as for
    // species 9 to 12.
    timer_a() = 64;
    timer_b() = 32;
    enemy_sub_state2(sp_head())++;
}

void change_flash() {
    // This step runs for many frames; the flag keeps the sound to the first.
    if (!(step() & FLASH_SOUNDED)) {
        sys_play_sound_effect(0x601);
        step() |= FLASH_SOUNDED;
    }
    if (halving_flash(0x7FFF)) {
        timer_a() = 0;
        enemy_sub_state2(sp_head())++;
    }
}

// A white quad turning and growing over the enemy.
void change_quad() {
    ObjectHead& h = sp_head();
    timer_a() = static_cast<uint8_t>(timer_a() + 2);
    // The half-diagonal grows from 2 to 64 over 32 calls while the angle runs up to 4096, one full
    // turn.
    const int half = timer_a(), angle = timer_a() * 64;
    if (plat_prim_fits(sizeof(PrimFlatQuad))) {
        auto* q = reinterpret_cast<PrimFlatQuad*>(g_prim_cursor);
        plat_init_flat_quad(q);
        q->head.r = q->head.g = q->head.b = 255;
        // The last two corners are swapped because a quad packet takes its vertices in zigzag
        // order; going round in a circle would make the shape cross itself. The 512 added below is
        // an eighth of a turn, which sets the sides upright at angle 0.
        static const int k_corners[4] = {0, 1024, 3072, 2048};
        for (int i = 0; i < 4; i++) {
            const int a = angle + k_corners[i] + 512;
            q->v[i] = VertXYZ{static_cast<float>(h.screen_x + half * plat_geo_cos(a) / 4096),
                              static_cast<float>(h.screen_y + half * plat_geo_sin(a) / 4096), 0};
        }
        plat_set_semi_transparent(q, 1);
        sys_commit_primitive(EFFECT_LAYER, sizeof(PrimFlatQuad));
    }
    if (timer_a() >= 64) enemy_sub_state2(h)++;
}

void change_form() {
    ObjectHead& h = sp_head();
    fld_set_sprite_sheet(0x1C1);
    fld_set_animation(8);
    // Clears bits 0x08 and 0x80 and keeps the others.
    h.draw_flags &= 0x77;
    sys_load_dat_file(208);
    enemy_sub_state2(h)++;
}

void change_loaded() {
    // Polled once a call, so the battle keeps running while the file loads; the defeat is booked
    // only when it is in.
    if (!sys_poll_load_done()) return;
    btl_enemy_defeated();
    stay_drawn();
    ObjectHead& h = sp_head();
    enemy_state(h) = ENEMY_HIT;
    enemy_sub_state(h) = ENEMY_HIT_DEFEAT;
    // Lies past the last working step, so neither the load nor the bookkeeping is repeated while
    // the enemy remains in the hit state.
    enemy_sub_state2(h) = 6;
}

const EnemyBehaviourFn k_change_steps[] = {
    change_wrap,    // 0
    change_flash,   // 1
    change_quad,    // 2
    change_form,    // 3
    change_loaded,  // 4
    nullptr,        // 5
    nullptr,        // 6: stays in the new form
};

void transform_defeat_41() { dispatch(k_change_steps, enemy_sub_state2(sp_head())); }

}  // namespace

// Finishes in a single call: the pose is chosen before sp_animate_once applies it, and going to
// idle at the end keeps the defeat from being booked again.
void btl_species_stay_down() {
    EnemyCombatant& e = sp_self();
    const unsigned entry = btl_species_entry(e);
    const StayDownPose p = stay_down_pose(entry);
    if (p.pose != NO_POSE) sp_select_animation(p.pose);
    if (p.mirror != 255) e.head.variant = p.mirror;
    sp_animate_once();
    btl_enemy_defeated();
    if (!p.keeps_animating) e.condition |= COND_IDLE_STOPPED;
    stay_drawn();
    btl_enemy_set_state(e, ENEMY_IDLE);
    // Closes the tutorial's run of area messages, 25 to 31, when its enemy falls.
    if (entry == 31 && g_battle_formation == 25) {
        g_menu_start_layer = 2;
        sys_show_area_message(32);
    }
}

void btl_species_hit_stay_down() { hit_with_defeat(btl_species_stay_down); }
void btl_species_hit_transform() { hit_with_defeat(transform_defeat); }
void btl_species_hit_transform_13() { hit_with_defeat(transform_defeat_13); }
void btl_species_hit_transform_41() { hit_with_defeat(transform_defeat_41); }
