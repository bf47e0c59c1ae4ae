// Ability 114: a blue crystal grows above the caster and glints; a ring and a beam go out, the
// beam calls up a line of marching figures and a long glowing band sweeps the battlefield. The
// caller, the band and the figures belong to the caster and are not counted by the launcher.
#include <algorithm>

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/magic/magic_draw.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/data/data_files.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"

static ObjectHead& self() { return *g_current_object; }

enum : uint8_t { ROLE_CALLER = 0, ROLE_BAND = 1, ROLE_FIGURE = 2 };
constexpr uint32_t CONDITION_FLINCH = 0x10;
constexpr uint32_t SPRITE_SET = 0xE0000;
constexpr int32_t AHEAD = 0xC000;  // three quarters of a cell in front of the caster

// A task of type 7 the caster owns; the launcher does not count it.
static BattleTask* spawn_for_caster(ObjectHead* caster, uint8_t role) {
    BattleTask* t = abl_spawn_effect_uncounted(7);
    if (!t) return nullptr;
    t->owner = btl_owner_code(caster);
    task_state(t->head) = role;
    return t;
}

// rot(x, z) of the running task, added to a point.
static AblTurned ahead_of(const ObjectHead& h, int32_t x, int32_t z, int32_t dx, int32_t dz) {
    const AblTurned t = abl_turned(h.facing, dx, dz);
    return {x + t.x, z + t.z};
}

// ---------------------------------------------------------------------------------------------
// The launcher and its crystal

struct FaceColour {
    uint8_t r, g, b;
};
static const FaceColour k_face_colours[8] = {
    {54, 54, 176}, {64, 64, 192}, {54, 54, 176}, {64, 64, 192},
    {70, 70, 176}, {80, 80, 192}, {70, 70, 176}, {80, 80, 192},
};
// Corner points of the crystal's middle per unit of size (x, z), 16.16.
static const int16_t k_corners[5][2] = {{-1536, 0}, {0, 1536}, {1536, 0}, {0, -1536}, {-1536, 0}};

static void crystal_colours(ObjectHead& h, int k, AblRgb (&c)[3]) {
    const FaceColour& f = k_face_colours[k];
    c[0] = c[1] = abl_rgb(f.r, f.g, f.b);
    c[2] = abl_rgb(f.r, f.g, 192);
    const uint8_t state = task_state(h);
    const int t = task_timer(h);
    if (state == 2 && (g_frame_counter & 24) == 0 && k >= 4 && (((g_frame_counter >> 1) ^ k) & 3) == 0)
        c[0] = c[1] = c[2] = abl_rgb(128, 128, 192);
    if (state != 3 && state != 4) return;
    // Lit from one side while the ring and the beam go out.
    if (k == 1) c[1] = abl_rgb(5 * t + 64, 4 * (t + 16), 192 - 2 * t);
    if (k == 2) c[0] = abl_rgb(5 * t + 54, 4 * t + 54, 176 - t);
    if (k == 5) c[1] = abl_rgb(4 * (t + 20), 3 * t + 80, 192 - 2 * t);
    if (k == 6) c[0] = abl_rgb(4 * t + 70, 3 * t + 70, 176 - t);
}

// Eight faces of a double pyramid about the caster's point, sorted into the caster's map row by
// their depths.
static void draw_crystal(ObjectHead& h) {
    constexpr int FACES = 8;
    if (!plat_prim_fits(FACES * sizeof(PrimGouraudTriangle))) return;
    const ObjectHead* caster = g_battle_task_owner ? g_battle_task_owner : &h;
    abl_set_owner_matrix();
    const int size = task_counter(h);
    uint8_t* first = g_prim_cursor;
    int32_t keys[FACES];
    for (int k = 0; k < FACES; k++) {
        const int j = k & 3;
        const AblTurned p0 = abl_turned(h.facing, k_corners[j][0] * size, k_corners[j][1] * size);
        const AblTurned p1 = abl_turned(h.facing, k_corners[j + 1][0] * size, k_corners[j + 1][1] * size);
        AblRgb c[3];
        crystal_colours(h, k, c);
        abl_put_gouraud_triangle({abl_vec(p0.x >> 9, p0.z >> 9, 0), abl_vec(p1.x >> 9, p1.z >> 9, 0),
                                  abl_vec(0, 0, k < 4 ? 3 * size : -3 * size)},
                                 c, false);
        keys[k] = abl_last_depth();
        g_prim_cursor += sizeof(PrimGouraudTriangle);
    }
    abl_depth_list_insert(caster->x, caster->z, keys, first, FACES, sizeof(PrimGouraudTriangle), ABL_ROW_OFFSET);
    plat_geo_pop_matrix();
}

