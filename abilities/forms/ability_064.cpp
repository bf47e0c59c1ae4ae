// Ability 64: the caster changes form for the rest of the battle. The view jumps to the caster
// and the map darkens, rays burst from it, four snapshots of it (two poses, each as its colours
// and as a white silhouette) are captured into video memory, the form's file is loaded and the
// old pose cross-fades into the new one; then the view and the map colours come back.
//
// The launcher's param is a busy bit (the burst is running), not a child count: its children end
// without touching it. The burst and the caster copy move the launcher's sub-state on; a child
// that could not be made is skipped and the launcher moves on by itself.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/forms/forms.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/data/data_files.h"
#include "core/media/commit.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "core/media/upload_queue.h"
#include "effects/effects.h"
#include "field/actors/view.h"
#include "field/map/cell_objects.h"
#include "field/map/map.h"
#include "field/map/map_commands.h"
#include "field/map/map_window.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "field/party/movement.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/random.h"

AblRayRecord g_abl_ray_pool[ABL_RAY_COUNT];
AblRayRecord* g_abl_ray_current;

const uint8_t g_form_part_uv[4][2] = {{0, 0}, {0, 80}, {88, 0}, {88, 80}};
const int8_t g_abl_ray_origin_offsets[4][2] = {{0, -24}, {0, -24}, {4, -20}, {-4, -20}};

