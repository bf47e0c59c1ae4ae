// Abilities 105 and 207: the wedge fan and its motes.
#include "abilities/magic/ability_105.h"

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
#include "field/map/map.h"
#include "field/field.h"
#include "field/objects/animation.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/random.h"

BattleTask g_abl105_motes[ABL_105_MOTE_COUNT];

static ObjectHead& self() { return *g_current_object; }

constexpr int WEDGES = 7;
constexpr int WEDGE_RINGS = 32;
constexpr int FADE_STEPS = 64;

// Fan edge angles added to the base angle; wedge i spans entries i and i + 1.
static const int16_t k_edge_angles[WEDGES + 1] = {-288, -192, -128, -64, 0, 64, 128, 224};
// Colour of each edge.
static const AblRgb k_edge_colours[WEDGES + 1] = {
    {1, 1, 1}, {128, 1, 1}, {128, 64, 1}, {128, 128, 1}, {1, 128, 1}, {1, 1, 128}, {64, 1, 128}, {1, 1, 1},
};

// ---------------------------------------------------------------------------------------------
// The launcher

// The fan starts eight cells behind the battle's middle as the caster sees it and points at it.
static void launch_start() {
    ObjectHead& h = self();
    abl_pool_clear(g_abl105_motes, ABL_105_MOTE_COUNT);
    abl_centre_current_on_targets();
    if (g_battle_task_owner) h.facing = g_battle_task_owner->facing;
    h.velocity_x = -0x80000;
    h.velocity_z = 0;
    btl_rotate_by_facing(&h);
    h.x = g_view_target_x + h.velocity_x;
    h.z = g_view_target_z + h.velocity_z;
    h.velocity_x = plat_geo_atan2(static_cast<float>(g_view_target_x - h.x), static_cast<float>(g_view_target_z - h.z));
    task_children(h) = 0;
    for (uint8_t i = 0; i < WEDGES; i++)
        if (BattleTask* t = abl_spawn_effect(51)) task_parameter(t->head) = i;
    abl_clut_copy_colours(ABL_CLUT_ROW, 0, 16, 0);
    g_clut_image[ABL_CLUT_ROW][0] = 0;  // fully transparent
    sys_play_se(256);
    task_state(h) = 1;
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,                      // 0
    abl_launch_finish_mark_when_idle,  // 1
};

void abl_launch_105() {
    dispatch(k_launcher_states, task_state(self()));
    abl_pool_run(g_abl105_motes, ABL_105_MOTE_COUNT, abl_105_mote_run);
}

// ---------------------------------------------------------------------------------------------
// A wedge (effect type 51)

static int wedge_index(ObjectHead& h) { return std::min<int>(task_parameter(h), WEDGES - 1); }

static void wedge_start() {
    ObjectHead& h = self();
    const ObjectHead* launcher = g_battle_task_owner;
    abl_place_at(launcher, false);
    const int32_t base = launcher ? launcher->velocity_x : 0;
    h.velocity_x = base + k_edge_angles[wedge_index(h)];
    h.velocity_z = base + k_edge_angles[wedge_index(h) + 1];
    task_children(h) = task_timer(h) = task_counter(h) = 0;
    task_sub_state(h)++;
}

// A mote at the wedge's newest ring, on its B edge; none when the pool is full.
static void emit_mote(ObjectHead& wedge) {
    BattleTask* m = abl_pool_take(g_abl105_motes, ABL_105_MOTE_COUNT);
    if (!m) return;
    task_timer(m->head) = task_timer(wedge);
    m->head.velocity_z = wedge.velocity_z;
    task_children(wedge)++;
}

// One ring every two frames; the wedges take turns to shed motes.
static void wedge_grow() {
    ObjectHead& h = self();
    if (((task_parameter(h) ^ g_frame_counter) & 3) == 0) emit_mote(h);
    if ((g_frame_counter & 1) && ++task_timer(h) == WEDGE_RINGS) task_sub_state(h)++;
}