static void launch_start() {
    ObjectHead& h = self();
    abl_clut_copy_colours(ABL_WORK_ROW, 0, CLUT_WIDTH, 0);
    abl_clut_copy_colours(ABL_CLUT_ROW, 0, CLUT_WIDTH, CLUT_WIDTH);
    sys_play_se(256);
    abl_place_at(g_battle_task_owner, true);
    task_counter(h) = 0;
    task_state(h)++;
}

static void launch_grow() {
    ObjectHead& h = self();
    if (++task_counter(h) <= 32) return;
    task_timer(h) = 0;
    task_state(h)++;
}

static void launch_glint() {
    ObjectHead& h = self();
    if (++task_timer(h) <= 32) return;
    task_timer(h) = 0;
    task_state(h)++;
}

static void launch_call() {
    ObjectHead& h = self();
    if (++task_timer(h) <= 31) return;
    task_state(h)++;
    sys_play_se(257);
    if (BattleTask* caller = spawn_for_caster(g_battle_task_owner, ROLE_CALLER)) {
        caller->head.facing = g_battle_task_owner ? g_battle_task_owner->facing : h.facing;
        // Where the caller stands until it is placed.
        caller->head.x = h.x;
        caller->head.z = h.z;
        caller->head.height = h.height;
    }
}

// A ring widening in front of the caster, upright across its facing.
static void draw_ring(ObjectHead& h) {
    const AblTurned at = ahead_of(h, h.x, h.z, AHEAD, 0);
    int32_t height = h.height;
    abl_add_height(height, 512);
    const int16_t quarter = 1024;
    if (h.facing & 1) abl_set_matrix_at(at.x, at.z, height, quarter, 0, 0);
    else abl_set_matrix_at(at.x, at.z, height, 0, quarter, 0);
    const int r = ~task_timer(h) & 31;
    const AblRgb grey = abl_grey(128 - 16 * r);
    const int row_offset = (h.facing & 3) >= 2 ? -2 : 0;
    for (int i = 0; i < 64; i++) {
        abl_draw_mode_at_row(h.x, h.z, row_offset, ABL_WORD_ADD8);
        abl_put_flat_line(abl_circle_point(64 * i, 16 * r, 0), abl_circle_point(64 * (i + 1), 16 * r, 0), grey, true);
        abl_commit_row(h.x, h.z, row_offset, sizeof(PrimFlatLine));
    }
    plat_geo_pop_matrix();
}

static void launch_ring() {
    ObjectHead& h = self();
    --task_timer(h);
    if (task_timer(h) >= 25) draw_ring(h);
    if (task_timer(h) == 0) task_state(h)++;
}

static void launch_shrink() {
    ObjectHead& h = self();
    if (--task_counter(h) != 0) return;
    task_timer(h) = 64;
    task_state(h)++;
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,                        // 0
    launch_grow,                         // 1: 33 frames
    launch_glint,                        // 2: 33 frames
    launch_call,                         // 3: 32 frames
    launch_ring,                         // 4: 32 frames
    launch_shrink,                       // 5: 33 frames
    abl_launch_finish_mark_after_timer,  // 6: 64 frames
};

void abl_launch_114() {
    abl_layer_mode(3, ABL_WORD_ADD);
    ObjectHead& h = self();
    if ((h.flags & OBJ_ACTIVE) && task_state(h) != 0) draw_crystal(h);
    dispatch(k_launcher_states, task_state(h));
    abl_layer_mode(3, ABL_WORD_ADD);
}

// ---------------------------------------------------------------------------------------------
// Effect type 7, the caller: for 13 frames a beam from in front of the caster to the battle's
// far side, each frame calling up one marching figure; the first frame also starts the band.

constexpr int32_t LINE_OFFSET = 0x28000;

static AblTurned from_centre(const ObjectHead& h, int32_t dx, int32_t dz) {
    return ahead_of(h, g_view_target_x, g_view_target_z, dx, dz);
}

static void caller_start() {
    ObjectHead& h = self();
    abl_centre_current_on_targets();
    h.vertical_velocity = h.height;
    if (const ObjectHead* caster = g_battle_task_owner) {
        const AblTurned at = ahead_of(h, caster->x, caster->z, AHEAD, 0);
        h.x = at.x;
        h.z = at.z;
        h.height = caster->height;
        abl_add_height(h.height, 512);
    }
    task_timer(h) = task_counter(h) = 0;
    task_sub_state(h)++;
}