namespace {

constexpr uint8_t TYPE = 58;
constexpr uint8_t PARTY_FIRST_PALETTE = 120;
// Palettes of this module: the two coloured snapshots and the white silhouette.
constexpr uint8_t PALETTE_POSE_A = 123;
constexpr uint8_t PALETTE_POSE_B = 124;
constexpr uint8_t PALETTE_WHITE = 125;
constexpr int PALETTE_WIDTH = 32;
constexpr uint8_t POSE_OLD = 56;
constexpr uint8_t POSE_NEW = 60;
constexpr uint32_t MEMBER_CHANGED_FORM = 0x1;
// The launcher's step byte: 1 when no caster copy could be made, so nobody moves sub-state 7 on.
constexpr uint8_t NO_CASTER_COPY = 1;

enum : uint8_t {
    CHANGE_POSE, CHANGE_WAIT_POSE, CHANGE_FOCUS, CHANGE_BURST, CHANGE_BURST_RUNS, CHANGE_COPY_CASTER,
    CHANGE_HIDE_CASTER, CHANGE_COPY_RUNS, CHANGE_LOAD_FORM, CHANGE_CROSSFADE, CHANGE_WAIT_FORM, CHANGE_RESTORE_VIEW,
};

enum : uint8_t { ROLE_COPY, ROLE_RAYS, ROLE_SNAPSHOT, ROLE_DARKEN };

ObjectHead& self() { return *g_current_object; }

// The form files by the caster's model and facing: RTD00, RTU00 for model 0, RTD01, RTU01 else.
const char* const k_form_files[2][2] = {{"RTD00.DAT", "RTU00.DAT"}, {"RTD01.DAT", "RTU01.DAT"}};

uint16_t* palette_image(uint8_t n) { return &g_clut_image[n / 8][(n % 8) * PALETTE_WIDTH]; }
uint16_t* palette_backup(uint8_t n) { return &g_clut_backup[n / 8][(n % 8) * PALETTE_WIDTH]; }

uint16_t caster_status() {
    const uint8_t id = btl_combatant_id_of(abl_caster());
    return id == COMBATANT_NONE ? 0 : *btl_combatant(id).status;
}

// Runs `fn` with `o` as the current object.
template <typename Fn>
void as_current(ObjectHead* o, Fn fn) {
    if (!o) return;
    ObjectHead* saved = g_current_object;
    g_current_object = o;
    fn(*o);
    g_current_object = saved;
}

// Palette n of the current object's model into palette `into`, the status tint attached, the
// colours made semi-transparent.
void load_tinted_palette(uint8_t into, uint8_t n) {
    fld_load_actor_palette(palette_image(into), n);
    btl_apply_status_tint(caster_status());
    sys_set_object_palette_semitransparent();
}

// A wait of n frames plus the one in which timer was 0.
bool post_decrement_wait() { return task_timer(self())-- == 0; }

// The launcher a child belongs to (its owner task), null when it has gone.
ObjectHead* launcher() { return g_battle_task_owner; }

// The launcher's sub-state moved from `from` to the next, only while it is there.
void advance_launcher_from(uint8_t from) {
    if (ObjectHead* l = launcher(); l && task_sub_state(*l) == from) task_sub_state(*l)++;
}

// The launcher has shown the new form: the caster's new pose plays (sub-state 10) or is over.
bool launcher_showed_form() {
    ObjectHead* l = launcher();
    return !l || task_state(*l) != 1 || task_sub_state(*l) >= CHANGE_WAIT_FORM;
}

BattleTask* spawn_role(uint8_t role) {
    BattleTask* t = abl_spawn_effect_uncounted(TYPE);
    if (t) task_state(t->head) = role;
    return t;
}

// ---------------------------------------------------------------------------------------------
// Launcher, state 1.

void abl_launch_064_pose() {
    as_current(abl_caster(), [](ObjectHead& c) { fld_set_animation_if_new(static_cast<uint8_t>((c.facing & 3) + POSE_OLD)); });
    sys_play_se(256);
    task_children(self()) = 0;
    task_sub_state2(self()) = 0;
    task_sub_state(self())++;
}

void abl_launch_064_wait_pose() {
    if (!abl_caster_animation_ended()) {
        task_timer(self()) = 16;
        return;
    }
    task_sub_state(self())++;
}

void abl_launch_064_focus() {
    if (!post_decrement_wait()) return;
    ObjectHead& h = self();
    ObjectHead* c = abl_caster();
    h.x = g_view_target_x;
    h.z = g_view_target_z;
    h.height = static_cast<uint16_t>(g_view_height);
    if (c) {
        g_view_target_x = c->x;
        g_view_target_z = c->z;
        g_view_height = fld_ground_height(c->x, c->z);
    }
    abl_recentre_field_view();
    spawn_role(ROLE_DARKEN);
    task_timer(h) = 1;
    task_counter(h) = 1;
    task_sub_state(h)++;
}

// The cell objects are indexed again a frame after the window was rebuilt.
void index_cells_if_due() {
    if (task_counter(self()) == 0) return;
    fld_index_cell_objects();
    task_counter(self()) = 0;
}

void abl_launch_064_burst() {
    index_cells_if_due();
    if (!post_decrement_wait()) return;
    ObjectHead& h = self();
    if (spawn_role(ROLE_RAYS)) {
        task_children(h) |= 1;
        task_sub_state(h) = CHANGE_BURST_RUNS;
    } else {
        task_sub_state(h) = CHANGE_COPY_CASTER;
    }
    sys_play_se(257);
}

void abl_launch_064_copy_caster() {
    ObjectHead& h = self();
    if (!abl_spawn_caster_copy_uncounted(TYPE)) task_sub_state2(h) = NO_CASTER_COPY;
    task_timer(h) = 1;
    task_sub_state(h)++;
}

void abl_launch_064_hide_caster() {
    ObjectHead& h = self();
    if (task_timer(h) != 0) {
        task_timer(h)--;
        return;
    }
    if (ObjectHead* c = abl_caster()) {
        sys_stop_object_palette_effects(c);
        c->flags |= OBJ_HIDDEN;
    }
    task_timer(h) = 0;
    task_sub_state(h) = task_sub_state2(h) == NO_CASTER_COPY ? CHANGE_LOAD_FORM : CHANGE_COPY_RUNS;
}

// The old pose (parts 0 and 1) fades out while the new one (parts 2 and 3) comes in.
void draw_crossfade(uint8_t t) {
    as_current(abl_caster(), [t](ObjectHead&) {
        const uint8_t old_grey = static_cast<uint8_t>(128 - t);
        abl_form_draw_part(1, 2, old_grey);
        abl_form_draw_part(0, 1, old_grey);
        abl_form_draw_part(3, 2, t);
        abl_form_draw_part(2, 1, t);
    });
}

void abl_launch_064_load_form() {
    draw_crossfade(task_timer(self()));
    if (ObjectHead* c = abl_caster()) {
        if (const uint16_t n = abl_dat_file_number(k_form_files[c->model_id != 0][(c->facing & 3) >= 2])) sys_load_dat_file(n);
    }
    task_sub_state(self())++;
}

void abl_launch_064_crossfade() {
    ObjectHead& h = self();
    draw_crossfade(task_timer(h));
    if (task_timer(h) != 128) {
        task_timer(h) = static_cast<uint8_t>(task_timer(h) + 2);
        return;
    }
    if (!sys_poll_load_done()) return;
    ObjectHead* c = abl_caster();
    const uint8_t id = btl_combatant_id_of(c);
    as_current(c, [id](ObjectHead& o) {
        fld_set_animation_if_new(static_cast<uint8_t>(o.facing & 3));
        sys_stop_object_palette_effects(&o);
        if (btl_is_party(id)) load_tinted_palette(static_cast<uint8_t>(PARTY_FIRST_PALETTE + id), 0);
        o.flags &= static_cast<uint8_t>(~OBJ_HIDDEN);
    });
    sys_play_se(258);
    task_sub_state(h)++;
}

void abl_launch_064_wait_form() {
    if (abl_caster_animation_ended()) task_sub_state(self())++;
}

void abl_launch_064_restore_view() {
    ObjectHead& h = self();
    if (task_children(h) & 1) return;
    g_view_target_x = h.x;
    g_view_target_z = h.z;
    g_view_height = static_cast<int16_t>(h.height);
    abl_recentre_field_view();
    task_timer(h) = 64;
    task_counter(h) = 1;
    task_state(h) = 2;
    task_sub_state(h) = 0;
}

const BattleTaskFn k_change_steps[] = {
    abl_launch_064_pose,          // 0
    abl_launch_064_wait_pose,     // 1
    abl_launch_064_focus,         // 2: 17 frames
    abl_launch_064_burst,         // 3: 2 frames
    btl_nop,                      // 4: the burst moves it on
    abl_launch_064_copy_caster,   // 5
    abl_launch_064_hide_caster,   // 6: 2 frames
    btl_nop,                      // 7: the caster copy moves it on
    abl_launch_064_load_form,     // 8
    abl_launch_064_crossfade,     // 9: 64 frames
    abl_launch_064_wait_form,     // 10
    abl_launch_064_restore_view,  // 11: once the burst has ended
};

void abl_launch_064_change() { dispatch(k_change_steps, task_sub_state(self())); }

void abl_launch_064_finish() {
    index_cells_if_due();
    if (!post_decrement_wait()) return;
    const uint8_t id = btl_combatant_id_of(abl_caster());
    if (btl_is_party(id)) {
        PartyActor& p = g_party_actors[id];
        p.flag_word |= MEMBER_CHANGED_FORM;
        p.party_flags = 0;  // combat_aux_byte elsewhere
    }
    btl_task_finish_mark();
}

const BattleTaskFn k_launcher_states[] = {
    fx_next_state,           // 0
    abl_launch_064_change,   // 1
    abl_launch_064_finish,   // 2: 65 frames
};

// ---------------------------------------------------------------------------------------------
// Effect type 58, state 0: the caster copy, which makes the four snapshots.

struct SnapshotCopy {
    uint8_t pose;
    int16_t x, y;
    uint8_t palette;
    int8_t model_palette;  // -1: the white silhouette
};
const SnapshotCopy k_snapshots[4] = {
    {POSE_OLD, 32, 64, PALETTE_POSE_A, 0},
    {POSE_OLD, 32, 144, PALETTE_WHITE, -1},
    {POSE_NEW, 128, 64, PALETTE_POSE_B, 1},
    {POSE_NEW, 128, 144, PALETTE_WHITE, -1},
};

void make_white_palette() {
    for (uint16_t* p : {palette_image(PALETTE_WHITE), palette_backup(PALETTE_WHITE)}) {
        p[0] = 0;
        for (int i = 1; i < PALETTE_WIDTH; i++) p[i] = 0xFFFF;
    }
    g_clut_dirty = 1;
}

void abl_effect_058_make_snapshots() {
    ObjectHead& copy = self();
    make_white_palette();
    sys_clear_vram_rect(ABL_FORM_AREA_X, ABL_FORM_AREA_Y, ABL_FORM_AREA_W, ABL_FORM_AREA_H);
    for (const SnapshotCopy& s : k_snapshots) {
        BattleTask* t = abl_spawn_caster_copy_uncounted(TYPE);
        if (!t) continue;
        ObjectHead& h = t->head;
        h.flags &= static_cast<uint8_t>(~OBJ_HIDDEN);
        task_state(h) = ROLE_SNAPSHOT;
        h.draw_flags |= DRAW_SCREEN_SPACE | DRAW_CAPTURE;
        task_children(h) = static_cast<uint8_t>((h.facing & 3) + s.pose);
        h.screen_x = s.x;
        h.screen_y = s.y;
        h.colour_table = s.palette;
        if (s.model_palette >= 0) {
            const int8_t n = s.model_palette;
            as_current(&h, [&](ObjectHead&) { load_tinted_palette(s.palette, static_cast<uint8_t>(n)); });
        }
    }
    task_sub_state2(copy)++;
}

void abl_effect_058_copy_release() {
    ObjectHead& h = self();
    fld_advance_animation_once();
    advance_launcher_from(CHANGE_COPY_RUNS);
    task_sub_state(h)++;
    task_sub_state2(h) = 0;
}

const BattleTaskFn k_copy_steps[] = {abl_effect_058_make_snapshots, abl_effect_058_copy_release};
void abl_effect_058_copy_steps() { dispatch(k_copy_steps, task_sub_state2(self())); }

const BattleTaskFn k_copy_states[] = {abl_next_substate, abl_effect_058_copy_steps, abl_effect_end};

void abl_effect_058_copy() {
    dispatch(k_copy_states, task_sub_state(self()));
    if (self().flags & OBJ_ACTIVE) fld_queue_sprite();
}

// ---------------------------------------------------------------------------------------------
// State 2: one snapshot, posed at the last frame of its animation at once.

void abl_effect_058_snapshot_pose() {
    fld_set_animation(task_children(self()));
    // Bounded: an animation that never reports its end is held where the bound leaves it.
    for (int i = 0; i < 256 && !fld_advance_animation_once(); i++) {
    }
    task_sub_state(self())++;
}

void abl_effect_058_snapshot_end() {
    sys_stop_object_palette_effects(&self());
    btl_task_free_current();
}

const BattleTaskFn k_snapshot_states[] = {abl_effect_058_snapshot_pose, abl_next_substate, abl_effect_058_snapshot_end};

void abl_effect_058_snapshot() {
    dispatch(k_snapshot_states, task_sub_state(self()));
    if (self().flags & OBJ_ACTIVE) fld_queue_sprite();
}

// ---------------------------------------------------------------------------------------------
// State 1: the ray burst.

void abl_effect_058_rays_start() {
    ObjectHead& h = self();
    task_children(h) = 0;
    task_timer(h) = 64;
    abl_rays_activate();
    task_sub_state(h)++;
}

void abl_effect_058_rays_emit() {
    abl_rays_activate();
    if (--task_timer(self()) == 0) task_sub_state(self())++;
}

void abl_effect_058_rays_widen() {
    ObjectHead& h = self();
    abl_rays_activate();
    if (g_frame_counter & 1) return;
    if (task_children(h) >= 24) {
        advance_launcher_from(CHANGE_BURST_RUNS);
        task_sub_state(h)++;
    } else {
        task_children(h)++;
    }
}

void abl_effect_058_rays_hold() {
    if (launcher_showed_form()) {
        task_sub_state(self())++;
        return;
    }
    abl_rays_activate();
}

void abl_effect_058_rays_end() {
    for (const AblRayRecord& r : g_abl_ray_pool)
        if (r.in_use) return;
    if (ObjectHead* l = launcher()) task_children(*l) &= static_cast<uint8_t>(~1);
    btl_task_free_current();
}

const BattleTaskFn k_ray_states[] = {
    abl_effect_058_rays_start,  // 0
    abl_effect_058_rays_emit,   // 1: 64 frames
    abl_effect_058_rays_widen,  // 2: 48 frames, the rays starting ever further out
    abl_effect_058_rays_hold,   // 3: until the new form shows
    abl_effect_058_rays_end,    // 4: until the last ray has flown off
};

void abl_effect_058_rays() {
    dispatch(k_ray_states, task_sub_state(self()));
    if (!(self().flags & OBJ_ACTIVE)) return;
    sys_commit_draw_mode(2, 47);
    for (AblRayRecord& r : g_abl_ray_pool) {
        if (!r.in_use) continue;
        g_abl_ray_current = &r;
        abl_ray_run();
    }
}

// ---------------------------------------------------------------------------------------------
// State 3: the map darkening, -1 to -6 and back to 0 once the new form shows.

void abl_effect_058_darken_map() {
    ObjectHead& h = self();
    task_timer(h)--;
    fld_tint_map(static_cast<int8_t>(task_timer(h)));
    if (task_timer(h) == 250) task_sub_state(h)++;
}

void abl_effect_058_darken_hold() {
    if (launcher_showed_form()) task_sub_state(self())++;
}

const BattleTaskFn k_darken_states[] = {
    abl_reset_timer_next_substate,  // 0
    abl_effect_058_darken_map,      // 1: six frames
    abl_effect_058_darken_hold,     // 2
    abl_map_tint_restore_end,       // 3: six frames
};

void abl_effect_058_darken() { dispatch(k_darken_states, task_sub_state(self())); }

const BattleTaskFn k_effect_roles[] = {
    abl_effect_058_copy,      // 0
    abl_effect_058_rays,      // 1
    abl_effect_058_snapshot,  // 2
    abl_effect_058_darken,    // 3
};

// ---------------------------------------------------------------------------------------------
// Rays.

void abl_ray_init() {
    AblRayRecord& r = *g_abl_ray_current;
    const ObjectHead* c = abl_caster();
    const int facing = c ? c->facing & 3 : 0;
    r.angle = static_cast<int16_t>(plat_rand() & 0xFFF);
    r.origin_x = (c ? c->screen_x : 0) + g_abl_ray_origin_offsets[facing][0];
    r.origin_y = (c ? c->screen_y : 0) + g_abl_ray_origin_offsets[facing][1];
    r.inner_radius = r.outer_radius = static_cast<int32_t>(task_children(self())) << 16;
    r.inner_speed = 204800;
    r.outer_speed = 104448;
    r.state = 1;
}

int ray_point(int32_t origin, int32_t trig, int32_t radius) {
    return static_cast<int16_t>(origin) + ((trig * (radius >> 16)) >> 12);
}

void abl_ray_step() {
    AblRayRecord& r = *g_abl_ray_current;
    r.inner_radius = fx_wrap_add(r.inner_radius, r.inner_speed);
    r.outer_radius = fx_wrap_add(r.outer_radius, r.outer_speed);
    r.inner_speed = r.inner_speed * 5 / 4;
    r.outer_speed = r.outer_speed * 5 / 4;
    for (int k = 0; k < 5; k++) {
        const int32_t a = (r.angle + k) & 0xFFF;
        const int32_t cs = plat_geo_cos(a), sn = plat_geo_sin(a);
        abl_ray_draw_line(ray_point(r.origin_x, cs, r.inner_radius), ray_point(r.origin_y, sn, r.inner_radius),
                          ray_point(r.origin_x, cs, r.outer_radius), ray_point(r.origin_y, sn, r.outer_radius));
    }
    if ((r.outer_radius >> 16) > 448) r.in_use = r.state = 0;
}

const BattleTaskFn k_ray_steps[] = {abl_ray_init, abl_ray_step};

}  // namespace