static void wedge_fade() {
    if (++task_counter(self()) == FADE_STEPS) task_sub_state(self())++;
}

static const BattleTaskFn k_wedge_steps[] = {
    wedge_start,              // 0
    wedge_grow,               // 1
    wedge_fade,               // 2
    abl_end_child_when_idle,  // 3: its motes have all ended
};

static uint8_t fade_channel(uint8_t c, uint8_t counter) { return static_cast<uint8_t>(c - (c >> 6) * counter); }

static AblRgb fade(AblRgb c, uint8_t counter) {
    return {fade_channel(c.r, counter), fade_channel(c.g, counter), fade_channel(c.b, counter)};
}

// Ring by ring over a hump 384 units high, each quad at the row of its outer A corner.
static void wedge_draw() {
    ObjectHead& h = self();
    const AblRgb a = fade(k_edge_colours[wedge_index(h)], task_counter(h));
    const AblRgb b = fade(k_edge_colours[wedge_index(h) + 1], task_counter(h));
    abl_set_current_matrix();
    SVector inner_a = abl_circle_point(h.velocity_x, 64, 0);
    SVector inner_b = abl_circle_point(h.velocity_z, 64, 0);
    for (int ring = 1; ring <= task_timer(h); ring++) {
        const int radius = (ring + 1) * 64;
        const int z = -((plat_geo_sin(64 * ring) * 384) >> 12);
        const SVector outer_a = abl_circle_point(h.velocity_x, radius, z);
        const SVector outer_b = abl_circle_point(h.velocity_z, radius, z);
        const int32_t x = h.x + outer_a.x * 512, zz = h.z + outer_a.y * 512;
        abl_draw_mode_at_row(x, zz, ABL_ROW_OFFSET, ABL_WORD_ADD);
        abl_put_gouraud_quad({outer_a, outer_b, inner_a, inner_b}, {a, b, a, b}, true);
        abl_commit_row(x, zz, ABL_ROW_OFFSET, sizeof(PrimGouraudQuad));
        inner_a = outer_a;
        inner_b = outer_b;
    }
    plat_geo_pop_matrix();
}

static void wedge_state() {
    dispatch(k_wedge_steps, task_sub_state(self()));
    ObjectHead& h = self();
    if ((h.flags & OBJ_ACTIVE) && task_sub_state(h) != 3) wedge_draw();
}

static const BattleTaskFn k_wedge_states[] = {wedge_state};