static void draw_beam(ObjectHead& h, const AblTurned& figure) {
    const int k = task_timer(h);
    const AblTurned a = from_centre(h, LINE_OFFSET, (5 - k) * 0x20000);
    const AblTurned left = ahead_of(h, h.x, h.z, 0, -0x1000), right = ahead_of(h, h.x, h.z, 0, 0x1000);
    abl_draw_mode_at_row(a.x, a.z, 0, ABL_WORD_ADD8);
    const AblRgb near = abl_rgb(16, 1, 1);
    abl_put_gouraud_quad({abl_view_point(left.x, left.z, h.height), abl_view_point(right.x, right.z, h.height),
                          abl_view_point(a.x, a.z, h.vertical_velocity), abl_view_point(figure.x, figure.z, h.vertical_velocity)},
                         {near, near, abl_rgb(224, 64, 64), abl_grey(1)}, true);
    abl_commit_row(a.x, a.z, 0, sizeof(PrimGouraudQuad));
}

static void caller_call() {
    ObjectHead& h = self();
    const int k = task_timer(h);
    const AblTurned figure_at = from_centre(h, LINE_OFFSET, (7 - k) * 0x18000);
    draw_beam(h, figure_at);
    ObjectHead* caster = g_battle_task_owner;
    if (BattleTask* figure = spawn_for_caster(caster, ROLE_FIGURE)) {
        ObjectHead& f = figure->head;
        f.facing = caster ? caster->facing : h.facing;
        f.x = figure_at.x;
        f.z = figure_at.z;
        f.height = h.vertical_velocity;
    }
    if (k == 0) {
        if (BattleTask* band = spawn_for_caster(caster, ROLE_BAND)) {
            ObjectHead& b = band->head;
            b.facing = h.facing;
            const AblTurned v = abl_turned(h.facing, LINE_OFFSET, 7 * 0x18000);
            b.velocity_x = v.x;
            b.velocity_z = v.z;
            b.height = h.vertical_velocity;
            task_timer(b) = 16;
            task_children(b) = 0;
        }
    }
    if (++task_timer(h) > 12) btl_task_free_current();
}

static const BattleTaskFn k_caller_steps[] = {
    caller_start,  // 0
    caller_call,   // 1
};

// ---------------------------------------------------------------------------------------------
// Effect type 7, the band: after 16 frames it grows from the far end of the figures' line, half
// a cell a frame, to 96 half-cells, scrolling its glow; then it fades.

constexpr int BAND_FLINCH_LENGTH = 48;
constexpr int BAND_FULL_LENGTH = 192;
constexpr int BAND_MAX_SEGMENTS = 55;

static void band_wait() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    sys_play_se(258);
    h.x = g_view_target_x + h.velocity_x;
    h.z = g_view_target_z + h.velocity_z;
    task_children(h) = 0;
    task_timer(h) = 16;
    h.vertical_velocity = 0;
    h.work_word = 0;
    task_sub_state(h)++;
}

static void band_grow() {
    ObjectHead& h = self();
    h.work_word -= 5;
    if (h.vertical_velocity == BAND_FLINCH_LENGTH) btl_inflict_condition(g_battle_target, CONDITION_FLINCH);
    h.vertical_velocity += 2;
    if (h.vertical_velocity != BAND_FULL_LENGTH) return;
    task_children(h) = 1;
    task_sub_state(h)++;
}

// It ends as every task does, so the next task in its slot starts from its own first state.
static void band_fade() {
    ObjectHead& h = self();
    h.work_word -= 5;
    h.vertical_velocity += 2;
    if (--task_timer(h) == 0) btl_task_free_current();
}

static const BattleTaskFn k_band_steps[] = {
    band_wait,  // 0
    band_grow,  // 1
    band_fade,  // 2
};

// The sides of a band segment, across the band: each tapers over the band's last segments.
static int32_t side_shadow_near(int taper) { return taper < 8 ? -taper * 0x6000 : -0x30000; }
static int32_t side_shadow_far(int taper) { return taper < 8 ? -taper * 0xA000 : -0x50000; }
static int32_t side_body(int taper) { return taper < 32 ? taper * 0x4000 : 0x80000; }

// The four view points of segment i between two side offsets, along the band's -z.
static void segment_points(const ObjectHead& h, int i, int32_t side_a, int32_t side_b, SVector (&v)[4]) {
    const int32_t z0 = -0x8000 * (i - 1), z1 = -0x8000 * i;
    const int32_t sides[4][2] = {{side_a, z0}, {side_b, z0}, {side_a, z1}, {side_b, z1}};
    for (int n = 0; n < 4; n++) {
        const AblTurned p = ahead_of(h, h.x, h.z, sides[n][0], sides[n][1]);
        v[n] = abl_view_point(p.x, p.z, h.height);
    }
}