void abl_rays_activate() {
    int taken = 0;
    for (AblRayRecord& r : g_abl_ray_pool) {
        if (taken == 6) return;
        if (r.in_use) continue;
        r.in_use = 1;
        taken++;
    }
}

void abl_ray_run() {
    if (g_abl_ray_current) dispatch(k_ray_steps, g_abl_ray_current->state);
}

void abl_ray_draw_line(int x0, int y0, int x1, int y1) {
    if (!plat_prim_fits(sizeof(PrimGouraudLine))) return;
    auto* l = reinterpret_cast<PrimGouraudLine*>(g_prim_cursor);
    plat_init_gouraud_line(l);
    plat_set_semi_transparent(l, 1);
    l->head.r = 240;
    l->head.g = 20;
    l->head.b = 120;
    l->v0 = {static_cast<float>(x0), static_cast<float>(y0), PRIM_DEFAULT_Z};
    l->v1 = {0, 0, 0, 0, static_cast<float>(x1), static_cast<float>(y1), PRIM_DEFAULT_Z};
    sys_commit_primitive(2, sizeof(PrimGouraudLine));
}

void abl_form_draw_part(int part, int blend, uint8_t grey) {
    const ObjectHead& c = *g_current_object;
    const int p = part & 3;
    if (!plat_prim_fits(sizeof(PrimDrawMode) + sizeof(PrimSprite))) return;
    plat_make_draw_mode(reinterpret_cast<PrimDrawMode*>(g_prim_cursor), 0, 0,
                        plat_texture_page_word(2, blend, ABL_FORM_AREA_X, ABL_FORM_AREA_Y), nullptr);
    fld_add_prim_at_row(c.x, c.z, 0, sizeof(PrimDrawMode));
    auto* s = reinterpret_cast<PrimSprite*>(g_prim_cursor);
    plat_init_sprite(s);
    plat_set_semi_transparent(s, 1);
    s->head.r = s->head.g = s->head.b = grey;
    s->x = static_cast<float>(c.screen_x - (p < 2 ? 32 : 40));
    s->y = static_cast<float>(c.screen_y - 64);
    s->u = g_form_part_uv[p][0];
    s->v = g_form_part_uv[p][1];
    s->clut = 0;
    s->w = ABL_FORM_PART_W;
    s->h = ABL_FORM_PART_H;
    fld_add_prim_at_row(c.x, c.z, 0, sizeof(PrimSprite));
}