void abl_effect_051() { dispatch(k_wedge_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// Motes (the private pool)

static void mote_start() {
    ObjectHead& m = self();
    const int t = task_timer(m);
    const int radius = (t + 1) * 64;
    const int hump = (plat_geo_sin(64 * t) * 384) >> 11;
    if (const ObjectHead* wedge = g_battle_task_owner) {
        m.x = wedge->x + ((plat_geo_sin(m.velocity_z) * radius) >> 3);
        m.z = wedge->z + ((plat_geo_cos(m.velocity_z) * radius) >> 3);
        m.height = wedge->height;
        abl_add_height(m.height, hump - 32);
    }
    m.vertical_velocity = fld_ground_height(m.x, m.z);
    abl_sprite_setup({0xA0, 0, 4, 3, 0, 1, 0xC0, true});
    fld_set_animation(static_cast<uint8_t>((plat_rand() & 1) + 1));
    task_counter(m) = static_cast<uint8_t>(plat_rand() & 63);
    task_sub_state(m)++;
}

// A drift of a sixteenth of a cell a frame, turning a full circle every 16 frames, as it sinks.
static void mote_drift() {
    ObjectHead& m = self();
    task_counter(m)++;
    const int32_t a = (task_counter(m) & 63) * 256;
    m.x += plat_geo_sin(a);
    m.z += plat_geo_cos(a);
    abl_add_height(m.height, -8);
    const bool ended = fld_advance_animation_once();
    if (!ended && abl_height(m.height) >= m.vertical_velocity) return;
    if (g_battle_task_owner) task_children(*g_battle_task_owner)--;
    abl_clear_current_task();
}

static const BattleTaskFn k_mote_steps[] = {
    mote_start,  // 0
    mote_drift,  // 1
};

void abl_105_mote_run() {
    g_model_table = g_data_image + ABL_105_SPRITE_SET;
    dispatch(k_mote_steps, task_sub_state(self()));
    g_model_table = g_data_image + ABL_MODEL_TABLE_OFFSET;
    if (!(self().flags & OBJ_ACTIVE)) return;
    abl_project_current();
    abl_105_draw_mote(ABL_105_SPRITE_SET);
}

// ---------------------------------------------------------------------------------------------
// The mote drawer

// Sprite part size (w, h) by size code.
static const uint8_t k_part_sizes[16][2] = {
    {8, 8},   {16, 8},  {24, 8},  {32, 8},  {8, 16},  {16, 16}, {24, 16}, {32, 16},
    {8, 24},  {16, 24}, {24, 24}, {32, 24}, {8, 32},  {16, 32}, {24, 32}, {32, 32},
};
constexpr int PART_BYTES = 5;

uint32_t abl_sprite_set_end(uint32_t set) {
    // What follows each set in the data image: the field map, the decode staging area.
    if (set >= 0xC2800 && set < DATA_FIELD_MAP) return DATA_FIELD_MAP;
    if (set >= 0xE0000 && set < DATA_VRAM_STAGING) return DATA_VRAM_STAGING;
    return DATA_IMAGE_SIZE;
}

// The colour table of the palette byte: bank 0 a 16-colour table in the upper rows, any other
// bank a whole row.
static uint16_t mote_clut(const ObjectHead& m) {
    if (m.colour_mode == 0) return plat_clut_word(16 * (m.colour_table & 15), 496 + (m.colour_table >> 4));
    return plat_clut_word(0, 480 + m.colour_table);
}

void abl_105_draw_mote(uint32_t set) {
    ObjectHead& m = self();
    if (m.flags & OBJ_HIDDEN) return;
    if (m.screen_x < -64 || m.screen_x > 384 || m.screen_y < -64 || m.screen_y > 304) return;
    // The frame and every part of it lie in the set, or nothing is read at all.
    const uint32_t end = std::min(abl_sprite_set_end(set), DATA_IMAGE_SIZE);
    const uint32_t frame = m.frame_table + m.frame;
    if (!m.frame_table || frame < set || frame >= end) return;
    const uint32_t count = g_data_image[frame];
    if (count == 0 || PART_BYTES * count > end - frame - 1) return;
    const uint16_t mode = static_cast<uint16_t>(29 | (m.blend_mode & 3) << 5 | (m.colour_mode ? 128 : 0));
    const uint16_t clut = mote_clut(m);
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t* p = g_data_image + frame + 1 + PART_BYTES * i;
        const uint8_t w = k_part_sizes[p[0] & 15][0], h = k_part_sizes[p[0] & 15][1];
        const int dx = static_cast<int8_t>(p[1]), dy = static_cast<int8_t>(p[2]);
        abl_layer_mode(m.layer, mode);
        auto* s = reinterpret_cast<PrimSprite*>(g_prim_cursor);
        plat_init_sprite(s);
        const bool mirrored = (p[0] & 0x80) && m.variant;
        s->x = static_cast<float>(mirrored ? m.screen_x - dx - w : m.screen_x + dx);
        s->y = static_cast<float>(m.screen_y + dy);
        s->u = p[3];
        s->v = static_cast<uint8_t>(p[4] + m.sprite_v_offset);
        s->clut = clut;
        s->w = w;
        s->h = h;
        s->head.r = static_cast<uint8_t>(m.colour_r + 128);
        s->head.g = static_cast<uint8_t>(m.colour_g + 128);
        s->head.b = static_cast<uint8_t>(m.colour_b + 128);
        plat_set_semi_transparent(s, (m.flags & OBJ_SEMI_TRANSPARENT) ? 1 : 0);
        abl_commit_layer(m.layer, sizeof(PrimSprite));
    }
}