static void draw_band(ObjectHead& h) {
    const int length = h.vertical_velocity;
    const int last = std::min(length - 1, BAND_MAX_SEGMENTS);
    const uint8_t param = task_children(h);
    // Its shadow, subtracted.
    abl_layer_mode(5, ABL_WORD_SUBTRACT);
    const AblRgb shade = abl_grey(4 * (task_timer(h) & 63)), none = abl_grey(1);
    for (int i = 1; i <= last; i++) {
        SVector v[4];
        segment_points(h, i, side_shadow_near(length - i), side_shadow_far(length - i), v);
        abl_put_gouraud_quad(v, {shade, none, shade, none}, true);
        abl_commit_layer(5, sizeof(PrimGouraudQuad));
    }
    // Its body: rows 64..255 of the page in twelve-texel bands, translucent once full grown.
    abl_layer_mode(5, static_cast<uint16_t>(ABL_WORD_AVERAGE8 | (param & 3) * 32));
    const uint16_t body_page = plat_texture_page_word(1, param, 832, 256), clut = plat_clut_word(0, 482);
    for (int i = 1; i <= last; i++) {
        SVector v[4];
        segment_points(h, i, side_body(length - i), side_shadow_near(length - i), v);
        const uint8_t v0 = static_cast<uint8_t>((i & 15) * 12 + 64), v1 = static_cast<uint8_t>(v0 + 11);
        const uint8_t uv[4][2] = {{0, v0}, {196, v0}, {0, v1}, {196, v1}};
        abl_put_textured_quad(v, uv, body_page, clut, abl_grey(8 * (task_timer(h) & 31)), param == 1);
        abl_commit_layer(5, sizeof(PrimTexturedQuad));
    }
    // Its glow, added and scrolling.
    abl_layer_mode(3, ABL_WORD_ADD8);
    const uint16_t glow_page = plat_texture_page_word(1, 1, 832, 256);
    for (int i = 1; i <= last; i++) {
        SVector v[4];
        segment_points(h, i, side_body(length - i), side_shadow_near(length - i), v);
        const uint32_t scroll = static_cast<uint32_t>(h.work_word + 4 * i);
        const uint8_t v0 = static_cast<uint8_t>(scroll % 188 + 64), v1 = static_cast<uint8_t>(v0 + 3);
        const uint8_t uv[4][2] = {{64, v0}, {192, v0}, {64, v1}, {192, v1}};
        const int level = task_sub_state(h) == 1
                              ? 160 + ((plat_geo_sin(((g_frame_counter + i) & 63) * 64) * 32) >> 12)
                              : 10 * task_timer(h);
        abl_put_textured_quad(v, uv, glow_page, clut, abl_grey(level), true);
        abl_commit_layer(3, sizeof(PrimTexturedQuad));
    }
}

// ---------------------------------------------------------------------------------------------
// Effect type 7, a marching figure

static void figure_start() {
    ObjectHead& h = self();
    h.texture_page = 29;
    h.sprite_v_offset = 0;
    h.colour_table = 26;
    h.colour_mode = 1;
    h.variant = static_cast<uint8_t>((h.facing - 1) & 1);
    h.layer = 4;
    h.draw_flags = 0;
    h.model_id = 0;
    h.depth_bias = 0;
    task_timer(h) = 0;
    task_sub_state(h)++;
    fld_set_animation(0);
    fld_queue_sprite();
}

static void figure_march() {
    if (fld_advance_animation_once()) {
        btl_task_free_current();
        return;
    }
    fld_queue_sprite();
}

static const BattleTaskFn k_figure_steps[] = {
    figure_start,  // 0
    figure_march,  // 1
};

static void caller_state() { dispatch(k_caller_steps, task_sub_state(self())); }

static void band_state() {
    dispatch(k_band_steps, task_sub_state(self()));
    ObjectHead& h = self();
    if ((h.flags & OBJ_ACTIVE) && task_sub_state(h) != 0) draw_band(h);
}

static void figure_state() {
    g_model_table = g_data_image + SPRITE_SET;
    dispatch(k_figure_steps, task_sub_state(self()));
    g_model_table = g_data_image + ABL_MODEL_TABLE_OFFSET;
}

static const BattleTaskFn k_roles[] = {
    caller_state,  // 0
    band_state,    // 1
    figure_state,  // 2
};

void abl_effect_007() { dispatch(k_roles, task_state(self())); }