void abl_recentre_field_view() {
    // The overlay links the map's cell packets keep point at quads the rebuild lets go of.
    for (uint16_t i = 1; i < CELL_PRIM_PAIRS; i++) {
        fld_set_cell_overlay_link(i, 2, 0);
        fld_set_cell_overlay_link(i, 3, 0);
    }
    g_view_pos_x = 0x7FFF - (g_view_target_x >> 8);
    g_view_pos_z = 0x8000 - (g_view_target_z >> 8);
    g_map_row_progress = 0;
    g_window_origin_x = (g_view_target_x >> 16) - 24;
    g_window_origin_z = (g_view_target_z >> 16) + 3;
    const int16_t fixed = static_cast<int16_t>(g_map_info.header.screen_offset_y);
    g_scroll_offset_y = fixed != 0 ? fixed : static_cast<int16_t>(-2 * g_view_height);
    g_scroll_offset_x = 0;
    while (g_scroll_offset_y >= 512) {
        fld_shift_window_forward();
        g_scroll_offset_y = static_cast<int16_t>(g_scroll_offset_y - 512);
    }
    while (g_scroll_offset_y <= -512) {
        fld_shift_window_back();
        g_scroll_offset_y = static_cast<int16_t>(g_scroll_offset_y + 512);
    }
    g_view_scroll_speed = 0;
    g_view_height_step = 0;
    g_height_step_scale = 0;
    g_map_redraw = 3;
    fld_fill_window_from_origin();
}

void abl_launch_064() { dispatch(k_launcher_states, task_state(self())); }

void abl_effect_058() { dispatch(k_effect_roles, task_state(self())); }
